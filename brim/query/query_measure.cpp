// Query Area, Volume and Distance. The picked outline is only drawn in XOR over the
// view; nothing is stored, so the commands leave no object behind.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/number_entry.h"
#include "core/scale_text.h"
#include "core/settings_record.h"
#include "display/primitives.h"
#include "geometry/geo2d.h"
#include "input/constraints.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "lumerk.h"
#include "query/query_commands.h"
#include "query/query_format.h"
#include "store/builders.h"
#include "win32.h"

namespace {

// Lets the user pick points in the view and shows the area, volume or distance they give.
// query_measure_cmd chooses by command id: area and volume share measure_polygon, which sums the
// outline as it is picked and hands the area to report_area or report_volumes. Distance keeps its
// two points in variables outside the functions, because querydlg reads them there while it fills
// its fields, so they must be set before the dialog opens. Temporary lines are drawn in XOR, so
// drawing one again with the same ends and colour takes it off.
constexpr int16_t kAreaCommand = 1181;
constexpr int16_t kVolumeCommand = 1182;
constexpr int16_t kDistanceCommand = 1183;
constexpr int16_t kBandPlainLine = 301;
constexpr int16_t kBandLineFromPoint = 1;

enum class answer { point, esc, command };

// Responses other than a pick or Esc ask again with the same prompt. A nonzero return of
// gr_getpoint counts as a command and is tested first, whatever the response holds.
answer ask(const char* prompt, int32_t* x, int32_t* y) {
    for (;;) {
        int16_t response = 0;
        const int16_t got = gr_getpoint(prompt, x, y, &response);
        if (got != 0) return answer::command;
        if (response == kResponseEsc) return answer::esc;
        if (response == kResponsePick) return answer::point;
    }
}

// Both drawings of a line need the same colour to cancel out. Without settings the result is 1024
// + 15 = 1039.
int16_t xor_colour() {
    const int16_t c = cur_settings != nullptr ? cur_settings->cursor_color : 15;
    return static_cast<int16_t>(1024 + c);
}

void xor_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    draw_line_all_views(x1, y1, x2, y2, xor_colour(), 0, 0);
}

void band_from(int16_t code, int32_t x, int32_t y) {
    rband_clear();
    rband_add(code, x, y, 0, 0, 0, 1);
}

