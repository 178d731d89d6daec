// Divide (see the header). The divided objects stay as they are; the marks (two-point line
// sets across the object) and nodes are new objects with the current pen.
#include "draw/divide_command.h"

#include <cmath>
#include <vector>

#include "api/api_builders.h"
#include "api/api_create.h"
#include "api/api_settings.h"
#include "draw/segment_objects.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "geometry/data_records.h"
#include "geometry/geo2d.h"
#include "core/number_entry.h"
#include "store/osl.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/store.h"
#include "store/undo.h"

namespace {

// Creates marks or nodes at the points that split the selected objects into equal parts.
// cmd_divide shows the dialog, whose OK stores count, mode and mark length in the drawing's
// settings; divide_object then reads them back from there, so they must be stored before it runs.
// By kind it passes the geometry to a routine for straight segments, for circles and arcs, or for
// ellipses, and these build through make_mark or make_node and stop at the first creation that
// fails.
constexpr int32_t kDefaultMarkLength = 12288;
constexpr int16_t kDefaultCount = 4;

// The division settings lie in the settings record's spare bytes at 2468: the count
// (int16), the mode (int16) and the mark length (int32), little-endian.
uint8_t* division_bytes() { return cur_settings->r2468; }

int32_t mark_length() {
    const int32_t v = get_le32(division_bytes() + 4);
    return v > 0 ? v : kDefaultMarkLength;
}

int16_t division_mode() { return get_le16(division_bytes() + 2) == 1 ? 1 : 0; }

int16_t division_count() {
    // An unset count of 0 is replaced in the settings by 4, while another value outside 1 to 500
    // is only read as 4 and stays stored: 600 yields 4 and remains 600.
    int16_t n = get_le16(division_bytes());
    if (n == 0) {
        n = kDefaultCount;
        put_le16(division_bytes(), n);
    }
    return n >= 1 && n <= 500 ? n : kDefaultCount;
}

bool make_mark(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const KRO_DD_POINT a{x1, y1}, b{x2, y2};
    if (KroObjStartline(&a, KroGetActLayer(), KroGetStyle(), KroGetWeight(), KroGetCurColor()) != KRO_OK) return false;
    if (KroObjAddtoline(&b, kPenDraw) == KRO_ERROR) return false;  // the builder is free again
    const int32_t id = KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE),
                                     static_cast<int16_t>(KRO_OBJECT_COLOR));
    return id != KRO_ERROR && id > 0;
}

bool make_node(int32_t x, int32_t y) {
    KRO_NODE_DEFN d{};
    d.position = {x, y};
    d.layer = KroGetActLayer();
    d.color = KroGetCurColor();
    const int32_t id = KroObjCreate(static_cast<int16_t>(KRO_2D_NODE), &d, static_cast<int16_t>(KRO_TRUE));
    return id != KRO_ERROR && id > 0;
}

int32_t trunc32(double v) { return static_cast<int32_t>(std::trunc(v)); }

bool divide_segment(seg_point p, seg_point q, int16_t n, int16_t mode, int32_t length) {
    // Stepping starts at the end with the smaller x, whichever way the segment was drawn; a
    // vertical one keeps its order.
    if (q.x < p.x) std::swap(p, q);
    const double a = seg_angle_deg(p.x, p.y, q.x, q.y);
    int32_t d = 0;
    geo_distance_int(p.x, p.y, q.x, q.y, &d);
    // For (0,0) to (100,0) with n = 4 and length 12, s is 25, the half mark is (0,6), and marks
    // cross at x = 0, 25, 50, 75 and 100, which is n + 1 of them.
    const double s = static_cast<double>(d) / n;
    const double dx = s * cos_deg(a), dy = s * sin_deg(a);
    const int32_t hx = trunc32(length * 0.5 * cos_deg(a + 90)), hy = trunc32(length * 0.5 * sin_deg(a + 90));
    int32_t x = p.x, y = p.y;
    for (int i = 0; i <= n; ++i) {
        const bool ok = mode == 1 ? make_node(x, y) : make_mark(x + hx, y + hy, x - hx, y - hy);
        if (!ok) return false;
        x = trunc32(x + dx);
        y = trunc32(y + dy);
    }
    return true;
}

