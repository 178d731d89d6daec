// The definitions that take the place of the library's in this program.
#include "fakes.h"

#include "../store/drawing_fixture.h"
#include "core/key_poll.h"
#include "kro_constants.h"

namespace fakes {

// The fakes below record their calls in one shared state, built on first use, and take their
// answers from it; message box texts go to shown_boxes() instead.
state& get() {
    static state s;
    return s;
}

// Drops the hooks and the reference records along with the counts; shown_boxes() is not touched.
void reset() { get() = state{}; }

}  // namespace fakes

int error_box(const char* text) {
    shown_boxes().push_back(text ? text : "");
    return 1;
}

void status_msg(const char* text) { fakes::get().status.push_back(text ? text : ""); }

void cursor_redraw() {
    fakes::state& s = fakes::get();
    ++s.cursor_redraws;
    if (s.on_cursor_redraw) s.on_cursor_redraw();
}

// Hands out pointers into the stored bytes, not copies, so they last only as long as those
// vectors.
int ref_walk_next(object_header** record, int) {
    fakes::state& s = fakes::get();
    // Clearing the flag makes one request rewind the walk just once.
    if (app->walk_restart) {
        s.reference_next = 0;
        app->walk_restart = 0;
    }
    if (s.reference_next >= s.references.size()) {
        *record = nullptr;
        return -990;
    }
    *record = reinterpret_cast<object_header*>(s.references[s.reference_next++].data());
    return 0;
}

extern "C" int16_t KroAbort(int16_t) {
    fakes::state& s = fakes::get();
    ++s.abort_polls;
    // The poll is already counted, so abort_at first sees 1; unset, it means KRO_NO.
    return s.abort_at && s.abort_at(s.abort_polls) ? KRO_YES : KRO_NO;
}

extern "C" int32_t KraDraw(void*, int16_t colour, int16_t style, int16_t weight) {
    fakes::get().kra.push_back(fakes::kra_call{colour, style, weight});
    return 2;
}

void symattr_draw(const object_header*, const object_header*, int, int) { ++fakes::get().symattr_calls; }
