// The popup menus of the status panes: each marks the current state by position in
// one of the host's menus and is tracked above the status bar; a choice reaches the
// frame as a command.
#pragma once
#include <cstdint>

#include "core/status.h"

// The host's menu a popup uses in the current mode, and the item position marked
// (-1 none); greyed receives the ids greyed instead (2D snap mode -1), or the
// positions of the selection modes that may not be chosen.
struct pane_popup_plan {
    const char* menu;
    int marked;
    double x_fraction;
    bool move_focus;
    int greyed_ids[16];  // ended by 0
    int greyed_positions[16];  // ended by -1
};
pane_popup_plan status_popup_plan(PanePopup popup);

// Gives the keyboard focus back to the current view.
void status_focus_view();