void info_box(const char* caption, const char* text) {
    MessageBox(HWND(), text, caption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

// The area result as the boxes show it and the last area result keeps it.
void area_result(double area, char* line) {
    char value[96];
    query_format_value(area, 2, value);
    std::snprintf(line, 160, "%s%s", get_string(3238), value);
}

// The result is stored before the box opens. It loses its first seven characters whatever they
// are, and a line of seven or fewer stores an empty text.
void report_area(double area) {
    char line[160], units[64], scale[64], text[400];
    area_result(area, line);
    // The interface reads the result from its eighth character on.
    str_copy_n(app->last_area_result, std::strlen(line) > 7 ? line + 7 : "", 60);
    query_units_lines(units, scale);
    std::snprintf(text, sizeof text, "%s\n\n%s\n%s %s", line, units, get_string(12103), scale);
    info_box(get_string(12094), text);
}

void report_volumes(double area) {
    char line[160], units[64], scale[64];
    area_result(area, line);
    query_units_lines(units, scale);
    const int32_t high = cur_krd != nullptr && cur_krd->max_x > 0 ? cur_krd->max_x : 2147483647;
    for (;;) {
        int32_t height = 0;
        // Heights are asked for the same area until gr_getdist returns nonzero. An area of 200 and
        // a height of 50 give 10000, formatted with power 3.
        if (gr_getdist(get_string(3240), 0, high, &height) != 0) return;
        char value[96], text[480];
        query_format_value(static_cast<double>(height) * area, 3, value);
        char head[32];
        std::snprintf(head, sizeof head, "%s", get_string(3239));
        std::snprintf(text, sizeof text, "%s%s\n%s\n\n%s\n%s %s", head, value, line, units, get_string(12103), scale);
        info_box(get_string(12095), text);
    }
}

// One polygon: false when a command ended the whole command.
bool measure_polygon(int16_t id, int32_t sx, int32_t sy) {
    // sum grows to twice the signed area, one cross product for each side: (0,0), (10,0), (10,5)
    // add 0 and 50, the closing side adds 0, and the area is 25. The vertices are kept so that the
    // outline can be drawn a second time.
    std::vector<int32_t> xs{sx}, ys{sy};
    double sum = 0;
    int32_t lx = sx, ly = sy;
    bool go_on = true;
    band_from(kBandPlainLine, sx, sy);
    const size_t most = static_cast<size_t>(lineset_max_vertices());
    for (;;) {
        // A full outline ends the picking with a message, but the vertices taken so far are still
        // measured.
        if (xs.size() >= most) {
            error_box(get_string(3083));
            break;
        }
        int32_t x = 0, y = 0;
        const answer a = ask(get_string(3004), &x, &y);
        // The area picked so far is still reported after a command; go_on then keeps the caller
        // from starting another polygon.
        if (a == answer::command) {
            go_on = false;
            break;
        }
        if (a == answer::esc) break;
        if (x == lx && y == ly) continue;
        xor_line(lx, ly, x, y);
        sum += static_cast<double>(lx) * y - static_cast<double>(ly) * x;
        xs.push_back(x);
        ys.push_back(y);
        lx = x;
        ly = y;
        band_from(kBandPlainLine, x, y);
    }
    rband_clear();
    bool closed = false;
    if (xs.size() > 2) {
        // If the last vertex was picked on the start point, the outline is closed already.
        // Otherwise closed records the extra side, which has to be taken off as well.
        if (lx != sx || ly != sy) {
            sum += static_cast<double>(lx) * sy - static_cast<double>(ly) * sx;
            xor_line(lx, ly, sx, sy);
            closed = true;
        }
        const double area = std::fabs(sum) * 0.5;
        if (id == kAreaCommand)
            report_area(area);
        else
            report_volumes(area);
    }
    // The second XOR drawing comes after the boxes are closed, so the outline stays in view while
    // the result is read.
    for (size_t i = 1; i < xs.size(); ++i) xor_line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
    if (closed) xor_line(lx, ly, sx, sy);
    return go_on;
}

// Esc at the first point ends the command, while Esc inside a polygon just finishes that polygon
// and the loop asks for a new one.
int32_t area_or_volume(int16_t id) {
    for (;;) {
        rband_clear();
        int32_t x = 0, y = 0;
        if (ask(get_string(3003), &x, &y) != answer::point) return 0;
        if (!measure_polygon(id, x, y)) return 0;
    }
}

// ---- Distance -------------------------------------------------------------------------------

int32_t first_x = 0, first_y = 0, last_x = 0, last_y = 0;

// The first point stays in use for one second point after another. Esc at the second prompt goes
// back to picking a first point; Esc there, or a command at either prompt, ends the loop.
int32_t distance_loop() {
    for (;;) {
        rband_clear();
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, "%s#1", get_string(3202));
        if (ask(prompt, &first_x, &first_y) != answer::point) return 0;
        for (;;) {
            band_from(kBandLineFromPoint, first_x, first_y);
            std::snprintf(prompt, sizeof prompt, "%s#2", get_string(3202));
            int32_t x = 0, y = 0;
            const answer a = ask(prompt, &x, &y);
            if (a == answer::command) {
                rband_clear();
                return 0;
            }
            if (a == answer::esc) break;
            // The snap may move the picked point, so last_x and last_y are taken after it; the
            // line and the dialog then agree.
            angle_snap(first_x, first_y, &x, &y);
            last_x = x;
            last_y = y;
            rband_clear();
            xor_line(first_x, first_y, last_x, last_y);
            DialogBox(app->host_instance, "QUERY", app->frame_window, querydlg);
            xor_line(first_x, first_y, last_x, last_y);
        }
    }
}

}  // namespace

// Sets the points without any picking, for a caller that opens querydlg itself.
void query_distance_points(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    first_x = x1;
    first_y = y1;
    last_x = x2;
    last_y = y2;
}

int32_t query_measure_cmd(int16_t id) {
    if (cur_krd == nullptr || cur_settings == nullptr) return 0;
    if (id == kDistanceCommand) return distance_loop();
    if (id == kAreaCommand || id == kVolumeCommand) return area_or_volume(id);
    return 0;
}

extern "C" INT_PTR CALLBACK querydlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            char text[96];
            {
                // The inner block ends the raised precision before the angle and the unit lines
                // are made, so it applies just to the three lengths.
                query_paper_lengths raised;
                int32_t d = 0;
                geo_distance_int(first_x, first_y, last_x, last_y, &d);
                KroDbutoString(d, text);
                SetDlgItemText(dialog, 1088, text);
                KroDbutoString(last_x - first_x, text);
                SetDlgItemText(dialog, 1090, text);
                KroDbutoString(last_y - first_y, text);
                SetDlgItemText(dialog, 1091, text);
            }
            double angle = std::atan2(static_cast<double>(last_y - first_y), static_cast<double>(last_x - first_x)) *
                           180.0 / 3.14159265358979323846;
            // atan2 gives -180 to 180 degrees; negative angles are moved up a turn. A line
            // straight down, dx = 0 and dy = -10, gives -90 and shows 270.00.
            if (angle < 0) angle += 360.0;
            std::snprintf(text, sizeof text, "%.2lf\xb0", angle);
            SetDlgItemText(dialog, 1089, text);
            char units[64], scale[64];
            query_units_lines(units, scale);
            SetDlgItemText(dialog, 1092, units);
            SetDlgItemText(dialog, 1093, scale);
            center_dialog(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wparam));
                return TRUE;
            }
            break;
        default: break;
    }
    return FALSE;
}
