// The translator as a person uses it: one open dialog with a panel for the smallest unit
// and the design unit. Its OK button reads "Convert"; each press converts the files then
// chosen and leaves the dialog open for the next choice, so the program ends only when
// the dialog is cancelled. The conversion itself is tesserix_core's, as on the command
// line.
#include "translator_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/tesserix_core.h"
#include "win32.h"

namespace {

// The panel's controls.
enum : int {
    IDC_SMALLEST_UNIT = 458,
    IDC_FIRST_UNIT = 450,  // 450-456: the design units in their index order
    IDC_LAST_UNIT = 456,
};

// A multiple selection of many files needs room for all their names.
constexpr DWORD kFileBufferChars = 26000;
constexpr DWORD kTitleBufferChars = 260;
constexpr const char* kAppTitle = "Tesserix";

// The values of one run of the program: the units every conversion stamps, kept from
// one press of "Convert" to the next.
translator_units g_units;

int box(HWND owner, const std::string& text, UINT buttons) {
    return MessageBox(owner, text.c_str(), kAppTitle, buttons | MB_ICONEXCLAMATION);
}

// Tells the user what became of one file that was not converted: the message the
// result names and, under it, the reason when there is one. Answers false when the
// user chose to stop the run (Cancel, offered only in a multiple selection).
bool report_refusal(HWND owner, translator_result result, const std::string& path, const std::string& detail,
                    bool several) {
    std::string text = translator_message(result, path.c_str());
    if (!detail.empty()) text += "\n(" + detail + ")";
    return box(owner, text, several ? MB_OKCANCEL : MB_OK) != IDCANCEL;
}

// The files of the choice: one full path, or (a multiple selection) the folder, a NUL,
// each name ended by a NUL, and an empty name.
std::vector<std::string> chosen_files(const OPENFILENAME* ofn, bool* several) {
    std::vector<std::string> files;
    const char* buffer = ofn->lpstrFile;
    *several = ofn->nFileExtension == 0 && ofn->nFileOffset > 0 && buffer[ofn->nFileOffset - 1] == '\0';
    if (!*several) {
        files.emplace_back(buffer, strnlen(buffer, ofn->nMaxFile));
        return files;
    }
    const std::string folder(buffer, strnlen(buffer, ofn->nMaxFile));
    const char sep = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
    const std::string base = !folder.empty() && (folder.back() == '/' || folder.back() == '\\') ? folder : folder + sep;
    size_t at = ofn->nFileOffset;
    while (at < ofn->nMaxFile && buffer[at] != '\0') {
        const size_t n = strnlen(buffer + at, ofn->nMaxFile - at);
        files.push_back(base + std::string(buffer + at, n));
        at += n + 1;
    }
    return files;
}

// One press of "Convert": the smallest unit read and checked, then each chosen file
// converted in turn.
void conversion_run(HWND hook, const OPENFILENAME* ofn) {
    HWND dialog = GetParent(hook);
    char typed[64] = {};
    GetDlgItemText(hook, IDC_SMALLEST_UNIT, typed, sizeof typed);
    int32_t smallest = 0;
    if (!translator_smallest_unit_from_text(typed, &smallest)) {
        box(dialog, kTxInvalidSmallestUnit, MB_OK);
        SetFocus(GetDlgItem(hook, IDC_SMALLEST_UNIT));
        return;
    }
    g_units.smallest_unit = smallest;

    bool several = false;
    const std::vector<std::string> files = chosen_files(ofn, &several);
    std::string list = kTxConvertedListHead;
    for (const std::string& path : files) {
        std::string detail;
        const translator_result r = translator_convert_file(path.c_str(), g_units, &detail);
        if (r != TX_CONVERTED) {
            if (!report_refusal(dialog, r, path, detail, several) || !several) return;
            continue;
        }
        if (!several) {
            box(dialog, translator_message(r, path.c_str()), MB_OK);
            return;
        }
        list += "\n   " + path;
    }
    box(dialog, list, MB_OK);
}

}  // namespace

void center_dialog_on_screen(HWND dialog) {
    RECT r;
    if (!GetWindowRect(dialog, &r)) return;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    const int left = width < screen_w ? (screen_w - width) / 2 : 0;
    const int top = height < screen_h ? (screen_h - height) / 2 : 0;
    SetWindowPos(dialog, HWND(), left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR CALLBACK translator_hook_proc(HWND hook, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SendMessage(GetParent(hook), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>("Convert"));
            CheckRadioButton(hook, IDC_FIRST_UNIT, IDC_LAST_UNIT, IDC_FIRST_UNIT + g_units.design_unit);
            SetDlgItemInt(hook, IDC_SMALLEST_UNIT, static_cast<UINT>(g_units.smallest_unit), TRUE);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id >= IDC_FIRST_UNIT && id <= IDC_LAST_UNIT) {
                g_units.design_unit = static_cast<int16_t>(id - IDC_FIRST_UNIT);
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const OFNOTIFY*>(lparam);
            if (n->hdr.code == CDN_INITDONE) {
                center_dialog_on_screen(GetParent(hook));
                return TRUE;
            }
            if (n->hdr.code == CDN_FILEOK) {
                conversion_run(hook, n->lpOFN);
                // The choice is refused, so the dialog stays open for the next one.
                SetWindowLongPtr(hook, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

bool translator_init_instance() {
    g_units = translator_units{};
    std::vector<char> file(kFileBufferChars, '\0');
    std::vector<char> title(kTitleBufferChars, '\0');
    static const char kFilter[] = "Symbols (*.sym)\0*.sym\0" "3D Symbols (*.s3d)\0*.s3d\0";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hInstance = GetModuleHandle(nullptr);
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = kFileBufferChars;
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = kTitleBufferChars;
    ofn.lpstrTitle = kTxTitle;
    // That a chosen file exists is the hook's own check (its "not found" message).
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK |
                OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    ofn.lpTemplateName = "TESSERIX";
    ofn.lpfnHook = translator_hook_proc;
    GetOpenFileName(&ofn);
    CommDlgExtendedError();
    return false;
}
