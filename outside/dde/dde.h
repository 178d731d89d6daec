// The DDE library's one entry, ordinal 1 (also exported by name): an event, what goes
// with it, and the window it concerns.
//   1264 a new drawing          data: the drawing record     window: 0
//   1265 an object was changed  data: the command's parameter (the object's id)
//   1839 a vertex was changed   data: the command's parameter
//   1833-1837 connect, update, highlight, disconnect, clear
//                               data: the drawing record     window: the current view's
// The drawing an event concerns is the current one when the entry is called; the library
// names it by the file name the program's interface gives. Each event becomes one line of
// the notice log (dde.log in the user's home folder), written through no link; the entry
// answers 1 when the line was written, 0 when not.
#pragma once
#include <cstdint>

namespace dde {
constexpr int16_t kNewDrawing = 1264, kObjectUpdate = 1265, kVertexUpdate = 1839;
constexpr int16_t kConnect = 1833, kUpdate = 1834, kHighlight = 1835, kDisconnect = 1836, kClear = 1837;
}  // namespace dde

using dde_entry_fn = int32_t (*)(int16_t event, uintptr_t data, uintptr_t window);

extern "C" int32_t DdeEntry(int16_t event, uintptr_t data, uintptr_t window);
