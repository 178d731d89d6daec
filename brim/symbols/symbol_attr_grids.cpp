// The symbol attribute commands of the dialog library's grids. Both dialogs follow the
// call sequence of the library: a first call, and after a row's position button (end code
// 901) the position is picked here and the dialog called again as a repeat call, until
// OK or Cancel ends the sequence.
#include "symbols/symbol_attr_grids.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "display/redraw.h"
#include "input/point_input.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/osl.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/undo.h"
#include "symbol_attr_sets.h"
#include "symbols/symbol_attr_commands.h"
#include "symbols/symbol_attr_defs.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "win32.h"

extern "C" int32_t CDlgAssignAttributes(attr_display_set* set, const char* symbol, int16_t* current,
                                        int16_t existing, int16_t flag, HWND parent);
extern "C" int32_t CDlgEditAttributes(const attr_display_set* definitions, uint8_t* values, const char* symbol,
                                      int16_t* current, int16_t mode, int16_t flag, HWND parent);

namespace {

// The values grid lets the user type the values whose definitions may be edited, as the
// edit command asks only for those.
constexpr int16_t kEditableValues = 2;

void split_path(const std::string& path, std::string* folder, std::string* name) {
    const size_t sep = path.find_last_of("/\\");
    *folder = sep == std::string::npos ? "" : path.substr(0, sep);
    *name = sep == std::string::npos ? path : path.substr(sep + 1);
}

// A movable global block holding the records, locked; the dialog may grow it.
struct definition_block {
    HGLOBAL handle = HGLOBAL();
    attr_display_set set{};

    bool make(const std::vector<KRO_ATTRIBUTE_DISPLAY>& defs) {
        // The block holds one record at least, also for a set being built.
        const size_t n = defs.empty() ? 1 : defs.size();
        handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n * sizeof(KRO_ATTRIBUTE_DISPLAY));
        if (!handle) return false;
        set.records = static_cast<KRO_ATTRIBUTE_DISPLAY*>(GlobalLock(handle));
        if (set.records == nullptr) return false;
        if (!defs.empty()) std::memcpy(set.records, defs.data(), defs.size() * sizeof(KRO_ATTRIBUTE_DISPLAY));
        set.count = static_cast<int16_t>(defs.size());
        return true;
    }
    std::vector<KRO_ATTRIBUTE_DISPLAY> records() const {
        return std::vector<KRO_ATTRIBUTE_DISPLAY>(set.records, set.records + (set.count > 0 ? set.count : 0));
    }
    ~definition_block() {
        // The dialog may have moved the records into another block.
        HGLOBAL now = set.records != nullptr ? GlobalHandle(set.records) : handle;
        if (now) {
            GlobalUnlock(now);
            GlobalFree(now);
        }
    }
};

// The values block of an instance as the values grid takes it: the 16 bytes of the
// caller, then per definition x, y, the slot size, a spare word and the text's slot.
std::vector<uint8_t> values_block(const object_header* instance, size_t count) {
    std::vector<uint8_t> block(kAttrValueBlockHead, 0);
    for (size_t i = 0; i < count; ++i) {
        int32_t offsets[2] = {0, 0};
        std::string text;
        symattr_value(instance, static_cast<int>(i), offsets, &text);
        uint8_t head[kAttrValueHead] = {};
        const int16_t slot = kSymAttrTextArea;
        std::memcpy(head, &offsets[0], 4);
        std::memcpy(head + 4, &offsets[1], 4);
        std::memcpy(head + 8, &slot, 2);
        block.insert(block.end(), head, head + sizeof head);
        std::vector<uint8_t> area(kSymAttrTextArea, 0);
        std::memcpy(area.data(), text.data(), std::min(text.size(), area.size() - 1));
        block.insert(block.end(), area.begin(), area.end());
    }
    return block;
}

uint8_t* value_entry(std::vector<uint8_t>& block, size_t index) {
    return block.data() + kAttrValueBlockHead + index * (kAttrValueHead + kSymAttrTextArea);
}

// The user picks where a value's text is to stand: its offset makes the definition's
// position land on the picked point (the instance unturned and unscaled).
void pick_value_place(const object_header* instance, const KRO_ATTRIBUTE_DISPLAY& def, uint8_t* entry) {
    const int32_t base_x = instance->pos_x, base_y = instance->pos_y;
    int32_t x = 0, y = 0;
    int16_t response = 0;
    if (gr_getpoint(get_string(5166), &x, &y, &response) != 0 || response != kResponsePick) {
        error_box(get_string(2402));
        return;
    }
    const int32_t offsets[2] = {x - base_x - def.wrPosition.x, y - base_y - def.wrPosition.y};
    std::memcpy(entry, &offsets[0], 4);
    std::memcpy(entry + 4, &offsets[1], 4);
}

