// The input script of a headless run: its commands, the reader and the answer queue.
//
// A script is one command a line (docs/script.md). The reader hands the driver one
// command at a time, in order; answers (`answer`, `menu`, `file`, `dialog` blocks) are
// queued until the box, menu, file dialog or dialog they answer comes up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace kr {

enum class ScriptOp : uint8_t {
    // Input for the windows: the program handles each before the next line is read.
    Move,
    Click,
    DblClick,
    Down,
    Up,
    Key,
    Type,
    Command,
    // Time and checks, carried out by the driver.
    Wait,
    Clock,
    Shot,
    Person,  // `person on|off`: menus without an answer take the following lines' keys
    ExpectStatus,
    ExpectFile,
    ExpectDialog,
    // Answers, queued.
    Answer,
    Menu,
    File,
    Dialog,
    // Lines of a dialog block.
    Set,
    Check,
    Select,
    ControlClick,  // `click ID` inside a dialog block
    Press,
    // Lines of a dialog block for the cells of a grid control.
    Cell,        // `cell ID ROW COL TEXT`
    CellClick,   // `cellclick ID ROW COL`
    CellButton,  // `cellbutton ID ROW COL`
    CellDrag,    // `celldrag ID ROW COL ROW2 COL2`
    ExpectCell,  // `expect cell ID ROW COL TEXT`
    ExpectText,  // `expect text ID TEXT` inside a dialog block
};

enum class ScriptButton : uint8_t { Left, Right, Middle };
enum class ShotArea : uint8_t { Screen, Frame, View };

// One command of a script. Which fields count depends on `op`:
//   move, click, dblclick, down, up: screen, x, y, button, shift, ctrl
//   key: vk (a VK_ code) or ch (a printable character, vk 0), shift, ctrl, alt; text is
//        the key as written
//   type: text.  command: number (the command id).  wait: number (milliseconds)
//   clock: when.  shot: text (the file), area.  person: number (1 on, 0 off)  expect status: number (pane), text
//   expect file: text (path).  expect dialog: text (name) or number when by_number
//   answer: number (IDOK .. IDNO), text when has_text
//   menu: number (an id) when by_number, text otherwise, cancel for `menu -`
//   file: text (path), cancel for `file -`
//   dialog: text (template name) or number when by_number; steps: the block's lines
//   set: control, text.  check: control, number (0 or 1)
//   select: control, number when by_number (an index), text otherwise
//   click ID, press ID: control
//   cell, cellclick, cellbutton, expect cell: control, x (row), y (column), text
//   expect text: control, text
//   celldrag: control, x, y (where the button goes down), x2, y2 (where it comes up)
struct ScriptCommand {
    ScriptOp op = ScriptOp::Wait;
    int line = 0;  // where the command stands in the script
    bool screen = false;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    ScriptButton button = ScriptButton::Left;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    int vk = 0;
    char ch = 0;
    int32_t number = 0;
    int control = 0;
    bool by_number = false;
    bool has_text = false;
    bool cancel = false;
    std::string text;
    ShotArea area = ShotArea::Screen;
    SYSTEMTIME when{};
    std::vector<ScriptCommand> steps;
};

// True for the commands that give the program input (move .. command).
bool script_is_input(ScriptOp op);
// True for the answers (answer, menu, file, dialog).
bool script_is_answer(ScriptOp op);
// The command's name as the script writes it ("dblclick", "expect status", ...).
const char* script_op_name(ScriptOp op);

// A control that holds cells (the grid kit's) answers this message, sent with lparam a
// ScriptCellRequest*, with 1 when it carried the request out and -1 when the request does
// not fit it (`why` says how); any other control answers 0.
inline constexpr UINT kScriptCellMessage = 0x7F40;
enum class ScriptCellAction : uint8_t { Set, Click, Button, Drag, Read };
struct ScriptCellRequest {
    ScriptCellAction action = ScriptCellAction::Read;
    int row = 0, col = 0, row2 = 0, col2 = 0;
    std::string text;  // Set: typed into the cell; Read: the text the cell shows
    std::string why;
};

// Parses a whole script text. On the first bad line answers false with `error` naming
// its line ("line 4: ..."); `out` then holds the commands before it.
bool script_parse(const std::string& text, std::vector<ScriptCommand>* out, std::string* error);

// The script of the run. A file is read and checked whole when it is opened, so a bad
// line refuses the run before anything happens; "-" reads standard input a line at a
// time as the run needs it. Texts are UTF-8 in the script and Windows-1252 inside.
// Answers 0, 1 when the file cannot be read, 2 when a line is bad (`error` says which).
int script_open(const std::string& path, std::string* error);
// A script given as text (tests, and a run without --script: the empty script).
int script_open_text(const std::string& text, std::string* error);
// The next command in order, taken off the script; false at the end. A bad line read
// from standard input ends the run (status 2).
bool script_next(ScriptCommand* out);
// The next command without taking it (nullptr at the end).
const ScriptCommand* script_peek();
// The next command when it has been read already, without reading standard input
// (which could wait for ever); a file script is read whole, so there it is exact.
const ScriptCommand* script_peek_read();
// The time a script file's `clock` line sets (it stands before the first input command),
// so that the run tells that time from its start; false when the file has none.
bool script_leading_clock(SYSTEMTIME* when);

// True when reading the next line of standard input does not wait: a line (or the
// input's end) has come, or the script is not read from standard input.
bool script_stdin_ready();

// The answer queue.
enum class AnswerKind : uint8_t { Box, Menu, File, Dialog };
void script_queue_answer(ScriptCommand answer);
// The next answer, which must be of `kind`. When none is queued the reader reads ahead
// the answer lines that follow (up to the next other command, which stays pending). No
// answer, or one of another kind, ends the run with status 2; `what` names what needed
// the answer in the error line (`box "Caption" "Text"`).
ScriptCommand script_take_answer(AnswerKind kind, const std::string& what);
// The next answer for the dialog of template `name` (a name, or a number given as
// MAKEINTRESOURCE): a `dialog` block naming that template (names compared without
// regard to case). Anything else ends the run with status 2.
ScriptCommand script_take_dialog_answer(LPCSTR name);
// The answer script_take_answer would take next, reading ahead as it does, without
// taking it; nullptr when there is none.
const ScriptCommand* script_peek_answer();
// What an answer answers.
AnswerKind script_answer_kind(const ScriptCommand& answer);
// True when the innermost dialog block has an answer of `kind` first in its queue (its
// own `file` line, say), so that what the block drives can take it without waiting.
bool script_block_answer_ready(AnswerKind kind);
// Answers queued outside any dialog block.
size_t script_answers_queued();
// The first of them (nullptr when none).
const ScriptCommand* script_first_answer();

// While a dialog answered by a `dialog` block runs, the block's lines take the place of
// the script: the driver carries them out in order whenever the dialog waits for input,
// and the answers among them are used before any queued outside the block. A block
// whose lines run out while its dialog still waits ends the run (status 2), and so does
// leaving a block (its dialog ended) with lines or answers of it unused.
void script_enter_block(const ScriptCommand& dialog);
void script_leave_block();
// The innermost dialog block being carried out, or nullptr.
const ScriptCommand* script_current_block();

// Forgets the script and every queued answer.
void script_reset();

}  // namespace kr
