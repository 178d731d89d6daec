// The 3D selection loop, the idle state of 3D mode, the recorded lines of a 3D
// selection and the developer interface's 3D selections.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/app_record.h"
#include "core/command_class.h"
#include "core/recording.h"
#include "core/memory.h"
#include "core/drawing_records.h"
#include "input/input_loop.h"
#include "core/menus.h"
#include "core/settings_record.h"
#include "input/idle_select.h"
#include "input/coord_entry.h"
#include "input/point3d.h"
#include "input/rubber_band.h"
#include "input/select2d_pick.h"
#include "input/select3d_loop.h"
#include "input/select_by_key.h"
#include "input/snap.h"
#include "input/nested.h"
#include "input/select2d.h"
#include "input/select3d.h"
#include "input/select_record.h"
#include "input/select_tools.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "strings_lib.h"

namespace {

// Waits for and carries out object selection in a 3D view, records finished selections as macro
// lines and offers the same selections to programs. idle_select3d repeats select_objects3d until a
// command must go to its caller. select_objects3d picks the point, window or volume engine by the
// current selection tool; the KroSelect3D functions call the same engines with points and masks of
// their own. Both sides meet in the sel_record functions, which write corners, then prompts, then
// the class mask and the selecting call. They share the drawing's selection list and
// sel_state.vertices, which the interface side puts back afterwards.
constexpr int16_t kIdleCommand = 412;
constexpr int16_t kRestart = 3002;
constexpr int16_t kFileSave = 1801;
constexpr int16_t kMsgIdlePrompt = 2401;
constexpr int16_t kMsgCorner1 = 3005;
constexpr int16_t kMsgCorner2 = 3006;

// Fills one macro template with its arguments and writes the line. A result of 0 or less from the
// formatter drops the line without a message.
void record(int32_t templ, std::initializer_list<kr::MacroArg> args) {
    char line[320];
    if (kr::format_macro_line(line, sizeof line, get_macro_string(templ), args) > 0) macro_write_line(line);
}

// Writes one line per coordinate from consecutive templates: absolute corners start at 71,
// relative ones at 80, and the second corner lies three further on. A relative second corner
// (which = 1) therefore uses 83, 84 and 85.
void record_corner3d(int which, const int32_t p[3]) {
    int32_t start[3];
    const bool relative = macro_record_relative(start);
    const int32_t base = (relative ? 80 : 71) + which * 3;
    record(base, {relative ? macro_offset(p[0], start[0]) : p[0]});
    record(base + 1, {relative ? macro_offset(p[1], start[1]) : p[1]});
    // Z goes out unchanged even in a relative recording; just x and y become offsets from the
    // start point.
    record(base + 2, {p[2]});
}

void record_prompt(int32_t templ, const char* prompt) {
    char text[256];
    record(templ, {macro_record_text(prompt != nullptr ? prompt : "", text, sizeof text)});
}

// Ends a recorded selection. The mask text goes out in a line of its own before the selecting
// call.
void record_tail(int32_t templ, int32_t class_mask, bool vertices, bool add) {
    char text[200];
    sel_mask_text3d(class_mask, text, sizeof text);
    record(569, {text});
    // The usage word is KRO_TRUE: a replay takes the recorded points instead of asking.
    record(templ, {vertices ? kSelKindVertex : kSelKindObject, "KRO_TRUE", add ? "KRO_TRUE" : "KRO_FALSE"});
}

// The context menu of the first selected object; the command chosen becomes pending.
int16_t object_menu(osl* list) {
    int32_t id = 0;
    int16_t vertices = 0;
    object_header* record = nullptr;
    osl_scan_reset(list);
    // An empty list, or an object that cannot be located, opens no menu and gives 0, which the
    // caller takes as no command.
    if (osl_scan_next(list, &id, &vertices) != 0 || obj_locate(id, &record) != 0) return 0;
    const int16_t chosen = context_menu(static_cast<int16_t>(record->type));
    if (chosen == 0) return 0;
    app->event_kind = 4;
    app->last_event_kind = 4;
    app->event_command = chosen;
    return chosen;
}

// Without a drawing there is nothing to select: the wait goes on until a command.
int16_t idle_wait_command() {
    for (;;) {
        // Tested before each wait for input: a due autosave ends the wait with whatever
        // app->event_command holds.
        if (autosave_due()) return app->event_command;
        int32_t x = 0, y = 0;
        int16_t key = 0, converted = 0, command = 0;
        if (input_next_event(&x, &y, &key, &converted, &command) != kEventCommand || command == kRestart) continue;
        // Commands of class 200 run nested right here and the wait resumes; other commands end it.
        if (command_class(command) == 200) {
            nested_command(command);
            continue;
        }
        return command;
    }
}

}  // namespace

