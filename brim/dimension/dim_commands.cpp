// The Dimension menu commands and the associative dimension commands.
#include "dimension/dim_setup.h"
#include "dimension/dim_commands.h"

#include "core/not_available.h"
#include "dimension/dim_setup_dialogs.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "dimension/assoc_edits.h"
#include "api/api_select.h"
#include "display/draw_interface.h"
#include "input/prompted.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "win32.h"

#include <string>
#include <utility>
#include <vector>

int32_t dim_cmd(int16_t id) {
    if (id == 1074) {
        dim_setup_command();
        return 0;
    }
    // least form: the dimension commands: not built yet.
    return not_available_yet(-99);
}

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);

struct private_list {
    osl* list = KroCreateLocalOsl(-3, nullptr, 0);
    ~private_list() {
        if (list != nullptr) KroFreeLocalOsl(list);
    }
};

int32_t selection_count() {
    return cur_krd != nullptr && cur_krd->selection != nullptr ? KroOslCount(cur_krd->selection) : 0;
}

}  // namespace

int32_t assoc_change_refs_cmd(int16_t mode) {
    if (selection_count() == 0) {
        KroPutErrorMsg(get_string(2402));
        return kError;
    }
    private_list at;
    if (at.list == nullptr) return kError;
    const std::string prompt = get_string(2039);
    for (;;) {
        KroOslClear(at.list);
        KRO_DD_POINT p{};
        int16_t button = 0, menu = 0;
        if (KroGetPoint(prompt.c_str(), &p, &button, &menu) != kOk || button != 1) return kError;
        while (KroSelectbyPoint(at.list, nullptr, static_cast<int16_t>(KRO_OBJECT_SELECTION),
                                static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE), &p, -1) == kOk) {
        }
        object_header* target = nullptr;
        KroOslScanInit(at.list);
        int32_t id = 0;
        int16_t vcount = 0;
        while (target == nullptr && KroOslScan(at.list, &id, &vcount) == kOk) {
            object_header* h = nullptr;
            if (obj_get(id, &h) == 0 && h->type == KIND_ASSOC && h->bytecn >= kObjHeaderBytes + 14) target = h;
        }
        if (target == nullptr) {
            MessageBeep(0);
            continue;
        }
        if (KraChangeOslElements(obj_data(target), cur_krd->selection, mode) != 2) return 3;
        KroUpdateModifiedAssocObjects();
        return kOk;
    }
}

int32_t assoc_make_static_cmd() {
    const int32_t count = selection_count();
    if (count == 0) {
        error_box(get_string(2402));
        return 0;
    }
    if (count > 32767) {
        error_box(get_string(1319));
        return 0;
    }
    std::vector<std::pair<int32_t, int16_t>> found;
    KroOslScanInit(cur_krd->selection);
    int32_t id = 0;
    int16_t vcount = 0;
    while (KroOslScan(cur_krd->selection, &id, &vcount) == kOk) {
        object_header* h = nullptr;
        if (obj_get(id, &h) == 0 && h->type == KIND_ASSOC) found.emplace_back(id, h->layer);
    }
    if (found.empty()) {
        error_box(get_string(2402));
        return 0;
    }
    for (const auto& [assoc, layer] : found)
        KroGetRegularObjectsFromAssoc(assoc, static_cast<int16_t>(KRO_YES), layer);
    return 0;
}
