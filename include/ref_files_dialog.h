// The records the reference manager of the core library exchanges with the dialog
// library's reference files dialog (export 6 of the dialog library).
#pragma once
#include <cstddef>
#include <cstdint>

#include "win/types.h"

// The header: five words.
enum : int {
    kRefDlgCount = 0,       // entries in use, from entry 0 on (written back)
    kRefDlgLayers = 1,      // layers of the current drawing, layer 0 left out
    kRefDlgCapacity = 2,    // entries of the table, row pairs shown
    kRefDlgNameSize = 3,    // bytes of each of the two path fields of an entry
    kRefDlgLayerName = 4,   // layer-name size (not used by the dialog)
    kRefDlgHeaderWords = 5,
};

// One entry of the caller's reference table, as the core library holds it in memory: the
// 576 bytes of the entry's file form, then the native pointer to its layer states (indexed
// by layer number) and how many the array has room for. The dialog reads and writes the
// placement, window, active flag, both paths and the layer states, nothing else.
struct ref_dlg_entry {
    double rotation;
    double scale;
    double ratio;  // not touched
    int32_t x, y;
    int32_t left, right, top, bottom;
    uint32_t states_word;  // not touched
    int16_t active;
    int16_t layer_count;
    char file[260];
    char layer_file[260];
    int16_t* states;
    int32_t states_room;
};
static_assert(offsetof(ref_dlg_entry, x) == 24);
static_assert(offsetof(ref_dlg_entry, bottom) == 44);
static_assert(offsetof(ref_dlg_entry, active) == 52);
static_assert(offsetof(ref_dlg_entry, file) == 56);
static_assert(offsetof(ref_dlg_entry, layer_file) == 316);
static_assert(offsetof(ref_dlg_entry, states) == 576);

// One layer of the current drawing: the data mark (shown "D"), its own state (0 hidden,
// 1 visible, 2 visible and selectable) and its name.
struct ref_layer_item {
    int16_t data;
    int16_t state;
    const char* name;
};

// The dialog. Result in the low 16 bits: 1 OK, 2 Cancel, 3 not shown, or 901 (place the
// marked entry by two points), 902 (pick its window), 903 (read its layer file), after
// which the caller acts on the entry whose mark is negative and calls again with 128.
// `marks` (capacity words) come back 0 unchanged, 1 changed, negative for the entry of
// the action; a row action never comes back without its entry marked.
extern "C" int32_t CDlgReferenceFiles(int16_t* header, void* entries, ref_layer_item* layers, int16_t* marks,
                                      int16_t* flag, HWND parent);