void sel_mask_text3d(int32_t mask, char* out, size_t size) {
    // Keeps the low 16 bits and extends their sign, so 0xFFFF and -1 both compare as -1 below.
    const int32_t m = static_cast<int16_t>(mask);
    std::string text;
    if (m == -1) {
        text = get_macro_string(63);
    } else {
        // The constants of exactly the bits set, so that a replay selects what was selected.
        int32_t rest = m;
        // True when the bits outside 96 are all set. With -65, which lacks just bit 64, the OR
        // gives -1; template 64 then stands for the bits outside 96, and rest becomes 32, which
        // adds template 67.
        if (m == -97 || (m | 96) == -1) {
            text += get_macro_string(64);
            rest = m & 96;
        }
        const struct {
            int32_t bit;
            int32_t templ;
        } pieces[] = {{1, 65}, {2, 66}, {32, 67}, {64, 68}};
        // A bit is cleared from rest once its constant is written, so what remains has no constant
        // here. Mask 5 writes template 65 for bit 1 and leaves 4 to be written as a number.
        for (const auto& p : pieces)
            if (rest & p.bit) text += get_macro_string(p.templ), rest &= ~p.bit;
        if (rest != 0) text += std::to_string(rest) + " or ";
        // Cuts the separator after the last piece: mask 12 gives "12 or " and ends as "12".
        if (text.size() >= 4 && text.compare(text.size() - 4, 4, " or ") == 0) text.resize(text.size() - 4);
        if (text.empty()) text = "0";
    }
    std::snprintf(out, size, "%s", text.c_str());
}

// Writes nothing unless a macro is being recorded. A null prompt is recorded as an empty text.
void sel_record_point3d(const int32_t point[3], const char* prompt, int32_t class_mask, bool vertices, bool add) {
    if (!macro_rec.recording) return;
    record_corner3d(0, point);
    record_prompt(567, prompt);
    record_tail(228, class_mask, vertices, add);
}

void sel_record_window3d(const int32_t c1[3], const int32_t c2[3], const char* prompt1, const char* prompt2,
                         int32_t class_mask, bool vertices, bool add) {
    if (!macro_rec.recording) return;
    record_corner3d(0, c1);
    record_corner3d(1, c2);
    record_prompt(567, prompt1);
    record_prompt(568, prompt2);
    record_tail(229, class_mask, vertices, add);
}

// Writes the same lines as the window form except for the last template, 230 in place of 229, so a
// change to the order belongs in both.
void sel_record_volume3d(const int32_t c1[3], const int32_t c2[3], const char* prompt1, const char* prompt2,
                         int32_t class_mask, bool vertices, bool add) {
    if (!macro_rec.recording) return;
    record_corner3d(0, c1);
    record_corner3d(1, c2);
    record_prompt(567, prompt1);
    record_prompt(568, prompt2);
    record_tail(230, class_mask, vertices, add);
}

// ---- The loop ------------------------------------------------------------------------------------

