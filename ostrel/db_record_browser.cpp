// The database record browser: the records of the selected keyed objects, grouped by the
// attribute database each record belongs to, one group a page. Browsing writes nothing:
// position fields show the object's present position without storing it.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../brim/store/object_header.h"
#include "../outside/grid/grid.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "ostrel_frame.h"
#include "pellor/pellor.h"

// Shows the database records behind the selected objects, one attribute database to a page.
// CDlgViewDbAttributes opens a fresh modal dialog for each page and loops while the result asks
// for the next or previous one. The first dialog runs collect, which looks up each keyed object's
// database and builds the groups; fill then reads the shown group's records into the grid, one
// object a row. g_state carries the groups, the page number and the marked object from one dialog
// to the next, and is reset when a browser call starts and ends.
extern "C" int16_t KroObjHeader(int32_t id, object_header* header);
extern "C" int32_t KroOslCount(void* list);
extern "C" int16_t KroOslItem(void* list, int32_t n, KRO_OSL_OBJECT* item);
extern "C" int16_t KroDbGetKey(int32_t id, char* key);
extern "C" int16_t KroEditDraw(int32_t id, int16_t mode);

namespace {

constexpr int kGridId = 1002, kNextId = 1003, kPreviousId = 1004, kHeadingId = 1005;
// Dialog results that ask for another page; OK ends with 1 and Cancel with 2, which leave the
// loop.
constexpr int kNext = 906, kPrevious = 907;
constexpr size_t kMaxGroups = 20;

struct group {
    std::string name;
    // In selection order. Never empty once the group exists, so ids[0] can serve as the sample
    // record.
    std::vector<int32_t> ids;
    // Field count of the first object's record, which fixes the number of columns for the whole
    // page.
    int16_t fields = 0;
};

// The groups of one browser call, kept while the user pages.
struct browse_state {
    std::vector<group> groups;
    // Set even when collecting fails, so one browser call tries it only once.
    bool collected = false;
    int shown = 0;
    // The object last clicked, 0 for none. It survives paging, so a click on another page can
    // still redraw it.
    int32_t marked = 0;
};
browse_state g_state;

bool position_class(int16_t flag) { return flag == KRO_DB_XPOS || flag == KRO_DB_YPOS || flag == KRO_DB_ZPOS; }

// Groups the keyed objects of the selection; false when nothing can be shown.
bool collect(int32_t handle) {
    char work[8] = {};
    std::vector<group> groups;
    bool failed = false, begun = false;
    const int32_t n = KroOslCount(nullptr);
    for (int32_t p = 0; p < n && !failed; ++p) {
        KRO_OSL_OBJECT item{};
        // Unreadable entries and objects without a database key are passed over; only trouble with
        // a keyed object fails the whole collection.
        if (KroOslItem(nullptr, p, &item) != KRO_OK) continue;
        const int32_t id = item.sid;
        object_header h{};
        if (KroObjHeader(id, &h) != KRO_OK || !(h.app_flags & APP_DB_KEY)) continue;
        char key[256] = {};
        KroDbGetKey(id, key);
        // The key lookup starts at the first keyed object, so a selection without any never starts
        // one.
        if (!begun) {
            if (PellorKeyLookup(work, handle) != KRO_OK) {
                failed = true;
                break;
            }
            begun = true;
        }
        char name[64] = {};
        int32_t owner = 0;
        // The key must lead back to this very object. If object 58 carries a key that the lookup
        // assigns to object 57, the row would show another object's record, so the browser shows
        // nothing instead.
        if (PellorLookupKey(work, handle, key, name, &owner) != KRO_OK || owner != id) {
            failed = true;
            break;
        }
        // Names differing only in case are one database; the spelling met first becomes the page's
        // name.
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const group& g) { return strcasecmp(g.name.c_str(), name) == 0; });
        if (found == groups.end()) {
            // Objects of a twenty-first database are left out, while later objects of the groups
            // already known are still added.
            if (groups.size() >= kMaxGroups) continue;
            groups.push_back(group{name, {}, 0});
            // push_back may move the elements, so the iterator is taken anew.
            found = groups.end() - 1;
        }
        found->ids.push_back(id);
    }
    PellorKeyLookup(nullptr, handle);
    if (failed || groups.empty()) return false;
    for (group& g : groups) {
        char key[256] = {};
        KroDbGetKey(g.ids[0], key);
        const bool ok = PellorSelectAttributeDb(work, handle, g.name.c_str()) == KRO_OK &&
                        PellorMakeRecordCurrent(work, handle, key, g.name.c_str(), &g.fields) == KRO_OK;
        // Runs before the result is tested, so the database is deselected on failure too.
        PellorSelectAttributeDb(nullptr, handle, nullptr);
        if (!ok) return false;
    }
    // Reached only when every group gave its field count, so g_state never holds a partial
    // collection.
    g_state.groups = std::move(groups);
    return true;
}

class view_grid : public krgrid::GridWnd {
public:
    std::vector<int32_t> row_ids;

protected:
    void cell_click(int row, int) override {
        // Row 0 is the heading. With three objects, rows 1 to 3 map to row_ids[0] to row_ids[2].
        if (row < 1 || row > static_cast<int>(row_ids.size())) return;
        const int32_t id = row_ids[static_cast<size_t>(row - 1)];
        if (id == g_state.marked) return;
        // The old mark is redrawn with its own mode before the new object gets its mark, so one
        // object at a time is marked.
        if (g_state.marked != 0) KroEditDraw(g_state.marked, -2);
        g_state.marked = id;
        KroEditDraw(id, -4);
    }
};

struct browser {
    int32_t handle = 0;
    std::string database;
    view_grid grid;
};