// Points along the directions t (degrees) from the centre at radius r, rounded or
// truncated (a cut puts a point computed a hair short a whole unit off); marks run from
// r - L/2 to r + L/2.
bool divide_round(int32_t cx, int32_t cy, int32_t r, const std::vector<double>& angles, bool rounded, int16_t mode,
                  int32_t length) {
    auto at = [&](double radius, double t, int32_t* x, int32_t* y) {
        const double ox = radius * cos_deg(t), oy = radius * sin_deg(t);
        *x = cx + (rounded ? geo_round(ox) : trunc32(ox));
        *y = cy + (rounded ? geo_round(oy) : trunc32(oy));
    };
    for (double t : angles) {
        bool ok;
        if (mode == 1) {
            int32_t x, y;
            at(r, t, &x, &y);
            ok = make_node(x, y);
        } else {
            int32_t x1, y1, x2, y2;
            at(r - 0.5 * length, t, &x1, &y1);
            at(r + 0.5 * length, t, &x2, &y2);
            ok = make_mark(x1, y1, x2, y2);
        }
        if (!ok) return false;
    }
    return true;
}

double sweep(double from, double to) {
    double w = to - from;
    // An end angle at or before the start gets a full turn added: 350 to 10 gives 20, and equal
    // angles give 360, a whole turn.
    if (w <= 0) w += 360.0;
    return w;
}