int16_t select_objects3d(const pick3d_prompt* prompt, pick3d_result* result, int16_t* count) {
    // Looked up once, so restarts of the loop keep working on the same list. Null without a
    // current drawing or without a selection list.
    osl* list = cur_krd != nullptr ? cur_krd->selection : nullptr;
    for (;;) {
        sel_state.vertices = 0;
        result->command = 0;
        // Comes before the test of the list, so a due autosave is reported as the file save
        // command even when there is nothing to select from.
        if (autosave_due()) {
            result->command = kFileSave;
            return kPick3dCommand;
        }
        if (list == nullptr) return kPick3dEsc;
        // A copy, because the window and volume branch overwrites the text while the caller's
        // prompt has to survive a restart.
        pick3d_prompt p = *prompt;
        const int16_t mode = sel_mode3d(app->selection_tool);
        int16_t key = 0;
        int16_t indicator = -1;
        const int16_t before = static_cast<int16_t>(list->count);
        int16_t n = before;
        int32_t c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
        // False for pick_control without pick_shift; both together count as adding. The value goes
        // into the recorded line and is not passed to the engines.
        const bool add = !(app->pick_control && !app->pick_shift);
        if (mode == 0 || mode == 16) {
            key = select_by_point3d(list, &p, &indicator, result, &n, 0, nullptr);
            // A point pick that ended without the Escape key may open the context menu instead,
            // when one object is selected or right_mouse_menu is 3. If nothing is chosen there,
            // the round ends as usual.
            if (key == kPick3dEsc && app->right_menu_armed && !app->escape_pressed &&
                (list->count == 1 || app->right_mouse_menu == 3)) {
                const int16_t chosen = object_menu(list);
                if (chosen != 0) {
                    result->command = chosen;
                    app->escape_pressed = 0;
                    return kPick3dCommand;
                }
            }
            if (key == kPick3dPick)
                sel_record_point3d(result->point, p.text, p.class_mask, false, add);
        } else {
            str_copy_n(p.text, get_string(kMsgIdlePrompt), sizeof p.text);
            const bool volume = mode == 5;
            const char* p1 = get_string(kMsgCorner1);
            char first[96];
            // Copied out before get_string is called again, so the first prompt does not depend on
            // the returned pointer outliving the second call.
            str_copy_n(first, p1, sizeof first);
            const char* p2 = get_string(kMsgCorner2);
            key = volume ? select_by_volume3d(list, &p, indicator, result, &n, 0, first, p2, c1, c2)
                         : select_by_window3d(list, &p, indicator, result, &n, 0, first, p2, c1, c2);
            if (key == kPick3dPick) {
                if (volume)
                    sel_record_volume3d(c1, c2, first, p2, p.class_mask, false, add);
                else if (app->selection_tool != 2)
                    // An Ex Window replayed through the interface would select the very
                    // objects the user left out, so it is not recorded.
                    sel_record_window3d(c1, c2, first, p2, p.class_mask, false, add);
            }
        }
        *count = static_cast<int16_t>(list->count);
        // Cleared at the end of the round, so that an Escape seen in this one does not count in
        // the next.
        app->escape_pressed = 0;
        // Without a command the list decides, not the key: Esc with two objects selected returns
        // kPick3dPick, and a pick that leaves the list empty returns kPick3dEsc.
        if (key != kPick3dCommand) return list->count == 0 ? kPick3dEsc : kPick3dPick;
        // Going round again reads the selection tool anew, so a tool changed meanwhile brings in
        // its own engine.
        if (result->command == kRestart) continue;
        return kPick3dCommand;
    }
}

int16_t idle_select3d() {
    for (;;) {
        pick3d_prompt prompt;
        str_copy_n(prompt.text, get_string(kMsgIdlePrompt), sizeof prompt.text);
        prompt.class_mask = -1;
        pick3d_result result;
        int16_t count = 0;
        sel_menu_refresh();  // as in 2D: a change made before the wait shows while it waits
        const int16_t got = select_objects3d(&prompt, &result, &count);
        app->selection_changed = 1;
        sel_menu_refresh();
        if (got != kPick3dCommand || result.command == 0) {
            // Without a list select_objects3d returns at once, and repeating it would spin without
            // waiting for input; idle_wait_command does the waiting instead.
            if (cur_krd == nullptr || cur_krd->selection == nullptr) return idle_wait_command();
            continue;
        }
        // Commands of class 200 run nested and the selection wait resumes with a fresh prompt; the
        // rest go back to the caller.
        if (command_class(result.command) == 200 && result.command != kRestart) {
            nested_command(result.command);
            continue;
        }
        return result.command;
    }
}

// ---- The developer interface ---------------------------------------------------------------

