// The window notices, forwarded to the table the shell fills.
#include "core/drawing_windows.h"

namespace {
// Each call here tests its own entry in this one table and passes its arguments on unchanged, so a
// partly filled table works and an empty entry makes its call harmless. The table starts with null
// pointers, and window_notices_set replaces it as a whole: entries left null in a later table
// switch off calls that worked before.
window_notices notices{};
}

void window_notices_set(const window_notices& table) { notices = table; }

int dwg_open_window(const char* path) { return notices.open_window ? notices.open_window(path) : 0; }
int dwg_open_new_view(const char* path) { return notices.open_new_view ? notices.open_new_view(path) : 0; }
int kr_closewindow(krv* view, int all) { return notices.close_window ? notices.close_window(view, all) : 0; }
int dwg_remove(krdlist* entry) { return notices.remove_drawing ? notices.remove_drawing(entry) : 0; }
void kr_updwintext(krd* drawing) {
    if (notices.renew_titles) notices.renew_titles(drawing);
}
int kr_contextswitch() { return notices.context_switch ? notices.context_switch() : 0; }
HWND drawing_window_create(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int16_t new_drawing,
                           const char* path) {
    return notices.create_window ? notices.create_window(style, x, y, width, height, new_drawing, path) : HWND();
}
void mdi_destroy_window(HWND window) {
    if (notices.destroy_mdi_window) notices.destroy_mdi_window(window);
}
// With no entry set the answer is -99 rather than 0, because here 0 reports success.
int32_t dwg_new_window() { return notices.new_window ? notices.new_window() : -99; }
void cmdline_open_files(char* line) {
    if (notices.open_command_line_files) notices.open_command_line_files(line);
}
