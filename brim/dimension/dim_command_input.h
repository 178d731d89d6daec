// What the interactive dimension commands share: one point request read as an answer,
// the node marks of picked points, the text move and the undo of a whole dimension.
#pragma once
#include <cstdint>

#include "dimension/dim_commands.h"
#include "dimension/dimension.h"
#include "kro_records.h"
#include "store/undo.h"

enum class dim_got { point, esc, undo, other };

// One point request with the message as its prompt. Undo chosen while it waits is taken
// by the command as its step back.
dim_got dim_ask(int message, KRO_DD_POINT* p);
dim_got dim_ask_prompt(const char* prompt, KRO_DD_POINT* p);
// A picked point shown as a node mark in the current colour, or erased again.
void dim_mark(KRO_DD_POINT p, bool show);
// Asks for new text locations of the dimension just made, regenerating it at each, with
// a box of the text's size at the cursor: true when ended by Esc or Undo (the status
// dialog follows), false when another command was chosen.
bool dim_text_move(int16_t type, void* record);
// Undoes the undo group closed last, so that it leaves the log.
void dim_undo_group();
// Shows an error box with the message.
void dim_error(int message);
// Nonzero when the two points are the same.
inline bool dim_same(KRO_DD_POINT a, KRO_DD_POINT b) { return a.x == b.x && a.y == b.y; }

// The wait after a dimension of a command, with its undo group open: `ask` gives the next
// answer (a point or pick starting the next dimension). Returns true when the next one
// starts (the group closed), false with the command's result in `result`. The text moves
// only where `movable`; `made` is false when the dimension could not be made.
template <class Ask>
bool dim_after_dimension(int16_t command, int16_t type, void* record, bool made, bool movable, Ask ask,
                         int32_t* result);
// Answer codes of the pickers beside 0, 27 and -99: Undo chosen at their prompt.
inline constexpr int16_t kDimPickUndo = 1139;

template <class Ask>
bool dim_after_dimension(int16_t command, int16_t type, void* record, bool made, bool movable, Ask ask,
                         int32_t* result) {
    const dim_got g = ask();
    if (g == dim_got::point) {
        undo_end_group();
        return true;
    }
    if (g == dim_got::other) {
        undo_end_group();
        *result = kDimEnd;
        return false;
    }
    bool from_undo = g == dim_got::undo;
    if (from_undo && movable && made && !dim_text_move(type, record)) {
        undo_end_group();
        *result = kDimEnd;
        return false;
    }
    for (;;) {
        const int16_t answer = dim_status_dialog_run(command, made ? 0 : 1);
        if (answer == 0) {
            undo_end_group();
            *result = from_undo ? kDimAgain : kDimEnd;
            return false;
        }
        if (answer == 1) {
            from_undo = false;
            if (movable && made && !dim_text_move(type, record)) {
                undo_end_group();
                *result = kDimEnd;
                return false;
            }
            continue;
        }
        if (answer == 2 && made) {
            KroDeleteDimension(type, record);
            undo_end_group();
            dim_undo_group();
            *result = kDimAgain;
            return false;
        }
        undo_end_group();
        *result = kDimAgain;
        return false;
    }
}