std::string cell_text(const KRO_DB_FLD& f, const object_header* h) {
    std::string data(f.data, strnlen(f.data, sizeof f.data));
    if (!position_class(f.flag)) return data;
    // The stored number is only the fallback for an object whose header could not be read;
    // otherwise the header's coordinate replaces it.
    int32_t v = static_cast<int32_t>(std::atol(data.c_str()));
    if (h != nullptr) v = f.flag == KRO_DB_XPOS ? h->pos_x : f.flag == KRO_DB_YPOS ? h->pos_y : h->pos_z;
    return dlg_length_text(v);
}

void fill(browser* b) {
    const group& g = g_state.groups[static_cast<size_t>(g_state.shown)];
    view_grid& grid = b->grid;
    grid.begin_batch();
    grid.set_counts(static_cast<int>(g.ids.size()) + 1, g.fields + 1);
    grid.set_headers(1, 1);
    // Must keep the order of the rows below, since cell_click finds the object by row number.
    grid.row_ids = g.ids;
    char work[8] = {};
    PellorSelectAttributeDb(work, b->handle, g.name.c_str());
    for (size_t r = 0; r < g.ids.size(); ++r) {
        const int32_t id = g.ids[r];
        char key[256] = {};
        KroDbGetKey(id, key);
        int16_t count = 0;
        // A record that cannot be made current leaves its row blank but in place, so later rows
        // still match row_ids.
        if (PellorMakeRecordCurrent(work, b->handle, key, g.name.c_str(), &count) != KRO_OK) continue;
        object_header h{};
        const bool have = KroObjHeader(id, &h) == KRO_OK;
        const int row = static_cast<int>(r) + 1;
        grid.style(row, 0).value = std::to_string(row);
        // Both limits matter: a record with 12 fields on a page of 10 columns shows 10, and one
        // with 8 leaves the last two cells empty.
        for (int16_t i = 1; i <= count && i <= g.fields; ++i) {
            KRO_DB_FLD f{};
            if (KroDbGetField(b->handle, 0, i, &f) != KRO_OK) continue;
            // Headings, tips and widths come from the first object's record alone.
            if (r == 0) {
                const std::string name(f.name, strnlen(f.name, sizeof f.name));
                grid.style(0, i).value = name;
                grid.style(0, i).bold = true;
                grid.style(0, i).kind = krgrid::CellKind::Header;
                for (int rr = 0; rr <= static_cast<int>(g.ids.size()); ++rr) grid.style(rr, i).tip = name;
                // Eight units a character with a floor of four characters: maxlen 12 gives 96,
                // maxlen 2 gives 32.
                grid.set_col_width(i, position_class(f.flag) ? 80 : std::max<int>(f.maxlen, 4) * 8);
            }
            grid.style(row, i).value = cell_text(f, have ? &h : nullptr);
            grid.style(row, i).kind = krgrid::CellKind::Static;
        }
    }
    PellorSelectAttributeDb(nullptr, b->handle, nullptr);
    grid.end_batch();
}

INT_PTR CALLBACK browse_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* b = reinterpret_cast<browser*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            b = reinterpret_cast<browser*>(lparam);
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            if (!g_state.collected) {
                g_state.collected = true;
                if (!collect(b->handle)) g_state.groups.clear();
            }
            const bool shown = !g_state.groups.empty();
            std::string heading = "Database: " + b->database;
            if (shown) heading += ":" + g_state.groups[static_cast<size_t>(g_state.shown)].name;
            SetDlgItemText(dialog, kHeadingId, heading.c_str());
            const int count = static_cast<int>(g_state.groups.size());
            // Without groups the grid stays empty and there is nothing to page to.
            if (b->grid.attach(GetDlgItem(dialog, kGridId)) && shown) fill(b);
            // With three groups, page 0 enables Next only, page 1 both and page 2 Previous only.
            EnableWindow(GetDlgItem(dialog, kNextId), count >= 2 && g_state.shown < count - 1);
            EnableWindow(GetDlgItem(dialog, kPreviousId), count >= 2 && g_state.shown > 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (b == nullptr || HIWORD(wparam) != BN_CLICKED) return FALSE;
            switch (LOWORD(wparam)) {
                case IDOK: EndDialog(dialog, 1); return TRUE;
                case IDCANCEL: EndDialog(dialog, 2); return TRUE;
                case kNextId: EndDialog(dialog, kNext); return TRUE;
                case kPreviousId: EndDialog(dialog, kPrevious); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

extern "C" int32_t CDlgViewDbAttributes(int32_t handle, const char* database, HWND parent) {
    if (parent && !IsWindow(parent)) return DLG_FAILED;
    // Drops anything from an earlier call, so the selection is collected afresh.
    g_state = browse_state{};
    int32_t low = 0;
    for (;;) {
        // Built anew for each page, because its grid is attached to a window that goes away with
        // the dialog.
        browser b;
        b.handle = handle;
        b.database = database != nullptr ? database : "";
        const INT_PTR result =
            DialogBoxParam(ostrel_instance(), MAKEINTRESOURCE(104), parent, browse_proc, reinterpret_cast<LPARAM>(&b));
        low = static_cast<int32_t>(result & 0xFFFF);
        const int count = static_cast<int>(g_state.groups.size());
        // Paging stays inside the groups collected.
        if (low == kNext && g_state.shown < count - 1) {
            ++g_state.shown;
            continue;
        }
        if (low == kPrevious && g_state.shown > 0) {
            --g_state.shown;
            continue;
        }
        // A page request past either end opens the same page again instead of leaving the browser.
        if (low == kNext || low == kPrevious) continue;
        break;
    }
    g_state = browse_state{};
    return low;
}