bool divide_ellipse(const object_header* h, int16_t n, int16_t mode, int32_t length) {
    const ellipse_data e = ellipse_data_read(obj_data(h));
    const int32_t cx = h->pos_x, cy = h->pos_y;
    const double rot = seg_angle_deg(cx, cy, e.axis1[0], e.axis1[1]);
    int32_t a = 0, b = 0;
    geo_distance_int(cx, cy, e.axis1[0], e.axis1[1], &a);
    geo_distance_int(cx, cy, e.axis2[0], e.axis2[1], &b);
    const double start = seg_angle_deg(cx, cy, e.start[0], e.start[1]);
    const double w = sweep(start, seg_angle_deg(cx, cy, e.end[0], e.end[1]));
    const int32_t half = trunc32(0.5 * length);
    // Places a point in the ellipse's own axes from the angle p and the half-axes sa and sb, then
    // turns it by rot and moves it to the centre.
    auto point = [&](double p, double sa, double sb, int32_t* x, int32_t* y) {
        *x = trunc32(cx + sa * cos_deg(p) * cos_deg(rot) - sb * sin_deg(p) * sin_deg(rot));
        *y = trunc32(cy + sa * cos_deg(p) * sin_deg(rot) + sb * sin_deg(p) * cos_deg(rot));
    };
    const double p0 = start - rot;
    for (int i = 0; i <= n; ++i) {
        const double p = p0 + w * i / n;
        bool ok;
        if (mode == 1) {
            int32_t x, y;
            point(p, a, b, &x, &y);
            ok = make_node(x, y);
        } else {
            int32_t x1, y1, x2, y2;
            // Both half-axes are lengthened and shortened by half the mark: with a = 100 and
            // length 20, the mark at p = 0 runs from 110 to 90 out from the centre.
            point(p, a + half, b + half, &x1, &y1);
            point(p, a - half, b - half, &x2, &y2);
            ok = make_mark(x1, y1, x2, y2);
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

void divide_settings_set(int16_t count, int16_t mode, int32_t length) {
    put_le16(division_bytes(), count);
    put_le16(division_bytes() + 2, mode);
    put_le32(division_bytes() + 4, length);
}

// Gives the raw stored value, so an unset count shows as 0 here, unlike division_count, which
// writes 4 first.
int16_t divide_stored_count() { return get_le16(division_bytes()); }

int32_t divide_object(int32_t id) {
    object_header* h = nullptr;
    if (cur_settings == nullptr || obj_get(id, &h) != 0 || h == nullptr) return KRO_ERROR;
    const int16_t n = division_count();
    const int16_t mode = division_mode();
    const int32_t length = mark_length();
    bool ok = true;
    if (h->type == KIND_ELLIPSE && h->bytecn - kObjHeaderBytes >= static_cast<int>(sizeof(ellipse_data))) {
        ok = divide_ellipse(h, n, mode, length);
        return ok ? KRO_OK : KRO_ERROR;
    }
    seg_object o;
    if (!seg_object_read(id, &o)) return KRO_ERROR;
    if (o.kind == KIND_LINESET) {
        // Each drawn segment is divided on its own, and a move between parts of the set is passed
        // over; two joined segments with n = 4 make 10 marks, not 9.
        for (size_t k = 0; ok && k + 1 < o.verts.size(); ++k)
            if (o.verts[k + 1].pen == kPenDraw) ok = divide_segment(o.verts[k].p, o.verts[k + 1].p, n, mode, length);
    } else if (o.kind == KIND_CIRCLE) {
        std::vector<double> angles;
        // A circle needs only n angles because the last division would fall on the first: n = 4
        // gives 0, 90, 180 and 270. An arc takes n + 1 so that both its ends are marked.
        for (int i = 0; i < n; ++i) angles.push_back(360.0 * i / n);
        ok = divide_round(o.centre.x, o.centre.y, o.radius, angles, true, mode, length);
    } else if (o.kind == KIND_ARC) {
        const double t0 = seg_angle_deg(o.centre.x, o.centre.y, o.start.x, o.start.y);
        const double w = sweep(t0, seg_angle_deg(o.centre.x, o.centre.y, o.end.x, o.end.y));
        std::vector<double> angles;
        for (int i = 0; i <= n; ++i) angles.push_back(t0 + w * i / n);
        ok = divide_round(o.centre.x, o.centre.y, o.radius, angles, true, mode, length);
    } else {
        return KRO_ERROR;
    }
    return ok ? KRO_OK : KRO_ERROR;
}

int32_t cmd_divide(int16_t) {
    if (cur_krd == nullptr || cur_krd->selection == nullptr) return 0;
    if (DialogBox(app->host_instance, "DIVIDE", app->frame_window, divide_dlg_proc) != IDOK) return 0;
    // The ids are copied out before anything is created, so the loop that creates objects does not
    // walk the live selection. The list can have free slots, so all of its capacity is scanned.
    std::vector<int32_t> ids;
    const osl* list = cur_krd->selection;
    for (int32_t i = 0; i < list->capacity; ++i)
        if (list->entries[i].id != kOslFree) ids.push_back(list->entries[i].id);
    // One undo group covers the whole selection, and an object that cannot be divided does not
    // stop the others.
    undo_begin_group();
    for (int32_t id : ids) divide_object(id);
    undo_end_group();
    return 0;
}

// ---- "DIVIDE" ---------------------------------------------------------------------------

namespace {
// The radio choice while the dialog is open; it reaches the settings only on OK, so Cancel leaves
// the stored mode alone.
int16_t pending_mode = 0;
}  // namespace

extern "C" INT_PTR CALLBACK divide_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            pending_mode = division_mode();
            CheckRadioButton(dialog, 402, 403, pending_mode == 1 ? 403 : 402);
            const int16_t stored = get_le16(division_bytes());
            dlg_set_long(dialog, 400, stored == 0 ? kDefaultCount : stored);
            SendMessage(GetDlgItem(dialog, 400), EM_LIMITTEXT, 8, 0);
            char text[80];
            format_length(mark_length(), text);
            SetDlgItemText(dialog, 401, text);
            SendMessage(GetDlgItem(dialog, 401), EM_LIMITTEXT, 16, 0);
            SetFocus(GetDlgItem(dialog, 400));
            SendMessage(GetDlgItem(dialog, 400), EM_SETSEL, 0, -1);
            center_dialog(dialog);
            // FALSE tells Windows to keep the focus that was set above on the count field.
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case 402: pending_mode = 0; return TRUE;
                case 403: pending_mode = 1; return TRUE;
                case IDOK: {
                    SetFocus(GetDlgItem(dialog, IDOK));
                    int32_t length = mark_length();
                    // The drawing's max_x is the longest mark accepted; without a drawing, or with
                    // a max_x of 1 or less, the int32 maximum is the limit.
                    const int32_t high = cur_krd != nullptr && cur_krd->max_x > 1 ? cur_krd->max_x : 2147483647;
                    // The length field is checked only for marks; a refused entry returns without
                    // EndDialog, so the dialog stays open for another try.
                    if (pending_mode == 0 && !dlg_get_length(dialog, 401, 1, high, &length, "Divide"))
                        return TRUE;
                    int16_t count = 0;
                    if (!dlg_get_short(dialog, 400, 1, 500, &count, "Divide")) return TRUE;
                    // In node mode the text of the length field is ignored and the length already
                    // in force is written back.
                    divide_settings_set(count, pending_mode, pending_mode == 0 ? length : mark_length());
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: break;
            }
            break;
        default: break;
    }
    return FALSE;
}
