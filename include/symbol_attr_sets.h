// What the symbol attribute dialogs of the dialog library exchange with their callers:
// the header of a set of attribute definitions and the layout of a block of values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kro_records.h"

// The caller's header of a set of definitions. The dialogs read and write `records` (the
// start of a locked global memory block, which the definitions dialog grows) and `count`;
// `caller` belongs to the caller. The pointer takes the machine's width, so this record
// is never written to a file.
struct attr_display_set {
    uint8_t caller[20];
    KRO_ATTRIBUTE_DISPLAY* records;
    int16_t count;
};

// One value of a placed symbol: x, y, the slot size n and the text of n bytes. Records
// start 16 bytes into the caller's block and follow each other without gaps.
inline constexpr size_t kAttrValueBlockHead = 16;
inline constexpr size_t kAttrValueHead = 12;

// The end code of both dialogs when a row's position button was pressed, and the call
// flags of a call sequence.
inline constexpr int32_t kAttrDialogRowButton = 901;
inline constexpr int16_t kAttrDialogFirstCall = 16, kAttrDialogRepeatCall = 128;
