// What this test program puts in place of the library's functions of other areas (the
// program's own definitions win over the library's): message boxes, status messages and
// the cursor are recorded; the reference stream, the Esc key and the associative
// library answer what a test sets.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/object_header.h"

namespace fakes {

struct kra_call {
    int16_t colour, style, weight;
};

struct state {
    std::vector<std::string> status;           // texts of status_msg
    int cursor_redraws = 0;                    // calls of cursor_redraw
    std::function<void()> on_cursor_redraw;    // what the cursor draws, when set
    std::vector<std::vector<uint8_t>> references;  // records the reference walk returns
    size_t reference_next = 0;
    int abort_polls = 0;                        // calls of KroAbort
    std::function<bool(int poll)> abort_at;     // Esc at this poll (from 1) when true
    std::vector<kra_call> kra;                  // calls of KraDraw
    int symattr_calls = 0;
};

state& get();
void reset();

}  // namespace fakes
