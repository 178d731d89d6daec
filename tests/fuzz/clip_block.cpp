// Clipboard blocks come from other running programs: whatever the bytes, sizing and
// pasting a block must refuse it or paste it without reading outside it, and a paste that
// fails leaves nothing of itself in the drawing.
#include <cstdint>
#include <vector>

#include "core/settings_record.h"
#include "store/aux_types.h"
#include "clipboard/clip_block.h"
#include "fuzz_drawing.h"

namespace {

fuzz::scratch* work = nullptr;

// Pastes the block at the origin at its own size, with or without its layer table.
void paste(const std::vector<uint8_t>& block, int16_t with_layers) {
    if (!fuzz::open_drawing()) return;
    double size[3];
    if (clip_native_size(block.data(), block.size(), size) == 0) {
        const size_t before = fuzz::stored_records();
        const int32_t origin[3] = {0, 0, 0};
        const double scales[3] = {1, 1, 1};
        std::vector<int32_t> made;
        if (clip_paste_native(block.data(), block.size(), origin, size, scales, with_layers, &made) == 0 &&
            fuzz::stored_records() != before)
            __builtin_trap();
    }
    fuzz::close_drawings();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work = new fuzz::scratch("KRCLIPFUZZ");
    aux_type_find("CADAUX");
    std::atexit(aux_types_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> block(data, data + size);
    int count = 0, slot = 0;
    clip_layer_part_shape(block.data(), block.size(), &count, &slot);
    clip_native_mode(block.data(), block.size());
    paste(block, 0);
    paste(block, 1);
    return 0;
}
