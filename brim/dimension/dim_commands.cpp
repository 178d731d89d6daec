// The Dimension menu commands and the associative dimension commands.
#include "dimension/dim_setup.h"
#include "dimension/dim_commands.h"

#include "core/dim_setup_record.h"
#include "core/settings_record.h"
#include "core/status.h"
#include "input/select_tools.h"
#include "dimension/dim_setup_dialogs.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "dimension/assoc_edits.h"
#include "api/api_edit.h"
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

namespace {

constexpr int16_t kAssocOk = static_cast<int16_t>(KRO_OK);

// The words a dimension command holds for its length: the current colour (the dimension
// colour meanwhile) and the associative mode; both come back however it ends.
struct command_words {
    int16_t colour = cur_settings->current_color;
    int16_t assoc = cur_settings->assoc_mode;
    command_words() {
        cur_settings->current_color = dim_setup_current()->dimens_color;
        status_color();
    }
    command_words(const command_words&) = delete;
    command_words& operator=(const command_words&) = delete;
    ~command_words() {
        if (cur_krd != nullptr) {
            cur_krd->dim_marker_master = 0;
            cur_krd->dim_marker_width = 0;
            cur_krd->dim_chain.mode = 0;
        }
        cur_settings->assoc_mode = assoc;
        cur_settings->current_color = colour;
        status_color();
    }
};

// The chain commands by points: associative or plain, repeated while they ask for it.
void run_chain(int16_t type, int32_t (*plain)()) {
    for (;;) {
        cur_krd->dim_chain.mode = 0;
        if (cur_settings->assoc_mode != 0) {
            if (dim_assoc_points_cmd(type, 0) != kAssocOk) return;
        } else if (plain() != kDimAgain) {
            return;
        }
    }
}

// A command that makes plain objects whatever the mode.
void run_static(int32_t (*command)()) {
    const int16_t mode = cur_settings->assoc_mode;
    for (;;) {
        cur_settings->assoc_mode = 0;
        if (command() != kDimAgain) return;
        cur_settings->assoc_mode = mode;
    }
}

void run_repeated(int32_t (*command)()) {
    while (command() == kDimAgain) {
    }
}

}  // namespace

int32_t dim_cmd(int16_t id) {
    if (id == 1074) {
        dim_setup_command();
        return 0;
    }
    if (id < 1065 || id > 1073 || cur_krd == nullptr || cur_settings == nullptr) return 0;
    command_words kept;
    // A selection mode other than 0 counts as picking points.
    const bool by_selection = dim_setup_current()->selection_mode == 0;
    const bool chain = id >= 1066 && id <= 1068;
    if (chain && by_selection) {
        seltool_enable(63);
        dim_objects_cmd(id);
        return 0;
    }
    switch (id) {
        case 1065:
            if (cur_settings->assoc_mode != 0) {
                while (dim_assoc_points_cmd(2, 1) == kAssocOk) {
                }
            } else {
                run_repeated(dim_linear_cmd);
            }
            break;
        case 1066: run_chain(2, dim_continuous_cmd); break;
        case 1067: run_chain(5, dim_baseline_cmd); break;
        case 1068: run_chain(9, dim_ordinate_cmd); break;
        case 1069: run_repeated(dim_diametric_cmd); break;
        case 1070: run_repeated(dim_radial_cmd); break;
        case 1071: run_repeated(dim_angular_cmd); break;
        case 1072: run_static(dim_leader_cmd); break;
        case 1073: run_static(dim_mark_cmd); break;
        default: break;
    }
    return 0;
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
    // One Undo takes the whole change back: the parts made and the objects they replace.
    edit_group group;
    for (const auto& [assoc, layer] : found)
        KroGetRegularObjectsFromAssoc(assoc, static_cast<int16_t>(KRO_YES), layer);
    return 0;
}
