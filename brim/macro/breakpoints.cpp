#include "macro/breakpoints.h"

#include <cstdio>
#include <string>

#include "core/message_boxes.h"
#include "kr/modules.h"
#include "lumerk.h"
#include "win32.h"
#include "zml/zml.h"

namespace {

int16_t g_lines[kBreakpointSlots];

// The engine's breakpoint entry, bound by ordinal.
int32_t engine_breakpoint(int32_t slot, uint32_t module, int16_t line, int32_t op) {
    ZML_BREAKPOINT b{module, static_cast<uint16_t>(line), 0};
    return ZmlBreakpoint(slot, &b, sizeof b, op);
}

void numbered_box(int32_t message, int16_t line) {
    char text[200];
    std::snprintf(text, sizeof text, "%s %d", std::string(get_string(message)).c_str(), line);
    error_box(text);
}

}  // namespace

int32_t macro_breakpoint_set(int16_t line) {
    if (line <= 0) return 0;
    for (int16_t l : g_lines)
        if (l == line) {
            numbered_box(2091, line);
            return 0;
        }
    for (int16_t& l : g_lines)
        if (l == 0) {
            l = line;
            return 1;
        }
    // Every slot is in use: the line is refused aloud rather than dropped unseen.
    error_box(get_string(2097));
    return 0;
}

int32_t macro_breakpoint_clear(int16_t line) {
    // A line of 0 would otherwise match the first free slot and report a breakpoint cleared.
    for (int k = 0; k < kBreakpointSlots; ++k)
        if (g_lines[k] == line && line != 0) {
            g_lines[k] = 0;
            engine_breakpoint(k, 0, 0, 1);
            return 1;
        }
    MessageBeep(MB_OK);
    return 0;
}

void macro_breakpoint_clear_all() {
    for (int k = 0; k < kBreakpointSlots; ++k)
        if (g_lines[k]) {
            g_lines[k] = 0;
            engine_breakpoint(k, 0, 0, 1);
        }
}

int32_t macro_breakpoint_lines(int16_t* lines) {
    int32_t n = 0;
    // No bound is passed: the caller's array needs room for kBreakpointSlots entries.
    for (int16_t l : g_lines)
        if (l) lines[n++] = l;
    return n;
}

int32_t macro_breakpoints_reapply(uint32_t module) {
    int32_t refused = 0;
    for (int k = 0; k < kBreakpointSlots; ++k) {
        if (g_lines[k] == 0) continue;
        if (engine_breakpoint(k, module, g_lines[k], 0) != 0) {
            MessageBeep(MB_OK);
            numbered_box(2090, g_lines[k]);
            // Freed so that the next run does not offer the refused line again.
            g_lines[k] = 0;
            ++refused;
        }
    }
    return refused;
}
