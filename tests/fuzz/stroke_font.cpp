// Stroke-font files come from the fonts folder and from whatever a drawing names: the
// reader must refuse any byte sequence it cannot use without reading past its input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/stroke_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exact size: any overrun is seen
    stroke_font_slot slot{};
    std::vector<uint16_t> words(kStrokeSlotWords);
    if (stroke_font_parse(bytes.data(), bytes.size(), &slot, words.data()) == 0) {
        // A font that was taken must keep every glyph walk inside its words.
        for (int k = 1; k < slot.char_count; ++k) {
            for (size_t i = slot.offsets[k - 1] + 1u; words.at(i) != kStrokeEnd; ++i) {
            }
        }
    }
    return 0;
}
