// The status bar: sixteen panes of the toolbar library's status band that the core
// library fills with texts, and the clicks on them. The panes, and the notices that the
// areas below the shell send the bar, are in core/status.h.
#pragma once
#include <cstdint>

#include "core/status.h"

struct settings_record;

// The status notices as the bar answers them (core/status.h forwards to these).
void bar_msg(const char* text);
void bar_coords(const char* text);
int32_t bar_command_name(int16_t id, const char* text);
void bar_refresh_all();
void bar_selmode();
void bar_separation();
void bar_scale();
void bar_angle();
void bar_snap();
void bar_coordmode();
void bar_color();
void bar_layer();
void bar_pen_touched();
void bar_pen_sync();
void bar_pane_popup(PanePopup popup);
// Fills the name tables from the message table, forgets the colour last sent and fills
// every pane (the message and coordinate panes with a blank); pane 9907 ends empty.
void status_init();

// The id last given to status_command_name.
int16_t status_current_command();
// The message of a command's name in pane 9907; 0 for an id without one.
int32_t status_command_message(int16_t id);

void status_justify();
// Pane 9903 again when what it should name changed since it was last shown (a command
// that names its own justification there has ended).
void status_justify_follow();
void status_space();
void status_rotation();
void status_linestyle();
void status_weight();

// The status-bar and macro-bar tools that the toolbar library hands over: KRO_OK, or -99
// when the current layer's assignment refuses the change.
extern "C" int32_t KroProcessStatusMacroCommand(int16_t tool);
