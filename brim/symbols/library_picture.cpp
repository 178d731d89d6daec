// Pictures of a symbol library: the symbols (and macro and file entries) a listing names,
// laid out as a labelled grid in the current drawing and saved as a bitmap.
#include "symbols/library_picture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/api_create.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/settings_record.h"
#include "display/draw_interface.h"
#include "display/redraw.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "symbols/preview.h"
#include "symbols/symbol_files.h"

namespace {

// Turns a listing file into a grid of symbols and labels, then into a bitmap. The listing becomes
// a vector of names whose index fixes each cell, ten to a row from the top down. Names with a
// symbol extension are inserted as scaled instances, the others only get text. All of it goes into
// the current drawing first, because the picture is then made from that drawing.
constexpr const char* kWarning = "Symbol Library Bitmap Create Warning";

// Works without a settings record, falling back to layer 1 and colour 1. Text longer than the
// record's string field is cut to fit.
void label(const std::string& text, int32_t x, int32_t y) {
    auto defn = std::make_unique<KRO_TRUETYPE_DEFN>();
    *defn = KRO_TRUETYPE_DEFN{};
    defn->position = KRO_DD_POINT{x, y};
    defn->layer = cur_settings != nullptr ? cur_settings->active_layer : 1;
    defn->color = cur_settings != nullptr ? cur_settings->current_color : 1;
    defn->scale_x = 1.0;
    defn->scale_y = 1.0;
    defn->hjus = 2;
    defn->vjus = 2;
    defn->texttype = 2;
    std::snprintf(defn->fontname, sizeof defn->fontname, "%s", "Arial");
    defn->fontsize = 12;
    defn->fontstyle = 1;
    std::snprintf(defn->string, sizeof defn->string, "%s", text.c_str());
    KroObjCreate(static_cast<int16_t>(KRO_2D_TRUETYPE), defn.get(), static_cast<int16_t>(KRO_TRUE));
}

// Reports twice: as a message, and as a mark in the cell, so the saved picture also shows which
// entry failed.
void warn(const std::string& text, int32_t x, int32_t y) {
    KroPutInfoMsg(kWarning, text.c_str());
    label("!Error!", x, y + 20000);
}

// Drops the last four characters whatever they are; a name of four or fewer gives an empty string.
std::string without_extension(const std::string& name) { return name.size() > 4 ? name.substr(0, name.size() - 4) : ""; }

// One symbol in its cell: scaled to 0.7 of the cell, its box's lower-left corner placed.
void place_symbol(const std::string& name, int32_t x, int32_t text_y, int32_t symbol_y) {
    const bool three_d = name.find(".S3D") != std::string::npos;
    const object_id master = three_d ? sym3_load_master(0, "", name.c_str(), 1, 0) : sym_load_master(0, "", name.c_str(), 1, 0);
    if (master == kNoMasterId) {
        warn("Unable to Find/Load Symbol: " + name + ". Skipping Symbol", x, text_y);
    } else {
        // A trial instance at the origin at full size, inserted only to measure the symbol's box.
        const object_id probe = sym_insert_instance(master, 0, 0, 1.0, 1.0, 0.0, 0);
        object_header* h = nullptr;
        if (probe == kNoMasterId || obj_get(probe, &h) != 0) {
            warn("Bad symbol detected (bad segid), Symbol: " + name, x, text_y);
        } else {
            const int64_t w = std::max<int64_t>(1, int64_t{h->x2} - h->x1);
            const int64_t hh = std::max<int64_t>(1, int64_t{h->y2} - h->y1);
            // Copied out before the trial instance is removed, since h points at that object's
            // header.
            const int32_t x1 = h->x1, y1 = h->y1;
            obj_remove(probe);
            const double s = sym_library_picture_scale(w, hh);
            // Subtracting the scaled corner cancels the symbol's own offset from its insertion
            // point. With x = 50000, x1 = -20000 and s = 0.35, at_x is 22000 and the left edge
            // lands at 15000, which is x - 35000.
            const int32_t at_x = static_cast<int32_t>(x - 35000 - x1 * s);
            const int32_t at_y = static_cast<int32_t>(symbol_y + 25000 - y1 * s);
            const object_id placed = sym_insert_instance(master, at_x, at_y, s, s, 0.0, 0);
            if (placed == kNoMasterId)
                warn("Bad symbol detected (unable to insert), Symbol: " + name, x, text_y);
            else
                KroEditDraw(placed, static_cast<int16_t>(KRO_OBJECT_COLOR));
        }
    }
    // Written after a failure too, so the cell still names the symbol that was skipped.
    label(without_extension(name), x, text_y - 20000);
}

}  // namespace

