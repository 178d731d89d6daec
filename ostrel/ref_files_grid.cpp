// The reference files grid: what typed values, buttons, column picks and drags do to the
// working rows and layer states of the reference files dialog.
#include "ref_files_grid.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "lumerk.h"
#include "ostrel_frame.h"
#include "win32.h"

extern "C" int16_t KroGetPaths(char* buffer, int16_t kind, int16_t index);

namespace {

// Kinds that configured_folder hands to KroGetPaths: the first stands in for a missing folder in
// the reference column, the second in the layer file column.
constexpr int16_t kDrawingPath = 0, kLayerPath = 9;

// A path cut into its drive and folder (with the closing separator), its name and its
// extension (with the dot).
struct path_parts {
    // Joined in this order the three parts give back the path that was cut, so check_path can
    // exchange one part and keep the others.
    std::string folder, name, ext;
};

bool is_separator(char c) { return c == '/' || c == '\\'; }

// For example "C:\ref\plan.dwg" becomes "C:\ref\", "plan" and ".dwg". A path without a separator
// or drive gets an empty folder, and an empty path gives three empty parts.
path_parts split(const std::string& path) {
    path_parts p;
    size_t cut = path.find_last_of("/\\");
    // In "C:plan.dwg" the colon closes the folder part, so the result is "C:" and "plan.dwg"
    // rather than a name with a drive in it.
    if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
    const size_t name_at = cut == std::string::npos ? 0 : cut + 1;
    p.folder = path.substr(0, name_at);
    const std::string rest = path.substr(name_at);
    // The dot is looked for in the name alone, so a folder such as "C:\v1.2\" does not lend its
    // ".2\" to a name without an extension.
    const size_t dot = rest.find_last_of('.');
    p.name = dot == std::string::npos ? rest : rest.substr(0, dot);
    p.ext = dot == std::string::npos ? std::string() : rest.substr(dot);
    return p;
}

// A path whose attributes cannot be read is neither a folder nor a file: this test and is_file
// both answer false for it.
bool is_folder(const std::string& path) {
    const DWORD a = GetFileAttributes(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_file(const std::string& path) {
    const DWORD a = GetFileAttributes(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string configured_folder(int16_t kind) {
    // Zeroed first, so the result is an empty string if the call leaves the buffer untouched.
    char buffer[300] = {};
    KroGetPaths(buffer, kind, 0);
    return buffer;
}

std::string number_text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.13g", v);
    return text;
}

// A whole text as a number (blanks around it allowed); false for anything else, so that
// a typo is refused instead of read as 0.
bool read_number(const std::string& text, double* value) {
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    // Blank text is refused here; it does not count as 0.
    if (*s == 0) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    // Nothing converted, or a value outside the range of a double such as 1e999.
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Anything but blanks after the number refuses the whole text, so "12abc" is not taken as 12.
    if (*end != 0) return false;
    *value = v;
    return true;
}

// Why a path is refused that would not fit the caller's field with its zero.
const char* too_long(int name_size) {
    // Static so that the pointer outlives the call. The next call overwrites the text, so it has
    // to be shown before another one is built.
    static char message[96];
    // One less than the field size, because the ending zero needs a byte: a field of 260 takes 259
    // characters.
    std::snprintf(message, sizeof message, "The path is longer than %d characters, please enter a shorter one",
                  name_size - 1);
    return message;
}

const char* kCoordinateRange = "Coordinate value is out of range, please reenteer";
const char* kNoReference = "This row has no reference file: choose its file first";

}  // namespace

// ---- Showing ------------------------------------------------------------------------------

void RefFilesGrid::show_placement(int i) {
    // X, rotation, left and right stand on the entry's first row; Y, scale, top and bottom on its
    // second. check_cell and drag_end pick their fields by the same pairing, so all three have to
    // change together.
    const ref_grid_row& row = (*rows)[i];
    const int r = first_row(i);
    set_value(r, kPos, dlg_length_text(row.x));
    set_value(r + 1, kPos, dlg_length_text(row.y));
    set_value(r, kRotScale, number_text(row.rotation));
    set_value(r + 1, kRotScale, number_text(row.scale));
    set_value(r, kWinA, dlg_length_text(row.left));
    set_value(r + 1, kWinA, dlg_length_text(row.top));
    set_value(r, kWinB, dlg_length_text(row.right));
    set_value(r + 1, kWinB, dlg_length_text(row.bottom));
}

// Shows the stored path as two cells, the name with its extension above and the folder below.
// Callers run it after the path has changed, since the cells hold copies.
void RefFilesGrid::show_paths(int i) {
    const ref_grid_row& row = (*rows)[i];
    const int r = first_row(i);
    const path_parts file = split(row.file), layer_file = split(row.layer_file);
    set_value(r, kFile, file.name + file.ext);
    set_value(r + 1, kFile, file.folder);
    set_value(r, kLyr, layer_file.name + layer_file.ext);
    set_value(r + 1, kLyr, layer_file.folder);
}

void RefFilesGrid::show_layer(int i, int j) {
    // State 0 shows ".." and "..", state 1 "V" and "..", state 2 "V" and "S", so a selectable
    // layer is also a visible one. cell_button reads these captions back to decide what a press
    // does; changing a text here changes the toggling there.
    const int16_t s = state(i, j);
    const int r = first_row(i);
    set_value(r, kFirstLayer + j, s == 0 ? ".." : "V");
    set_value(r + 1, kFirstLayer + j, s == 2 ? "S" : "..");
}

// The "All" pair says what the entry's layers have in common.
void RefFilesGrid::show_all(int i) {
    bool has[3] = {false, false, false};
    // The clamp keeps a state outside 0 to 2, which may come in with the caller's array, from
    // indexing past the three flags.
    for (int j = 0; j < layers; ++j) has[std::clamp<int>(state(i, j), 0, 2)] = true;
    // Both captions stay empty for mixes not listed below: hidden together with selectable layers,
    // or no layers at all. A single blank marks a half that differs between layers, so states 1
    // and 2 give "V" over " ".
    const char *vis = "", *sel = "";
    if (has[0] && !has[1] && !has[2]) vis = "..", sel = "..";
    else if (!has[0] && has[1] && !has[2]) vis = "V", sel = "..";
    else if (has[0] && has[1] && !has[2]) vis = " ", sel = "..";
    else if (!has[0] && !has[1] && has[2]) vis = "V", sel = "S";
    else if (!has[0] && has[1] && has[2]) vis = "V", sel = " ";
    const int r = first_row(i);
    set_value(r, kAll, vis);
    set_value(r + 1, kAll, sel);
}

// Brings the entry's cells in line with the working row and its layer states. The All pair is
// worked out from the states, not from the layer cells.
void RefFilesGrid::show_entry(int i) {
    const int r = first_row(i);
    show_paths(i);
    show_placement(i);
    set_value(r, kAct, (*rows)[i].active ? "1" : "0");
    for (int j = 0; j < layers; ++j) show_layer(i, j);
    show_all(i);
}

// Builds the whole sheet from the working data. The layer count, capacity and the pointers to
// rows, items and states have to be set before, as the dialog procedure does after attaching the
// grid.
void RefFilesGrid::fill() {
    begin_batch();
    // Two header rows, then two rows for each possible entry, not just for those in use, so there
    // are empty rows to add references in. A capacity of 10 with 4 layers gives 22 rows and 13
    // columns.
    set_counts(2 * capacity + 2, layers + kFirstLayer);
    set_headers(2, 1);
    set_header_height(38);  // three lines of header text
    static const int widths[kFirstLayer] = {26, 112, 60, 60, 60, 60, 22, 104, 44};
    for (int c = 0; c < kFirstLayer; ++c) set_col_width(c, widths[c]);
    for (int j = 0; j < layers; ++j) set_col_width(kFirstLayer + j, 30);
    for (int c = 0; c < layers + kFirstLayer; ++c) {
        style(0, c).kind = krgrid::CellKind::Header;
        style(1, c).kind = krgrid::CellKind::Header;
    }
    static const char* top[kFirstLayer] = {"", "Reference", "Positioning", "", "Windowing", "", "A\nc\nt", "Layers", "All"};
    static const char* second[kFirstLayer] = {"#", "File name\nPath", "X Org\nY Org", "Rotate\nScale", "Left\nTop",
                                              "Right\nBottom", "", "File Name\nPath", "Vis\nSel\n(Data)"};
    for (int c = 0; c < kFirstLayer; ++c) {
        style(0, c).value = top[c];
        style(1, c).value = second[c];
    }
    // The Positioning and Windowing titles each cover two columns, and the title of the active
    // column covers both header rows.
    set_span(0, kPos, 1, 2);
    set_span(0, kWinA, 1, 2);
    set_span(0, kAct, 2, 1);
    for (int j = 0; j < layers; ++j) {
        const ref_layer_copy& item = (*items)[j];
        const int c = kFirstLayer + j;
        style(0, c).value = std::to_string(j + 1);
        // The header shows the layer's own state as the caller passed it, with "--" for off; the
        // cells below show the state within each reference. Later edits in the grid do not alter
        // these header texts.
        const char* vis = item.state >= 1 ? "V" : "--";
        const char* sel = item.state == 2 ? "S" : "--";
        style(1, c).value = std::string(vis) + "\n" + sel + "\n" + (item.data ? "D" : " ");
        const std::string tip = "Layer: " + item.name;
        // The tip goes on the header rows as well as on the entry rows of this layer's column.
        for (int r = 0; r < 2 * capacity + 2; ++r) style(r, c).tip = tip;
    }
    static const char* first_tips[kFirstLayer] = {
        "", "Reference file name", "X position of lower left corner", "Rotation of refereence file",
        "Left window definition for partial reference file", "Right window definition for partial reference file",
        "Active layer status", "Layer file name for reference file",
        "Change visibility for all layers of reference file"};
    static const char* second_tips[kFirstLayer] = {
        "", "Path for reference file", "Y position of lower left corner", "Scale factor for reference file",
        "Top window definition for partial reference file", "Bottom window definition for partial reference file", "",
        "Pat to layer file for reference file", "Change selectability for all layers of reference file"};
    // Runs to the capacity, so unused rows get the same cell kinds and tips and can be filled in
    // directly.
    for (int i = 0; i < capacity; ++i) {
        const int r = first_row(i);
        style(r, kNum).value = std::to_string(i + 1);
        set_span(r, kNum, 2, 1);
        for (int c = kFile; c < kFirstLayer; ++c) {
            style(r, c).tip = first_tips[c];
            style(r + 1, c).tip = second_tips[c];
        }
        // Only the upper cell of these pairs has a button; cell_button answers it with a file
        // dialog or with an action for the caller. The lower cell is plain typing.
        for (int c : {kFile, kPos, kWinA, kLyr}) style(r, c).kind = krgrid::CellKind::EditButton;
        for (int c : {kRotScale, kWinB}) style(r, c).kind = krgrid::CellKind::Edit;
        for (int c : {kFile, kPos, kRotScale, kWinA, kWinB, kLyr}) style(r + 1, c).kind = krgrid::CellKind::Edit;
        for (int c : {kPos, kRotScale, kWinA, kWinB}) {
            style(r, c).align = krgrid::Align::Right;
            style(r + 1, c).align = krgrid::Align::Right;
        }
        style(r, kAct).kind = krgrid::CellKind::CheckBox;
        // A line under each reference's second row, across the columns of its own fields.
        style(r, kNum).line_below = true;
        for (int c = kFile; c <= kLyr; ++c) style(r + 1, c).line_below = true;
        // The All column and the layer columns are push buttons on both rows: the upper one
        // switches visibility, the lower one selectability.
        for (int c = kAll; c < kFirstLayer + layers; ++c) {
            for (int k : {r, r + 1}) {
                style(k, c).kind = krgrid::CellKind::PushButton;
                style(k, c).bold = true;
            }
        }
        show_entry(i);
    }
    end_batch();
}

// ---- Marks and the actions handed to the caller -------------------------------------------

void RefFilesGrid::touch(int i) {
    // Bit 0 says the entry changed. A negative mark is an action code for the caller and must stay
    // whole, so it is left alone.
    int16_t& mark = (*rows)[i].mark;
    if (mark >= 0) mark |= 1;
}

// Always answers false, so a check can show its message and reject the text in one return
// statement.
bool RefFilesGrid::refuse(const char* message) {
    KroPutErrorMsg(message);
    set_warning_shown();
    return false;
}

// The dialog returns the rows below the count that hold a file; an action on any other row
// would reach the caller without an entry to act on.
bool RefFilesGrid::returned(int i) const { return i >= 0 && i < count && !(*rows)[i].file.empty(); }

void RefFilesGrid::end_with(int i, int16_t mark, int notification) {
    (*rows)[i].mark = mark;
    // Set, like the mark, before the message goes out: SendMessage returns only after the dialog
    // procedure has copied the count and called EndDialog. Path and row changes must therefore be
    // finished before end_with is called.
    action_entry = i;
    SendMessage(GetParent(window()), WM_COMMAND, MAKEWPARAM(kRefGridId, notification),
                static_cast<LPARAM>(window().v));
}

// ---- Typed values -------------------------------------------------------------------------

// The reference file (column 1) or the layer file (column 7): a name typed on the first
// row, a folder on the second.
bool RefFilesGrid::check_path(int r, int col, std::string text) {
    // A refusal below returns before the path is assigned, so the stored path stays as it was.
    const int i = entry_of(r);
    const bool first = r % 2 == 0;
    ref_grid_row& row = (*rows)[i];
    std::string& path = col == kFile ? row.file : row.layer_file;
    // Clearing the name drops the whole path, folder included. The count stays; a row without a
    // reference file is left out when the dialog writes its rows back. Clearing a layer file needs
    // no reference and does not end the dialog.
    if (first && text.empty()) {
        path.clear();
        set_value(r, col, "");
        set_value(r + 1, col, "");
        return true;
    }
    if (col == kLyr && !returned(i)) return refuse(kNoReference);
    // An emptied folder cell means the configured folder for that column, which then goes through
    // the same checks as a typed one.
    if (!first && text.empty()) text = configured_folder(col == kFile ? kDrawingPath : kLayerPath);
    const path_parts now = split(path);
    std::string wanted;
    if (!first) {
        // An empty text fails here too, so text.back() below has a character to look at.
        if (!is_folder(text)) return refuse("Entered path does not exist please reenteer");
        // The folder cell shows its closing separator; one typed without it means the same.
        if (!is_separator(text.back()) && text.back() != ':') text += '\\';
        // The name already stored is kept and must exist in the new folder. With no name stored
        // the result is just a folder, which is_file refuses, so the name has to be entered first.
        wanted = text + now.name + now.ext;
        if (!is_file(wanted)) return refuse("Entered path with filename does not exist please reenteer one of them");
    } else {
        // A name typed without a dot keeps the old extension: with "C:\ref\plan.dwg" stored,
        // "site" gives "C:\ref\site.dwg", while "site.dxf" is taken as typed.
        wanted = now.folder + text + (text.find('.') == std::string::npos ? now.ext : std::string());
        if (!is_file(wanted)) return refuse("Entered file does not exist please reenteer");
    }
    // Equality is refused as well, since the caller's field also holds the ending zero.
    if (static_cast<int>(wanted.size()) >= name_size) return refuse(too_long(name_size));
    path = wanted;
    const path_parts parts = split(path);
    // Both cells of the pair are rewritten from the stored path, whichever was typed in: an entry
    // in row 5 refreshes rows 4 and 5.
    set_value(r - (first ? 0 : 1), col, parts.name + parts.ext);
    set_value(r + (first ? 1 : 0), col, parts.folder);
    if (col == kFile) {
        // Filling the row right after the last entry takes it into the count, which makes
        // returned() accept it and column_pick reach it.
        if (i == count) ++count;
        return true;
    }
    // An accepted layer file ends the dialog, because reading the file is the caller's part. This
    // comes last, after path and cells are up to date.
    end_with(i, -903, kRefNotifyLayerFile);
    return true;
}

bool RefFilesGrid::check_cell(int r, int col, const std::string& text) {
    // Header rows, the number column and the layer columns take no typed text.
    if (r < 2 || col < kFile || col > kAll) return false;
    const int i = entry_of(r);
    const bool first = r % 2 == 0;
    ref_grid_row& row = (*rows)[i];
    touch(i);
    switch (col) {
        case kFile:
        case kLyr: return check_path(r, col, text);
        case kPos: {
            // A text starting with C in the X cell copies position, rotation, scale and window
            // from the entry above. Files, active status and layer states are not copied. The
            // first entry has none above it, so there the text is read as a length.
            if (first && i >= 1 && !text.empty() && (text[0] == 'C' || text[0] == 'c')) {
                const ref_grid_row& above = (*rows)[i - 1];
                row.x = above.x, row.y = above.y, row.rotation = above.rotation, row.scale = above.scale;
                row.left = above.left, row.right = above.right, row.top = above.top, row.bottom = above.bottom;
                show_placement(i);
                return true;
            }
            int32_t v = 0;
            if (!dlg_read_length(text, &v)) return refuse(kCoordinateRange);
            (first ? row.x : row.y) = v;
            // Shows the stored value in the grid's own format instead of the text as typed.
            set_value(r, col, dlg_length_text(v));
            return true;
        }
        case kRotScale: {
            double v = 0;
            const bool number = read_number(text, &v);
            if (first) {
                // Written as a negated range so that a NaN, which strtod accepts, is refused too.
                // 0 is allowed and 360 is not.
                if (!number || !(v >= 0 && v < 360)) return refuse("Angle must be between 0 and 360 degrees, please reenteer");
                row.rotation = v;
            } else {
                if (!number || !(v > 0)) return refuse("Scale value must be greater than 0, please reenteer");
                row.scale = v;
            }
            return true;
        }
        case kWinA:
        case kWinB: {
            int32_t v = 0;
            if (!dlg_read_length(text, &v)) return refuse(kCoordinateRange);
            if (col == kWinA) (first ? row.left : row.top) = v;
            else (first ? row.right : row.bottom) = v;
            set_value(r, col, dlg_length_text(v));
            return true;
        }
        default: return false;
    }
}

// ---- Buttons ------------------------------------------------------------------------------

void RefFilesGrid::cell_click(int r, int col) {
    if (r < 2 || col != kAct || r % 2 != 0) return;
    // The kit has turned the box over already.
    const int i = entry_of(r);
    (*rows)[i].active = value(r, kAct) == "1" ? 1 : 0;
    touch(i);
}

void RefFilesGrid::cell_button(int r, int col) {
    if (r < 2) return;
    const int i = entry_of(r);
    const bool first = r % 2 == 0;
    // Layer columns lie to the right of All and are marked in the default branch, after their
    // column number has been checked.
    if (col <= kAll) touch(i);
    switch (col) {
        case kFile:
            // choose_ref_file only stores the path; the count and the two cells are brought up to
            // date here.
            if (choose_ref_file(i, kFile)) {
                if (i == count) ++count;
                show_paths(i);
            }
            return;
        case kPos:
        case kWinA:
            // The caller needs an entry to place or window, so a row that would not be returned
            // gets a message and the dialog stays open.
            if (!returned(i)) {
                KroPutErrorMsg(kNoReference);
                return;
            }
            if (col == kPos) end_with(i, -901, kRefNotifyOrigin);
            else end_with(i, -902, kRefNotifyWindow);
            return;
        case kLyr:
            if (!returned(i)) {
                KroPutErrorMsg(kNoReference);
                return;
            }
            if (choose_ref_file(i, kLyr)) {
                show_paths(i);
                end_with(i, -903, kRefNotifyLayerFile);
            }
            return;
        case kAll: {
            // Read once before the loop, so each layer is switched by the caption the user pressed
            // and not by states changed on the way.
            const std::string caption = value(r, col);
            for (int j = 0; j < layers; ++j) {
                int16_t& s = state(i, j);
                // "V" hides every layer. Any other caption shows the hidden ones and leaves the
                // rest alone, so states 0, 1, 2 become 1, 1, 2 and selectable layers stay
                // selectable.
                if (first) s = caption == "V" ? 0 : (s == 0 ? 1 : s);
                else s = caption == "S" ? (s == 2 ? 1 : s) : 2;
            }
            begin_batch();
            for (int j = 0; j < layers; ++j) show_layer(i, j);
            show_all(i);
            end_batch();
            return;
        }
        default:
            if (col < kFirstLayer || col >= kFirstLayer + layers) return;
            const int j = col - kFirstLayer;
            const std::string caption = value(r, col);
            // Hiding a selectable layer forgets that it was selectable: shown again, it comes back
            // as state 1. Pressing the lower button on a hidden layer goes straight to 2.
            if (first) state(i, j) = caption == "V" ? 0 : 1;
            else state(i, j) = caption == "S" ? 1 : 2;
            touch(i);
            show_layer(i, j);
            show_all(i);
            return;
    }
}

// Stores the chosen path and answers true, or leaves the path as it was and answers false on
// cancel, failure or a path that is too long. Showing it and ending the dialog are left to
// cell_button.
bool RefFilesGrid::choose_ref_file(int i, int col) {
    ref_grid_row& row = (*rows)[i];
    std::string& path = col == kFile ? row.file : row.layer_file;
    const path_parts now = split(path);
    std::vector<int> types;
    if (col == kFile) {
        // The current file's type first, then round the cycle drawing, DWG, DXF.
        std::string ext = now.ext;
        for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const int start = ext == ".dwg" ? 1 : ext == ".dxf" ? 2 : 0;
        // A current ".dxf" starts at 2 and gives the order 2, 0, 1.
        for (int k = 0; k < 3; ++k) types.push_back((start + k) % 3);
    } else {
        types.push_back(6);
    }
    std::string filter;
    // Windows expects pairs of description and pattern, each ended by a zero. The zeros are pushed
    // one by one because appending a C string stops before its own.
    for (int t : types) {
        filter += std::string(get_string(1700 + t)).substr(0, 40);
        filter.push_back('\0');
        filter += std::string(get_string(1800 + t)).substr(0, 10);
        filter.push_back('\0');
    }
    // The extra zero ends the list of pairs.
    filter.push_back('\0');
    const std::string first_pattern = std::string(get_string(1800 + types[0])).substr(0, 10);
    // Drops the first two characters of the pattern, so "*.dwg" gives "dwg"; the default extension
    // is passed without its dot.
    const std::string default_ext = first_pattern.size() > 2 ? first_pattern.substr(2) : std::string();
    char file[260] = {};
    std::string folder;
    // An entry in use opens on its current name and folder. A row beyond the count, or one without
    // a path, starts with an empty name in the configured folder.
    if (i < count && !path.empty()) {
        std::snprintf(file, sizeof file, "%s", (now.name + now.ext).c_str());
        folder = now.folder;
    }
    if (folder.empty()) folder = configured_folder(col == kFile ? kDrawingPath : kLayerPath);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = col == kFile ? "Reference Drawing" : "Layer File";
    ofn.lpstrDefExt = default_ext.c_str();
    // The program's current folder stays: relative paths elsewhere keep their meaning.
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileName(&ofn)) return false;
    // The buffer holds 260 bytes, but the caller's field may be smaller, so the length is checked
    // again before storing.
    if (static_cast<int>(std::strlen(file)) >= name_size) {
        KroPutErrorMsg(too_long(name_size));
        return false;
    }
    path = file;
    return true;
}

// ---- Whole columns and drags --------------------------------------------------------------

bool RefFilesGrid::column_pick(int col) {
    // Only entries within the count are changed; with none there is no first entry to take the
    // next state from.
    if (col >= kFirstLayer && col < kFirstLayer + layers && count > 0) {
        const int j = col - kFirstLayer;
        // The first entry sets the step, 0 to 1 to 2 and back to 0, and the others follow it:
        // states 1, 0, 2 in the column all become 2.
        const int16_t next = static_cast<int16_t>((state(0, j) + 1) % 3);
        begin_batch();
        for (int i = 0; i < count; ++i) {
            state(i, j) = next;
            touch(i);
            show_layer(i, j);
            show_all(i);
        }
        end_batch();
    } else if (col == kAct && count > 0) {
        // The opposite of the first entry's box goes to all entries, so a mixed column becomes
        // uniform.
        const int16_t active = (*rows)[0].active ? 0 : 1;
        begin_batch();
        for (int i = 0; i < count; ++i) {
            ref_grid_row& row = (*rows)[i];
            // Every entry whose box turns over is reported changed, not only the first.
            if (row.active != active) touch(i);
            row.active = active;
            set_value(first_row(i), kAct, active ? "1" : "0");
        }
        end_batch();
    }
    return true;
}

// Fills the dragged cells with the value of the cell where the drag began. It works within one
// column and only in the position, rotation and window columns; anything else gets a message and
// changes nothing.
bool RefFilesGrid::drag_end(int r0, int c0, int r1, int c1) {
    if (c0 != c1) {
        KroPutErrorMsg("Multiple column selection is not allowed");
        return false;
    }
    if (c0 < kPos || c0 > kWinB) {
        KroPutErrorMsg("Multiple selection is not allowed in this column");
        return false;
    }
    const int anchor = entry_of(r0);
    const ref_grid_row from = (*rows)[anchor];
    const bool first = r0 % 2 == 0;
    // Formatted once from the stored value of the starting entry and then shown in every filled
    // cell.
    std::string text;
    switch (c0) {
        case kPos: text = dlg_length_text(first ? from.x : from.y); break;
        case kRotScale: text = number_text(first ? from.rotation : from.scale); break;
        case kWinA: text = dlg_length_text(first ? from.left : from.top); break;
        default: text = dlg_length_text(first ? from.right : from.bottom); break;
    }
    begin_batch();
    // Works for drags up or down, and the lower limit of 2 keeps an upward drag out of the header
    // rows.
    for (int r = std::max(2, std::min(r0, r1)); r <= std::max(r0, r1); ++r) {
        // Only rows of the same half are filled, so an X is not written over a Y. A drag from row
        // 4 to row 9 fills rows 6 and 8.
        if (r % 2 != r0 % 2 || r == r0) continue;
        const int i = entry_of(r);
        ref_grid_row& row = (*rows)[i];
        switch (c0) {
            case kPos: (first ? row.x : row.y) = first ? from.x : from.y; break;
            case kRotScale: (first ? row.rotation : row.scale) = first ? from.rotation : from.scale; break;
            case kWinA: (first ? row.left : row.top) = first ? from.left : from.top; break;
            default: (first ? row.right : row.bottom) = first ? from.right : from.bottom; break;
        }
        set_value(r, c0, text);
        // A filled row is a changed row.
        touch(i);
    }
    end_batch();
    return true;
}
