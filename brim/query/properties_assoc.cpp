// The second half of the object properties command: the associative dimensions of the
// selection take a setup edited in DIMT, its associative area textures a texture chosen in
// TEXTURE_AREA, each through the associative library's property exchange.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_settings.h"
#include "core/app_record.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "dimension/dim_setup_dialogs.h"
#include "display/draw_interface.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "query/properties.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"
#include "symbols/symbol_interface.h"
#include "textures/texture_dialogs.h"
#include "textures/texture_tables.h"
#include "win32.h"

namespace {

constexpr int16_t kTextureType = 10;
constexpr size_t kSetupBytes = 318;

// The associative type of an object, or 0 for any other object.
int16_t assoc_type(int32_t id, object_header** h) {
    // The type word closes the 14-byte handle the object's data begins with.
    if (obj_get(id, h) != 0 || *h == nullptr || (*h)->type != KIND_ASSOC || (*h)->bytecn < kObjHeaderBytes + 14)
        return 0;
    int16_t t = 0;
    std::memcpy(&t, obj_data(*h) + 12, 2);
    return t;
}

void refused() { KroPutErrorMsg(get_string(2034)); }

}  // namespace

int props_assoc_kinds(const std::vector<int32_t>& ids, bool* dimensions, bool* textures) {
    *dimensions = *textures = false;
    for (int32_t id : ids) {
        object_header* h = nullptr;
        if (obj_get(id, &h) != 0 || h == nullptr || h->type != KIND_ASSOC) continue;
        const int16_t t = assoc_type(id, &h);
        if (t == 2 || t == 3 || t == 4 || t == 5 || t == 8 || t == 9)
            *dimensions = true;
        else if (t == kTextureType)
            *textures = true;
        else
            return -99;
    }
    return 0;
}

props_result props_restyle_dimensions(const std::vector<int32_t>& ids) {
    props_result result;
    dim_setup_record* setup = dim_setup_current();
    if (setup == nullptr) return result;
    dim_setup_assoc_edit(true);
    bool first = true;
    for (int32_t id : ids) {
        object_header* h = nullptr;
        const int16_t t = assoc_type(id, &h);
        if (t == 0 || t == kTextureType) continue;
        uint8_t before[kSetupBytes];
        if (first) {
            first = false;
            if (KraEditProperties(obj_data(h), setup, 1) != 2) {
                refused();
                result.stopped = true;
                break;
            }
            dim_setup_dialog();
            // Cancel leaves every dimension as it was: the setup DIMT put back is the first
            // one's, which the others do not have.
            if (dim_setup_cancelled()) break;
        }
        // Each dimension's own setup goes to the undo log, so that undo gives every one
        // its look back.
        std::memcpy(before, setup, kSetupBytes);
        if (KraEditProperties(obj_data(h), before, 1) == 2 && std::memcmp(before, setup, kSetupBytes) != 0)
            undo_log_dimset(id, UNDO_DIM_SETUP, before, nullptr);
        KroEditDraw(id, static_cast<int16_t>(KRO_ERASE));
        const bool done = obj_get(id, &h) == 0 && KraEditProperties(obj_data(h), setup, 0) == 2;
        KroEditDraw(id, static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (!done) {
            refused();
            result.stopped = true;
            break;
        }
        result.changed = true;
    }
    dim_setup_assoc_edit(false);
    return result;
}

props_result props_restyle_textures(const std::vector<int32_t>& ids) {
    props_result result;
    texture_current* c = texture_current_get();
    char name[16] = {};
    KRO_TEXTURE_INFO chosen{};
    bool first = true;
    for (int32_t id : ids) {
        object_header* h = nullptr;
        if (assoc_type(id, &h) != kTextureType) continue;
        char was[16] = {};
        // Reading gives the drawing's settings the texture's values: the first one's show
        // in the dialog, the others' are put back to what the dialog chose.
        if (KraEditProperties(obj_data(h), was, 1) != 2) {
            refused();
            result.stopped = true;
            break;
        }
        if (first) {
            first = false;
            if (DialogBoxParam(app->host_instance, "TEXTURE_AREA", app->frame_window, &atxdlg, 0) != IDOK) break;
            // The texture's master is the chosen texture's symbol (none for hatching), in
            // the drawing before the textures are made again.
            if (!c->hatch && c->symbol_file[0] != '\0') {
                if (KroLoadSymFile(static_cast<int16_t>(KRO_2D_SYMBOL), c->symbol_folder, c->symbol_file,
                                   static_cast<int16_t>(KRO_TRUE)) <= 0)
                    break;
                std::snprintf(name, sizeof name, "%.12s", c->symbol_file);
            }
            KroGetTextureInfo(&chosen);
        }
        KroSetTextureInfo(&chosen);
        if (std::strcmp(was, name) != 0) undo_log_dimset(id, UNDO_DIM_TEXT, nullptr, was);
        if (obj_get(id, &h) != 0 || KraEditProperties(obj_data(h), name, 0) != 2) {
            refused();
            result.stopped = true;
            break;
        }
        result.changed = true;
    }
    return result;
}