namespace {

// A null list stands for the current drawing's selection. The result can still be null, so callers
// test it.
osl* list_or_own(osl* list) { return list != nullptr ? list : (cur_krd != nullptr ? cur_krd->selection : nullptr); }

// The interface's class mask as the engine reads it: line sets take faces with them.
int16_t engine_mask3d(int16_t mask) {
    // These two pass whole because the filter below would cut them down: -1 to 99 and -97 to 3.
    if (mask == -1 || mask == -97) return mask;
    int16_t m = static_cast<int16_t>(mask & (1 | 2 | 32 | 64));
    // Mask 33 becomes 35, while 2 stays 2, so faces can be asked for without lines. Unknown bits
    // are gone by now: 12 has become 0.
    if (m & 1) m |= 3;
    return m;
}

// Holds the state of one interface call: the constructor saves the vertex mode, sets the one asked
// for and switches the selection tools off, and the destructor undoes this on whichever return is
// taken. It must be a named local, since a temporary would end at once.
struct interface_call {
    int16_t vertices;
    explicit interface_call(int16_t mode) : vertices(sel_state.vertices) {
        sel_state.vertices = mode == KRO_VERTEX_SELECTION ? 1 : 0;
        seltool_enable(0);
    }
    ~interface_call() {
        sel_state.vertices = vertices;
        seltool_enable(1);
    }
};

// Turns an engine result into the interface's answer: Esc, a missed given point and a command
// count as errors, other results as success.
int16_t answer(int16_t key) {
    return key == kPick3dEsc || key == kSel3dGivenMissed || key == kPick3dCommand ? static_cast<int16_t>(KRO_ERROR)
                                                                                    : static_cast<int16_t>(KRO_OK);
}

void to_array(const KRO_DDD_POINT& p, int32_t out[3]) { out[0] = p.x, out[1] = p.y, out[2] = p.z; }
void from_array(const int32_t in[3], KRO_DDD_POINT* p) { *p = KRO_DDD_POINT{in[0], in[1], in[2]}; }

// Shared body of the window and volume calls. The null checks come before interface_call, so a
// refused call changes no state. A null second prompt repeats the first.
int16_t box_call(bool volume, osl* list, const char* prompt1, const char* prompt2, int16_t mode, int16_t usage,
                 int16_t include, KRO_DDD_POINT* c1, KRO_DDD_POINT* c2, int16_t class_mask) {
    list = list_or_own(list);
    if (list == nullptr || c1 == nullptr || c2 == nullptr) return static_cast<int16_t>(KRO_ERROR);
    if (prompt2 == nullptr) prompt2 = prompt1;
    interface_call call(mode);
    pick3d_prompt p;
    str_copy_n(p.text, get_string(kMsgIdlePrompt), sizeof p.text);
    p.class_mask = engine_mask3d(class_mask);
    pick3d_result result;
    int16_t count = static_cast<int16_t>(list->count);
    int32_t a[3], b[3];
    to_array(*c1, a);
    to_array(*c2, b);
    // The two flags treat odd values differently: points count as given for KRO_TRUE alone,
    // whereas include removes for KRO_FALSE alone and otherwise adds.
    const int16_t given = usage == KRO_TRUE ? 1 : 0;
    const int16_t indicator = include == KRO_FALSE ? 0 : 1;
    const int16_t key = volume ? select_by_volume3d(list, &p, indicator, &result, &count, given, prompt1, prompt2, a, b)
                               : select_by_window3d(list, &p, indicator, &result, &count, given, prompt1, prompt2, a, b);
    if (answer(key) != KRO_OK) return answer(key);
    // The arrays carry the given corners in and the used corners out. The caller's corners are
    // overwritten after success and keep their values on an error.
    from_array(a, c1);
    from_array(b, c2);
    // Records the caller's class_mask, not the engine's; a replay comes through this function and
    // widens it again.
    if (volume)
        sel_record_volume3d(a, b, prompt1, prompt2, class_mask, mode == KRO_VERTEX_SELECTION, include != KRO_FALSE);
    else
        sel_record_window3d(a, b, prompt1, prompt2, class_mask, mode == KRO_VERTEX_SELECTION, include != KRO_FALSE);
    return static_cast<int16_t>(KRO_OK);
}

}  // namespace

extern "C" int16_t KroSelect3DbyPoint(osl* list, const char* prompt, int16_t mode, int16_t usage, int16_t include,
                                      KRO_DDD_POINT* point, int16_t class_mask) {
    list = list_or_own(list);
    if (list == nullptr || point == nullptr) return static_cast<int16_t>(KRO_ERROR);
    interface_call call(mode);
    pick3d_prompt p;
    str_copy_n(p.text, prompt != nullptr ? prompt : "", sizeof p.text);
    p.class_mask = engine_mask3d(class_mask);
    pick3d_result result;
    int16_t count = static_cast<int16_t>(list->count);
    int16_t indicator = include == KRO_FALSE ? 0 : 1;
    int32_t at[3];
    to_array(*point, at);
    const int16_t key = select_by_point3d(list, &p, &indicator, &result, &count, usage == KRO_TRUE ? 1 : 0, at);
    if (answer(key) != KRO_OK) return answer(key);
    // The engine reports the point it used in result.point, which replaces the caller's point
    // after success and is also what gets recorded.
    from_array(result.point, point);
    sel_record_point3d(result.point, prompt, class_mask, mode == KRO_VERTEX_SELECTION, include != KRO_FALSE);
    return static_cast<int16_t>(KRO_OK);
}

extern "C" int16_t KroSelect3DbyWindow(osl* list, const char* prompt1, const char* prompt2, int16_t mode,
                                       int16_t usage, int16_t include, KRO_DDD_POINT* c1, KRO_DDD_POINT* c2,
                                       int16_t class_mask) {
    return box_call(false, list, prompt1, prompt2, mode, usage, include, c1, c2, class_mask);
}

extern "C" int16_t KroSelect3DbyVolume(osl* list, const char* prompt1, const char* prompt2, int16_t mode,
                                       int16_t usage, int16_t include, KRO_DDD_POINT* c1, KRO_DDD_POINT* c2,
                                       int16_t class_mask) {
    return box_call(true, list, prompt1, prompt2, mode, usage, include, c1, c2, class_mask);
}
