// Data base extraction and its window report. Lengths are clipped to the window with a
// parametric clip, so that a segment through a corner or starting on the border counts
// its whole inner part. Symbol counts are kept by the report itself (32-bit), never in
// the masters, so that a report leaves the drawing unmodified. The file is written whole
// beside its place and renamed over it; appending rewrites it the same way.
#include "attributes/dbe_extract.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "attributes/attribute_commands.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "display/draw_interface.h"
#include "input/point_input.h"
#include "input/rubber_band.h"
#include "input/select2d.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/store.h"
#include "store/vertex_layout.h"
#include "symbols/symbol_interface.h"

namespace {

// Measures what the drawing shows inside a window the user picks and writes it as lines of quoted
// tags and values. The command asks for two corners, then for a file; the file dialog's hook
// checks the window name and leaves it, with the write mode, in g_dbe, where the command reads
// both once the dialog has closed. The report sums clipped line lengths per layer and counts
// symbols per master, then goes to the file as a replacement or behind the text already there.
// After a report the command asks for the next window.
constexpr int kNameEdit = 1153, kReplace = 1024, kAppend = 1025;
constexpr size_t kNameLength = 12;

// What the command keeps between runs.
struct dbe_memory {
    // File name without its folder, offered again at the next run.
    std::string file_name;
    std::string folder;
    std::string window_name;
    // 1 writes the file anew, 2 puts the report behind its present text. The hook sets it while
    // the dialog is open.
    int mode = 1;
};
dbe_memory g_dbe;

std::string unit_name() {
    // Without settings the type counts as 7, which selects message 654.
    const int type = cur_settings != nullptr ? cur_settings->unit_type : 7;
    int message = 650;
    switch (type) {
        case 1:
        case 3: message = 651; break;
        case 4: message = 652; break;
        case 5: message = 655; break;
        case 6: message = 653; break;
        case 7: message = 654; break;
        default: message = 650; break;
    }
    std::string name = get_string(message);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A foot or inch mark is replaced by letters. An inch mark would also end the quoted field of
    // the report line too early.
    if (message == 651 && name.find('\'') != std::string::npos) name = "FT";
    if (message == 650 && name.find('"') != std::string::npos) name = "IN";
    return name;
}

std::string line(const std::string& tag, const std::string& value) { return "\"" + tag + "\"," + value + "\r\n"; }

std::string number(double v) {
    char text[64];
    // Six decimals, so 2.5 is written as 2.500000.
    std::snprintf(text, sizeof text, "%lf", v);
    return text;
}

std::string slurp(const char* path, bool* readable) {
    std::ifstream in(path, std::ios::binary);
    *readable = static_cast<bool>(in);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

// The text goes whole into a fresh file beside `path`, renamed over it.
int write_whole(const std::string& path, const std::string& text) {
    // mkstemp fills in the X's in place. The fresh file lies in the target's own folder, so the
    // rename stays within one file system and swaps the file in one step.
    std::string fresh = path + ".XXXXXX";
    const int fd = mkstemp(fresh.data());
    if (fd < 0) return -99;
    // A short write counts as a failure, so a cut report never replaces the old file.
    bool good = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // fsync and close stand left of the && so that they run even after a failed write; the other
    // way round, the descriptor would stay open.
    good = fsync(fd) == 0 && good;
    good = close(fd) == 0 && good;
    if (good && std::rename(fresh.c_str(), path.c_str()) == 0) return 0;
    // On failure only the fresh file is removed; what stood at the path before is left as it was.
    std::remove(fresh.c_str());
    return -99;
}

}  // namespace

// The name is written between quotes on a line of its own, so a quote or a line break in it would
// spoil the report's layout. The unsigned cast lets bytes above 127 pass, which as signed chars
// would be below 32.
bool dbe_name_acceptable(const std::string& name) {
    if (name.empty() || name.size() > kNameLength) return false;
    for (const char c : name)
        if (c == '"' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

// Cuts a segment to the window, given as left, low, right, high, by narrowing the range t0 to t1
// along it, one border at a time. For the window 0,0,10,10 and the segment from (-5,5) to (15,5),
// the left border gives t0 = 5/20 = 0.25 and the right one t1 = 15/20 = 0.75, so the ends become
// (0,5) and (10,5). Returns -99 and leaves the ends unchanged when nothing lies inside.
int dbe_clip_segment(const double window[4], double* x1, double* y1, double* x2, double* y2) {
    const double dx = *x2 - *x1, dy = *y2 - *y1;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {*x1 - window[0], window[2] - *x1, *y1 - window[1], window[3] - *y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this border, so there is no crossing to compute and the
        // division must be skipped. It is outside when q is negative; on the border, q is 0 and it
        // stays in.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return -99;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equal values pass: a segment that only touches a corner is kept with length 0.
        if (t0 > t1) return -99;
    }
    // All four values are worked out before any is stored, since the second end is also computed
    // from the old first end.
    const double ax = *x1 + t0 * dx, ay = *y1 + t0 * dy, bx = *x1 + t1 * dx, by = *y1 + t1 * dy;
    *x1 = ax;
    *y1 = ay;
    *x2 = bx;
    *y2 = by;
    return 0;
}

std::string dbe_report_text(const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The corners may be picked in any order; sorting them here gives the clip its low and high
    // borders.
    const double window[4] = {double(std::min(x1, x2)), double(std::min(y1, y2)), double(std::max(x1, x2)),
                              double(std::max(y1, y2))};
    const double per_unit = cur_settings != nullptr && cur_settings->points_per_unit > 0
                                ? double(cur_settings->points_per_unit)
                                : 1.0;
    const bool feet = cur_settings != nullptr && cur_settings->unit_type == 1;
    // Drawing points per reported unit. With 100 points per unit and feet this is 1200, so a
    // window of 2400 by 1200 points reports DELX 2, DELY 1 and AREA 2.
    const double length_unit = per_unit * (feet ? 12.0 : 1.0);
    const double w = (window[2] - window[0]) / length_unit, h = (window[3] - window[1]) / length_unit;

    std::map<int, double> layers;
    std::map<std::string, long> symbols;
    // Set before the first step so that the walk starts at the beginning and not where an earlier
    // one stopped. The displayed filter stays on until the call with 0 after the loop, so the loop
    // must not return early.
    app->walk_restart = 1;
    walk_filter_displayed(1);
    object_header* o = nullptr;
    while (obj_walk_next(&o, 0) == 0) {
        if (o->page_kind != PAGE_LAYER) continue;
        if (o->type == KIND_LINESET) {
            vertex_layout v{};
            if (!lineset_layout_of(o, &v)) continue;
            int32_t px = 0, py = 0;
            int16_t pen = 0;
            lineset_get_vertex(o, 1, &px, &py, &pen);
            for (int i = 2; i <= v.count + 1; ++i) {
                int32_t qx = 0, qy = 0;
                if (lineset_get_vertex(o, i, &qx, &qy, &pen) != 0) break;
                // Pen 2 draws from the previous vertex to this one. With other values only the
                // position moves on and no length is added.
                if (pen == 2) {
                    // The clip overwrites the ends it is given, so it works on copies; the
                    // unclipped vertex is still needed as the start of the next segment.
                    double ax = px, ay = py, bx = qx, by = qy;
                    if (dbe_clip_segment(window, &ax, &ay, &bx, &by) == 0)
                        layers[o->layer] += std::hypot(bx - ax, by - ay);
                }
                px = qx;
                py = qy;
            }
        } else if (o->type == KIND_SYMBOL) {
            // A symbol counts as one whole or not at all; unlike lines it isn't cut at the window.
            if (!obj_in_window(o, int32_t(window[0]), int32_t(window[1]), int32_t(window[2]), int32_t(window[3])))
                continue;
            char master[64] = {};
            // Symbols whose master has no name are left out. The map keeps the names sorted, which
            // fixes their order in the report.
            if (KroMasterName(o->segid, master) == KRO_OK && master[0] != '\0') ++symbols[master];
        }
    }
    walk_filter_displayed(0);

    std::string text = line("[WINDOW]", "0");
    text += line(name, "\"" + unit_name() + "\"");
    text += line("AREA::", number(w * h));
    text += line("DELX::", number(w));
    text += line("DELY::", number(h));
    text += line("[LAYR]", "0");
    for (const auto& [layer, length] : layers) {
        // A layer whose lines only touch the window has an entry of length 0 and is dropped here.
        // Lengths were summed in drawing points and are converted once, below.
        if (length <= 0.0 || layer < 0 || layer > 255) continue;
        char tag[16];
        std::snprintf(tag, sizeof tag, "LAYR:%d", layer);
        text += line(tag, number(length / length_unit));
    }
    char count[16];
    // The number of different masters, not of symbols, left-aligned in ten columns: 3 becomes a 3
    // and nine spaces.
    std::snprintf(count, sizeof count, "%-10ld", static_cast<long>(symbols.size()));
    text += line("[START]", count);
    for (const auto& [master, n] : symbols) text += line(master, std::to_string(n));
    text += line("[END]", "0");
    return text;
}

int dbe_window_report(const char* path, int mode, const char* name, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2) {
    // Refused before anything is read or written. The name is checked again here because callers
    // other than the dialog may pass one.
    if (path == nullptr || name == nullptr || !dbe_name_acceptable(name)) return -99;
    std::string text;
    if (mode == 2) {
        bool readable = false;
        text = slurp(path, &readable);
        struct stat st{};
        // A file that is there but can't be read gives -98; going on would replace its contents
        // with the new report alone. A missing file is fine and appending then starts from empty
        // text.
        if (!readable && lstat(path, &st) == 0) return -98;
        const std::string appending = get_string(3086);
        status_msg(appending.c_str());
    } else {
        const std::string writing = get_string(3062);
        status_msg(writing.c_str());
    }
    text += dbe_report_text(name, x1, y1, x2, y2);
    return write_whole(path, text);
}

// Returns 0 when the name is taken, 1 when it is free and -98 when the file can't be opened.
int dbe_window_name_used(const char* path, const char* name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -98;
    const std::string wanted = name != nullptr ? name : "";
    std::string l;
    while (std::getline(in, l)) {
        // Only a tag with something before it counts, as in the written lines, where a quote comes
        // first. The window's name is on the line after it.
        if (l.find("[WINDOW]") == std::string::npos || l.find("[WINDOW]") == 0) continue;
        std::string next;
        // A tag with no line after it is answered as a name in use, so nothing is appended behind
        // such an ending.
        if (!std::getline(in, next)) return 0;
        // The name stands between the quotes at the start of the line.
        if (next.size() > wanted.size() + 1 && next.compare(1, wanted.size(), wanted) == 0 &&
            next[wanted.size() + 1] == '"')
            return 0;
    }
    return 1;
}

namespace {

constexpr int kExistingFile = 1026;

}  // namespace

// The question for an existing file: replace it (1024), append the window to it (1025)
// or Cancel. The file's path comes as the dialog's parameter.
extern "C" INT_PTR CALLBACK DbeMessageDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, kExistingFile, lparam != 0 ? reinterpret_cast<const char*>(lparam) : "");
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                // The dialog ends with the button's own id, which the hook compares to choose the
                // mode.
                case kReplace: EndDialog(dialog, kReplace); return TRUE;
                case kAppend: EndDialog(dialog, kAppend); return TRUE;
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// The file dialog's hook: the window name (edit 1153) must be given and writable, the path
// must name one file, and an existing file is replaced or appended to as the user says.
extern "C" UINT_PTR CALLBACK DbeHook(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dialog, kNameEdit, EM_LIMITTEXT, kNameLength, 0);
            SetDlgItemText(dialog, kNameEdit, g_dbe.window_name.c_str());
            return TRUE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n == nullptr) return FALSE;
            if (n->hdr.code == CDN_INITDONE) {
                center_dialog(GetParent(dialog));
                return TRUE;
            }
            if (n->hdr.code != CDN_FILEOK) return FALSE;
            char text[32] = {};
            // The count includes the closing zero, so 13 lets through the full 12 characters.
            GetDlgItemText(dialog, kNameEdit, text, static_cast<int>(kNameLength) + 1);
            std::string name = text;
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const std::string caption = get_string(7087);
            if (!dbe_name_acceptable(name)) {
                const std::string why = get_string(8905);
                MessageBox(dialog, why.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
                SetFocus(GetDlgItem(dialog, kNameEdit));
                // A nonzero message result together with TRUE keeps the file dialog open, so the
                // user can correct the entry. The other refusals below work the same way.
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            // The upper-case form is shown and kept, and the later search for a used name compares
            // it exactly, case included.
            SetDlgItemText(dialog, kNameEdit, name.c_str());
            g_dbe.window_name = name;
            const char* path = n->lpOFN != nullptr ? n->lpOFN->lpstrFile : nullptr;
            // A pattern is no file to write.
            if (path == nullptr || std::strpbrk(path, "*?") != nullptr) {
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            struct stat st{};
            if (stat(path, &st) != 0) {
                g_dbe.mode = 1;
                // FALSE accepts the choice and lets the dialog close. A path that doesn't exist
                // yet needs no question.
                return FALSE;
            }
            const INT_PTR answer = DialogBoxParam(app->host_instance, "DBE_MESSAGE", GetParent(dialog), DbeMessageDlg,
                                                  reinterpret_cast<LPARAM>(path));
            if (answer == kReplace) {
                g_dbe.mode = 1;
                return FALSE;
            }
            // Cancel, or a question box that could not be shown, returns to the file dialog with
            // nothing chosen.
            if (answer != kAppend) {
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            const int used = dbe_window_name_used(path, name.c_str());
            if (used == 0) {
                error_box(get_string(3064));
                SendDlgItemMessage(dialog, kNameEdit, EM_SETSEL, 0, -1);
                SetFocus(GetDlgItem(dialog, kNameEdit));
                SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            if (used == 1) g_dbe.mode = 2;
            return FALSE;
        }
        default: return FALSE;
    }
}

namespace {

bool choose_file(std::string* path) {
    if (g_dbe.folder.empty()) g_dbe.folder = app->drawing_folder;
    std::string filter;
    // The dialog takes pairs of label and pattern, each ended by a zero. The zero that c_str adds
    // after the last one closes the list.
    for (const int m : {1746, 1846, 1799, 1899}) {
        filter += get_string(m);
        filter.push_back('\0');
    }
    std::string title = get_string(2126);
    if (title.size() > 50) title.resize(50);
    char file[kPathSize] = {};
    // The buffer serves both ways: it offers the last name and receives the full path chosen.
    std::snprintf(file, sizeof file, "%s", g_dbe.file_name.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app->frame_window;
    ofn.hInstance = app->host_instance;
    ofn.lpTemplateName = "DBE_OPENEX";
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = g_dbe.folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "adf";
    // The hook and the template are used only with their enable flags set. Without the hook
    // neither window name nor mode would be updated.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_EXPLORER | OFN_ENABLETEMPLATE;
    ofn.lpfnHook = &DbeHook;
    // False covers a cancelled dialog and one that failed to open alike.
    if (!GetSaveFileName(&ofn)) return false;
    *path = file;
    return true;
}

void frame_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    rband_clear();
    rband_add(kBandRect, x1, y1, 0, x2, y2, 0);
}

}  // namespace

int32_t dbe_extract_command(int16_t) {
    if (cur_krd == nullptr || cur_settings == nullptr) return 0;
    for (;;) {
        rband_clear();
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int16_t key = 0;
        const std::string first = get_string(3005);
        // Escape or a failed input at the first corner ends the command; this is the usual way out
        // of the loop.
        if (gr_getpoint(first.c_str(), &x1, &y1, &key) != 0 || key == 27) break;
        rband_add(kBandRect, x1, y1, 0, 0, 0, 1);
        const std::string second = get_string(3006);
        if (gr_getpoint(second.c_str(), &x2, &y2, &key) != 0) break;
        // Escape at the second corner drops only the first one and asks for it again.
        if (key == 27) continue;
        frame_window(x1, y1, x2, y2);
        std::string path;
        if (!choose_file(&path)) break;
        const size_t sep = path.find_last_of("/\\");
        // The folder is kept without its last separator: /jobs/a.adf leaves /jobs, and the next
        // dialog opens there.
        g_dbe.folder = sep == std::string::npos ? "" : path.substr(0, sep);
        if (dbe_window_report(path.c_str(), g_dbe.mode, g_dbe.window_name.c_str(), x1, y1, x2, y2) == 0) {
            const std::string saved = get_string(3017);
            const std::string caption = get_string(7087);
            MessageBox(HWND(), saved.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        } else {
            error_box(get_string(3001));
        }
        g_dbe.file_name = sep == std::string::npos ? path : path.substr(sep + 1);
    }
    // Leaving the loop from the second corner or the file dialog still has a band on the screen;
    // it is cleared here for every way out.
    rband_clear();
    return 0;
}