// The values grid for one instance: true when something was stored.
bool edit_instance_values(object_id id) {
    object_header* h = nullptr;
    if (obj_get(id, &h) != 0 || h->type != KIND_SYMBOL || (h->app_flags & APP_ATTRIBUTES) == 0) return false;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (symattr_master_defs(instance_master(h), nullptr, &defs) != 0 || defs.empty()) return false;
    if (obj_get(id, &h) != 0) return false;
    const std::string symbol = symattr_instance_symbol(h);
    std::vector<uint8_t> before = values_block(h, defs.size());
    std::vector<uint8_t> block = before;
    attr_display_set set{};
    set.records = defs.data();
    set.count = static_cast<int16_t>(defs.size());
    int16_t flag = kAttrDialogFirstCall, current = 0;
    int32_t result = 0;
    for (;;) {
        result = CDlgEditAttributes(&set, block.data(), symbol.c_str(), &current, kEditableValues, flag,
                                    app->frame_window) & 0xFFFF;
        flag = kAttrDialogRepeatCall;
        if (result != kAttrDialogRowButton) break;
        if (current < 0 || static_cast<size_t>(current) >= defs.size() || obj_get(id, &h) != 0) continue;
        pick_value_place(h, defs[static_cast<size_t>(current)], value_entry(block, static_cast<size_t>(current)));
    }
    if (result != IDOK) return false;
    bool changed = false;
    for (size_t i = 0; i < defs.size(); ++i) {
        const uint8_t* now = value_entry(block, i);
        if (std::memcmp(now, value_entry(before, i), kAttrValueHead + kSymAttrTextArea) == 0) continue;
        int32_t offsets[2];
        std::memcpy(&offsets[0], now, 4);
        std::memcpy(&offsets[1], now + 4, 4);
        char text[kSymAttrTextArea + 1] = {};
        std::memcpy(text, now + kAttrValueHead, kSymAttrTextArea);
        text[kSymAttrTextArea - 1] = '\0';
        if (symattr_set_entry(id, static_cast<int>(i), offsets, text) == 0) changed = true;
    }
    return changed;
}

}  // namespace

int32_t symattr_defs_grid_cmd() {
    if (cur_krd == nullptr || cur_settings == nullptr) return -99;
    cur_krd->attr_defs = attr_def_cache{};
    std::string path;
    if (!symattr_choose_file(2, &path)) return 0;
    object_id master = 0;
    if (symattr_defs_status(path.c_str(), 2, &master) == -99) return 0;
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs;
    if (symattr_defs_read(path.c_str(), master, &defs) != 0) {
        error_box(get_string(7165));
        return -99;
    }
    std::string folder, name;
    split_path(path, &folder, &name);
    definition_block block;
    if (!block.make(defs)) {
        error_box(get_string(3140));
        return -99;
    }
    const int16_t existing = defs.empty() ? 0 : 1;
    int16_t flag = kAttrDialogFirstCall, current = 0;
    int32_t result = 0;
    for (;;) {
        result = CDlgAssignAttributes(&block.set, name.c_str(), &current, existing, flag, app->frame_window) & 0xFFFF;
        flag = kAttrDialogRepeatCall;
        if (result != kAttrDialogRowButton) break;
        if (current < 0 || current >= block.set.count) continue;
        int32_t at[2] = {0, 0};
        if (symattr_pick_location(folder.c_str(), name.c_str(), at, 1, nullptr) == 1)
            block.set.records[current].wrPosition = KRO_DD_POINT{at[0], at[1]};
    }
    if (result != IDOK) return 0;
    const std::vector<KRO_ATTRIBUTE_DISPLAY> edited = block.records();
    if (edited.empty()) return 0;
    for (const KRO_ATTRIBUTE_DISPLAY& d : edited) {
        if (d.szName[0] == '\0') {
            error_box(get_string(1006));
            return 0;
        }
    }
    if (symattr_defs_write_file(folder.c_str(), name.c_str(), edited) != 0) return -99;
    if (master != 0) {
        if (symattr_defs_store_master(master, edited) != 0) return -99;
        cur_krd->modified = 1;
        redraw_views(1);
    }
    return 0;
}

int32_t symattr_values_grid_cmd() {
    if (cur_krd == nullptr || cur_krd->selection == nullptr || cur_krd->selection->count == 0) return 0;
    const std::vector<int32_t> ids = symattr_selected_objects();
    bool changed = false;
    undo_begin_group();
    for (const int32_t e : ids) {
        if (KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) break;
        if (edit_instance_values(e)) changed = true;
    }
    undo_end_group();
    if (changed) {
        cur_krd->modified = 1;
        redraw_views(1);
    }
    return 0;
}
