// The menu notices, forwarded to the table the shell fills.
#include "core/menus.h"

#include <cstdio>

#include "core/app_record.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "lumerk.h"

namespace {
// Passes each menu notice on to a function pointer in one shared table, so that code here needs no
// knowledge of the menus. A missing pointer makes the notice do nothing, and the context menu then
// answers 0.
menu_notices notices{};
char appended[2 * kMessageBufferSize + kPathSize];
}  // namespace

// The whole table is copied, so a second call replaces every entry, and pointers left null in it
// switch those notices off.
void menu_notices_set(const menu_notices& table) { notices = table; }

void menu_update_state() {
    if (notices.update_state) notices.update_state();
}
void menu_switch_2d3d(int16_t mode) {
    if (notices.switch_2d3d) notices.switch_2d3d(mode);
}
void menu_send_title() {
    if (notices.send_title) notices.send_title();
}
void sel_menu_refresh() {
    if (notices.selection_refresh) notices.selection_refresh();
}
void defdwg_add_used(char* path) {
    if (notices.recent_add) notices.recent_add(path);
}
void defdwg_menu_clear() {
    if (notices.recent_menu_clear) notices.recent_menu_clear();
}
int16_t context_menu(int16_t kind) { return notices.context_menu ? notices.context_menu(kind) : 0; }

const char* msg_append(int32_t n, const char* text) {
    std::snprintf(appended, sizeof appended, "%s%s", get_string(n), text ? text : "");
    return appended;
}
