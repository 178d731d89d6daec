// Printing a text window: the lines of an edit control (a macro editor's source, say),
// page after page in the printer's font, with the job's abort dialog.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/app_record.h"
#include "core/message_boxes.h"
#include "core/wait_cursor.h"
#include "lumerk.h"
#include "macro/macro_windows.h"
#include "plot/plot_state.h"

namespace {

// Sends the lines of an edit control to the printer as one job. print_text_window picks the
// control, names the document, opens the abort dialog, then draws line by line until the text
// ends, a page can't be started or plot_abort_flag is set. The printer's device context is shared
// through plot_printer but used up by the job: once one exists, each way out deletes it and clears
// the field, so the next job makes its own.
constexpr int kMsgProduct = 1149;
constexpr int kMsgMacroUntitled = 8888;
constexpr int kMsgCompilerOutput = 8881;
constexpr int kMsgNoAbortBox = 8866;
constexpr int kMsgNoStartDoc = 8836;
// Counted before tabs are set out, so a printed line can be wider than this; characters beyond it
// are dropped.
constexpr int kLineChars = 127;  // the longest line printed
constexpr int kTabColumns = 8;
constexpr int kFontPoints = 10;

bool is_edit(HWND window) {
    if (!IsWindow(window)) return false;
    char name[32] = "";
    GetClassName(window, name, sizeof name);
    return strcasecmp(name, "edit") == 0;
}

HWND active_child() {
    if (!app->mdi_client) return HWND();
    return HWND(static_cast<uint32_t>(SendMessage(app->mdi_client, WM_MDIGETACTIVE, 0, 0)));
}

// The document name: the product, then what the window's title says the text is.
std::string document_name(HWND child) {
    // A title that fits none of the cases below is used whole. A path is reduced to its file name:
    // "C:\work\a.txt" gives "a.txt".
    char title[260] = "";
    if (IsWindow(child)) GetWindowText(child, title, sizeof title);
    const char* part = title;
    if (std::strncmp(title, get_string(kMsgMacroUntitled), 12) == 0) {
        if (const char* zml = std::strstr(title, "ZML ")) part = zml + 4;
    } else if (std::strncmp(title, get_string(kMsgCompilerOutput), 19) == 0) {
        part = std::strlen(title) > 22 ? title + 22 : "";
    } else if (const char* slash = std::strrchr(title, '\\')) {
        part = slash + 1;
    }
    std::string name = std::string(get_string(kMsgProduct)) + " - " + part;
    if (name.size() > 31) name.resize(31);
    return name;
}

// A line of the control with its tabs set out to columns of eight.
std::string line_text(HWND edit, int index) {
    char buffer[kLineChars + 1];
    const WORD size = kLineChars;
    // EM_GETLINE reads the room available from the first word of the buffer. The text comes back
    // without a closing null, so the returned count must bound the loop.
    std::memcpy(buffer, &size, sizeof size);
    const LRESULT n = SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    const int length = static_cast<int>(std::clamp<LRESULT>(n, 0, kLineChars));
    std::string out;
    for (int i = 0; i < length; ++i) {
        // The spaces needed depend on the width already set out: after "ab" a tab adds 6, and at
        // column 8 it adds a full 8.
        if (buffer[i] == '\t')
            out.append(static_cast<size_t>(kTabColumns - static_cast<int>(out.size()) % kTabColumns), ' ');
        else
            out += buffer[i];
    }
    return out;
}

}  // namespace

void print_text_window(int16_t id) {
    const HWND child = active_child();
    HWND target;
    if (id != 0) {
        target = GetFocus();
    } else if (IsWindow(child)) {
        target = macro_window_data(child) ? macro_window_editor(child)
                                          : HWND(static_cast<uint32_t>(GetWindowLongPtr(child, 0)));
    }
    if (!is_edit(target)) return;
    cursor_wait_begin();
    const std::string doc = document_name(child);
    // A context left by the printer setup is used as it stands.
    if (!plot_printer.dc) plot_create_dc();
    HDC dc = plot_printer.dc;
    if (!dc) {
        cursor_wait_end();
        return;
    }
    // Ends a job whose dialog was opened. The abort flag is cleared here, so it has to be read
    // before this runs.
    auto end = [&]() {
        abort_dlg_close();
        plot_abort_flag = 0;
        DeleteDC(dc);
        plot_printer.dc = HDC();
        cursor_wait_end();
    };
    // No dialog exists and no document has begun, so only the context and the cursor are put back.
    if (!abort_dlg_create(doc.c_str())) {
        MessageBox(HWND(), std::string(get_string(kMsgNoAbortBox)).c_str(), std::string(get_string(kMsgProduct)).c_str(), MB_OK | MB_ICONERROR);
        DeleteDC(dc);
        plot_printer.dc = HDC();
        cursor_wait_end();
        return;
    }
    DOCINFOA info{sizeof(DOCINFOA), doc.c_str(), nullptr, nullptr, 0};
    if (StartDocA(dc, &info) < 1) {
        error_box(get_string(kMsgNoStartDoc));
        end();
        return;
    }
    // The printer's font: ten points of a fixed pitch, so that set-out tabs line up.
    const int points = -GetDeviceCaps(dc, LOGPIXELSY) * kFontPoints / 72;
    // A negative height asks for the character height without internal leading. At 600 dots per
    // inch ten points come to -83.
    HFONT font = CreateFont(points, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    HGDIOBJ old_font = font ? SelectObject(dc, font) : HGDIOBJ();
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    // At least 2, since the page count below divides by line_height - 1.
    const int line_height = std::max({2, static_cast<int>(tm.tmHeight + tm.tmExternalLeading), -points});
    const int area = GetDeviceCaps(dc, VERTRES) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETY);
    const int per_page = std::max(2, area / (line_height - 1));
    const int lines = static_cast<int>(SendMessage(target, EM_GETLINECOUNT, 0, 0));
    bool in_page = StartPage(dc) > 0;
    int j = 1;
    for (int i = 0; i < lines && in_page && !plot_abort_flag; ++i) {
        // Lines start at 1, one line height down the page. With an area of 6400 and a line height
        // of 100, per_page is 64, so 63 lines are drawn before the page turns.
        if (j > per_page - 1) {
            EndPage(dc);
            in_page = StartPage(dc) > 0;
            j = 1;
            if (!in_page) break;
        }
        const std::string text = line_text(target, i);
        TextOut(dc, 0, line_height * j, text.c_str(), static_cast<int>(text.size()));
        ++j;
    }
    // A page that failed to start has nothing to end.
    if (in_page) EndPage(dc);
    if (font) {
        // The font has to leave the context before it is deleted, as GDI objects must not be
        // deleted while selected.
        SelectObject(dc, old_font);
        DeleteObject(font);
    }
    if (plot_abort_flag)
        AbortDoc(dc);
    else
        EndDoc(dc);
    end();
}
