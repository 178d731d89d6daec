// The status bar as the areas below the shell see it: the sixteen panes by id, and the
// few things a command deep in the program tells the bar (a message, the coordinates, a
// pane whose state changed). The bar itself is the shell's (shell/status_bar.h); it
// fills the notice table below when the library loads, and until then a notice does
// nothing.
//
//   9901 messages and prompts        9909 "Rot:" and the rotation
//   9902 selection mode              9910 line style number and name
//   9903 justification / surface     9911 angle (2D) or angle lock (3D)
//   9904 "Sep: " and the separation  9912 "Wgt:" and the weight
//   9905 paper or drawing space      9913 snap mode
//   9906 cursor coordinates          9914 coordinate mode
//   9907 the running command         9915 current colour
//   9908 "Scl:" and the scale        9916 current layer
#pragma once
#include <cstdint>

inline constexpr int kPaneMessage = 9901;
inline constexpr int kPaneSelMode = 9902;
inline constexpr int kPaneJustify = 9903;
inline constexpr int kPaneSeparation = 9904;
inline constexpr int kPaneSpace = 9905;
inline constexpr int kPaneCoords = 9906;
inline constexpr int kPaneCommand = 9907;
inline constexpr int kPaneScale = 9908;
inline constexpr int kPaneRotation = 9909;
inline constexpr int kPaneLineStyle = 9910;
inline constexpr int kPaneAngle = 9911;
inline constexpr int kPaneWeight = 9912;
inline constexpr int kPaneSnap = 9913;
inline constexpr int kPaneCoordMode = 9914;
inline constexpr int kPaneColor = 9915;
inline constexpr int kPaneLayer = 9916;
// Not a pane: the refresh notice's code for the panes whose text changed.
inline constexpr int kPanesChanged = -1;

// The popups of the status panes that a waiting command can open by a key.
enum class PanePopup { SelectionMode, Snap, CoordinateMode, AngleLock };

struct status_notices {
    void (*message)(const char* text);       // pane 9901
    void (*coordinates)(const char* text);   // pane 9906
    void (*refresh)(int pane);               // one pane from the settings; 0: all of them
    int32_t (*command_name)(int16_t id, const char* text);  // pane 9907
    void (*pen_touched)();                   // a builder wrote the pen into the settings
    void (*pen_sync)();                      // show the pen in force now
    void (*popup)(PanePopup popup);          // a pane's popup menu, chosen by a key
};
void status_notices_set(const status_notices& table);

// Pane 9901: messages and prompts.
void status_msg(const char* text);
// Pane 9906: the cursor coordinates.
void status_coords(const char* text);
// Pane 9907: the name of command `id` (or `text` for an id without one).
int32_t status_command_name(int16_t id, const char* text);
// Refills every pane of the settings.
void status_refresh_all();
// Refills the panes whose text differs from what they show: after another drawing became
// current outside a command (opened from the command line, dropped on the window).
void status_refresh_changed();
// One pane from the current drawing's settings.
void status_selmode();
void status_separation();
void status_scale();
void status_angle();
void status_snap();
void status_coordmode();
void status_color();
// Makes the current layer's colour, style and weight current and shows them.
void status_layer();
// The pen written straight into the settings is shown lazily: pen_touched notes the
// write, pen_sync refreshes the panes whose pen differs from the one they show.
void status_pen_touched();
void status_pen_sync();
void status_pane_popup(PanePopup popup);
