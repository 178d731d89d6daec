// The status notices, forwarded to the table the shell fills.
#include "core/status.h"

namespace {
// Starts with all pointers null. The functions below test the one they are about to call, so a
// table may also leave entries unset.
status_notices notices{};
}

// Copies the table, so the caller's may be temporary. A second call replaces every entry, even
// with null.
void status_notices_set(const status_notices& table) { notices = table; }

void status_msg(const char* text) {
    if (notices.message) notices.message(text);
}
void status_coords(const char* text) {
    if (notices.coordinates) notices.coordinates(text);
}
// Answers 0 when no receiver is set.
int32_t status_command_name(int16_t id, const char* text) {
    return notices.command_name ? notices.command_name(id, text) : 0;
}
// Passes the code on unchecked: a pane id, 0 or kPanesChanged.
static void refresh(int pane) {
    if (notices.refresh) notices.refresh(pane);
}
void status_refresh_all() { refresh(0); }
void status_refresh_changed() { refresh(kPanesChanged); }
void status_selmode() { refresh(kPaneSelMode); }
void status_separation() { refresh(kPaneSeparation); }
void status_scale() { refresh(kPaneScale); }
void status_angle() { refresh(kPaneAngle); }
void status_snap() { refresh(kPaneSnap); }
void status_coordmode() { refresh(kPaneCoordMode); }
void status_color() { refresh(kPaneColor); }
void status_layer() { refresh(kPaneLayer); }
void status_pen_touched() {
    if (notices.pen_touched) notices.pen_touched();
}
void status_pen_sync() {
    if (notices.pen_sync) notices.pen_sync();
}
void status_pane_popup(PanePopup popup) {
    if (notices.popup) notices.popup(popup);
}
