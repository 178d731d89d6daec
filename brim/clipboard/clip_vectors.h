// The 2D vectors of a 3D selection for the clipboard, and the paste of such a block.
#pragma once
#include <cstdint>
#include <vector>

#include "display/vector_capture.h"
#include "win32.h"

struct osl;

// Captures the segments of a list (null: the selection) as the current 3D view shows them.
HGLOBAL clipvec_render(osl* list);
// Makes one line set per record, moved from the block's minimum corner to `origin` and
// scaled; in one undo group, and nothing is left when one cannot be made. KRO_OK or
// KRO_ERROR. New ids go to `made`.
int32_t clipvec_paste(const uint8_t* block, size_t length, const int32_t origin[3], const double scales[3],
                      std::vector<int32_t>* made);