double sym_library_picture_scale(int64_t width, int64_t height) {
    // The longer side decides: 200000 by 50000 gives 0.35, so the symbol becomes 70000 by 17500.
    // Smaller symbols are enlarged, and the floor of 1 prevents division by zero.
    return 0.7 * 100000.0 / static_cast<double>(std::max<int64_t>(1, std::max(width, height)));
}

std::vector<std::string> sym_library_listing(const char* path, bool* opened) {
    std::vector<std::string> entries;
    *opened = false;
    FILE* f = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (f == nullptr) return entries;
    *opened = true;
    char line[80];
    // The count is tested first, so nothing more is read once the grid is full.
    while (entries.size() < kSymLibraryCells && std::fgets(line, sizeof line, f) != nullptr) {
        const size_t len = std::strlen(line);
        // A longer line is read as its first 79 characters; the rest of it is passed over.
        if (len > 0 && line[len - 1] != '\n' && !std::feof(f)) {
            // An int, so that EOF stays distinct from every character value.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        std::string e(line);
        const size_t cut = e.find_first_of(",\r\n");
        if (cut != std::string::npos) e.resize(cut);
        for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Blank lines are kept as empty entries, because dropping one would shift every later
        // cell.
        entries.push_back(e);
    }
    std::fclose(f);
    return entries;
}

extern "C" void SymLibCreateBitmap(const char* listing) {
    bool opened = false;
    const std::vector<std::string> entries = sym_library_listing(listing, &opened);
    // A null listing also ends here, before the string below is built from it.
    if (!opened) {
        msg_box_printf("%s", "Unable to open listing file.");
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i];
        // Entry 23 falls in row 2, column 3, giving x = 350000, text_y = 330000 and symbol_y =
        // 300000.
        const int r = static_cast<int>(i / 10), c = static_cast<int>(i % 10);
        const int32_t x = 50000 + 100000 * c;
        const int32_t text_y = 530000 - 100000 * r, symbol_y = 500000 - 100000 * r;
        // The cell stays blank but its position is used up.
        if (name.empty() || name == "NONE") continue;
        // Upper-case extensions suffice, as the listing reader has already converted the names.
        if (name.find(".SYM") != std::string::npos || name.find(".S3D") != std::string::npos) {
            place_symbol(name, x, text_y, symbol_y);
        } else {
            const bool macro = name.find(".ZMX") != std::string::npos;
            label("RUN", x, text_y + 40000);
            label(macro ? "MACRO" : "FILE", x, text_y + 20000);
            label(without_extension(name), x, text_y);
        }
    }
    std::string bmp = listing;
    bmp = (bmp.size() > 4 ? bmp.substr(0, bmp.size() - 4) : std::string()) + ".bmp";
    SymLibSaveBitmap(bmp.c_str());
    // Saving draws into an off-screen bitmap and restores the view, so the new grid still has to
    // be drawn in the views.
    redraw_views(0);
}

// Turns the writer's 0 for success into 1. A null or empty path returns 0 before the writer is
// called.
extern "C" int16_t SymLibSaveBitmap(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    return drawing_picture_write(path, kSymLibraryWidth, kSymLibraryHeight, nullptr) == 0 ? 1 : 0;
}
