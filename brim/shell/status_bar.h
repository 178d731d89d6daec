// The status bar: sixteen panes of the toolbar library's status band that the core
// library fills with texts, and the clicks on them.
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

struct settings_record;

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

// Fills the name tables from the message table, forgets the colour last sent and fills
// every pane (the message and coordinate panes with a blank); pane 9907 ends empty.
void status_init();
// Refills the panes of the settings: 9908, 9909, 9910, 9911, 9912, 9913, 9902, 9914,
// 9916, 9904, 9903 and 9905, in this order.
void status_refresh_all();

// Pane 9901: messages and prompts.
void status_msg(const char* text);
// Pane 9906: the cursor coordinates.
void status_coords(const char* text);
// Pane 9907: the name of command `id` (or `text` for an id without one; "NOMSG" is an
// empty text). Returns the toolbar library's result.
int32_t status_command_name(int16_t id, const char* text);
// The id last given to status_command_name.
int16_t status_current_command();
// The message of a command's name in pane 9907; 0 for an id without one.
int32_t status_command_message(int16_t id);

// One refresh per pane, from the current drawing's settings.
void status_selmode();
void status_justify();
void status_separation();
void status_space();
void status_scale();
void status_rotation();
void status_linestyle();
void status_angle();
void status_weight();
void status_snap();
void status_coordmode();
void status_color();
// Makes the current layer's colour, style and weight (or the INI defaults) current,
// makes the layer visible and selectable, shows it and refreshes 9915, 9910 and 9912.
void status_layer();
// The part of status_layer that changes settings, showing nothing: the active layer's
// colour, style and weight (or the INI defaults) made current in `s`, the layer made
// visible and selectable.
void layer_assignments_apply(settings_record* s);
// The pen written straight into the settings (a builder's pen, given back when it ends)
// is shown lazily: status_pen_touched notes the write, status_pen_sync refreshes the
// layer, colour, style and weight panes whose pen differs from the one they show. It runs
// when the program waits for the user and when a command ends, so a pen given back
// unchanged costs no refresh.
void status_pen_touched();
void status_pen_sync();

// The status-bar and macro-bar tools that the toolbar library hands over: KRO_OK, or -99
// when the current layer's assignment refuses the change.
extern "C" int32_t KroProcessStatusMacroCommand(int16_t tool);
