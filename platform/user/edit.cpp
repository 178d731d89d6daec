// Edit controls ("EDIT"): one line or many (lines end in "\r\n"; nothing wraps, having
// no font to measure with), a selection with the caret at its end, a text limit, read-only,
// password and number fields, upper- and lower-case fields, and one step of undo. What
// the user types is filtered by the styles and tells the parent EN_UPDATE, then
// EN_CHANGE; the focus comes and goes with EN_SETFOCUS and EN_KILLFOCUS. WM_CUT, WM_COPY
// and WM_PASTE move text through the clipboard's CF_TEXT.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "kr/codepage.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "win/keys.h"
#include "win32.h"

namespace kr {
namespace {

// Holds the behaviour of a text field: a window procedure turns messages into edits of the
// window's own text, while a per-window record attached at WM_NCCREATE keeps selection, limit,
// undo and flags. Typing, pasting, cutting and deleting first settle what is selected, then go
// through replace_selection, and when that answers true the caller runs changed to tell the
// parent. WM_SETTEXT and undo write the text directly instead. Line numbers are not stored: the
// line helpers scan the text for CR LF on each call. Notifications run the parent's code, which
// may destroy the control, so they come after the state is settled.
constexpr UINT kDefaultLimit = 32767;

// Positions are byte offsets into the window's text. sel_end may lie before sel_start when the
// selection was extended backwards, so code that needs a range takes it from ordered. undo_text
// means something only while can_undo is set.
struct EditData : WindowData {
    DWORD sel_start = 0;  // the anchor
    DWORD sel_end = 0;    // the caret
    UINT limit = kDefaultLimit;
    bool modified = false;
    char password = 0;
    std::string undo_text;
    bool can_undo = false;
};

EditData* data_of(HWND hwnd) { return window_data<EditData>(hwnd); }

bool multiline(const Window* w) { return (w->style & ES_MULTILINE) != 0; }

// The offset at which each line begins; there is at least one, even for empty text. "ab\r\ncd"
// gives 0 and 4, and "ab\r\n" also gives 0 and 4, the second line being empty. Writing the bound
// as i + 1 < size keeps it from wrapping round on an empty string.
std::vector<size_t> line_starts(const std::string& text) {
    std::vector<size_t> starts{0};
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(i + 2);
    }
    return starts;
}

size_t line_of(const std::string& text, size_t pos) {
    std::vector<size_t> starts = line_starts(text);
    size_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= pos) ++line;
    return line;
}

size_t line_length(const std::string& text, size_t line) {
    std::vector<size_t> starts = line_starts(text);
    if (line >= starts.size()) return 0;
    size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : text.size();
    return end - starts[line];
}

// The selection as a range with the lower offset first, whichever way it was made. An empty
// selection gives the caret twice.
std::pair<DWORD, DWORD> ordered(const EditData* d) {
    return {std::min(d->sel_start, d->sel_end), std::max(d->sel_start, d->sel_end)};
}

// Sets anchor and caret, clamped to the text so that later range arithmetic stays inside it. An
// end of -1 means the end of the text, so 0, -1 selects everything. The order is kept: 4, 1 in a
// text of five bytes leaves the anchor at 4 and the caret at 1.
void set_sel(HWND hwnd, long start, long end) {
    Window* w = window_of(hwnd);
    EditData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr) return;
    long size = static_cast<long>(w->text.size());
    if (start == -1) {
        // No selection: the caret stays where it was.
        d->sel_start = d->sel_end;
        return;
    }
    if (end == -1 || end > size) end = size;
    start = std::clamp(start, 0L, size);
    end = std::clamp(end, 0L, size);
    d->sel_start = static_cast<DWORD>(start);
    d->sel_end = static_cast<DWORD>(end);
}

// What typing a character does to it under the control's styles; 0 when it is refused.
char filtered(const Window* w, char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((w->style & ES_NUMBER) && !(u >= '0' && u <= '9')) return 0;
    if (w->style & ES_UPPERCASE) return static_cast<char>(cp1252_upper(u));
    // Bytes from 0x80 up are passed through unchanged here, while the upper-case branch maps them
    // by code page 1252.
    if ((w->style & ES_LOWERCASE) && u < 0x80) return static_cast<char>(std::tolower(u));
    return c;
}

// Replaces the selection with `text` (cut to the limit); answers whether the text changed.
// `user` is typing: it keeps undo and marks the control modified.
bool replace_selection(HWND hwnd, std::string text, bool keep_undo) {
    Window* w = window_of(hwnd);
    EditData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr) return false;
    auto [a, b] = ordered(d);
    // Room is the limit less what stays once the selection is gone: with limit 10, eight bytes of
    // text and three selected, five stay and five may come in. The comparison comes before the
    // subtraction because the values are unsigned and the text can already be longer than the
    // limit.
    size_t room = d->limit > w->text.size() - (b - a) ? d->limit - (w->text.size() - (b - a)) : 0;
    bool cut = text.size() > room;
    if (cut) text.resize(room);
    // Nothing to remove and nothing to insert: undo, caret and the modified flag are left as they
    // were. EN_MAXTEXT still goes out if the limit is what emptied the insertion.
    if (a == b && text.empty()) {
        if (cut) notify_parent(hwnd, EN_MAXTEXT);
        return false;
    }
    if (keep_undo) {
        d->undo_text = w->text;
        d->can_undo = true;
    }
    w->text.replace(a, b - a, text);
    d->sel_start = d->sel_end = static_cast<DWORD>(a + text.size());
    d->modified = true;
    // Sent once text, caret and flags are final, so a parent that reads the control in its handler
    // sees the finished edit.
    if (cut) notify_parent(hwnd, EN_MAXTEXT);
    return true;
}

// The parent may destroy the control while it handles EN_UPDATE, so the handle is checked again
// before EN_CHANGE. Callers must likewise not use their window or data pointers after this.
void changed(HWND hwnd) {
    notify_parent(hwnd, EN_UPDATE);
    if (IsWindow(hwnd)) notify_parent(hwnd, EN_CHANGE);
}

// Turns one typed character into an edit. Backspace and Enter are handled before the filter, so
// they work in a number field too; backspace inserts nothing and lets replace_selection delete a
// range.
void type_char(HWND hwnd, char c) {
    Window* w = window_of(hwnd);
    EditData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr) return;
    if (w->style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    std::string insert;
    if (c == '\b') {
        auto [a, b] = ordered(d);
        if (a == b) {
            if (a == 0) return;
            // With nothing selected, backspace selects what lies before the caret. CR LF goes as
            // one unit, or half a line end would remain: at offset 4 of "ab\r\ncd" it selects 2 to
            // 4, leaving "abcd".
            size_t back = (a >= 2 && w->text.compare(a - 2, 2, "\r\n") == 0) ? 2 : 1;
            d->sel_start = static_cast<DWORD>(a - back);
            d->sel_end = a;
        }
    } else if (c == '\r') {
        if (!multiline(w)) return;
        insert = "\r\n";
    } else {
        char f = filtered(w, c);
        if (f == 0) {
            MessageBeep(0);
            return;
        }
        insert.push_back(f);
    }
    size_t before = w->text.size();
    if (replace_selection(hwnd, insert, true)) {
        changed(hwnd);
    } else if (!insert.empty() && before >= d->limit) {
        MessageBeep(0);
    }
}

// The selection to the clipboard as text; a password field gives nothing away.
bool copy_selection(HWND hwnd) {
    Window* w = window_of(hwnd);
    EditData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr || d->password != 0) return false;
    auto [a, b] = ordered(d);
    if (a == b) return false;
    const std::string text = w->text.substr(a, b - a);
    // Clipboard memory has to be movable, and CF_TEXT ends in a zero byte, hence the extra one.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char* p = static_cast<char*>(GlobalLock(mem));
    if (p == nullptr) {
        if (mem) GlobalFree(mem);
        return false;
    }
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    if (!OpenClipboard(hwnd)) {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    const bool put = static_cast<bool>(SetClipboardData(CF_TEXT, mem));
    CloseClipboard();
    // After a successful SetClipboardData the memory belongs to the system and must not be freed
    // here; after a failure it is still ours.
    if (!put) GlobalFree(mem);
    return put;
}

// The clipboard's text in place of the selection, as if typed: a one-line field takes
// the first line only, line ends become CR LF, and the field's styles filter each
// character (a number field refuses text that is not all digits).
void paste_text(HWND hwnd) {
    Window* w = window_of(hwnd);
    EditData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr || !OpenClipboard(hwnd)) return;
    std::string text;
    const HGLOBAL mem = GetClipboardData(CF_TEXT);
    if (const char* p = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr) {
        // Copied out while the clipboard is open, as the memory belongs to the clipboard. The
        // block's size bounds the search for the terminator, so a block without one is not read
        // past its end.
        text.assign(p, strnlen(p, GlobalSize(mem)));
        GlobalUnlock(mem);
    }
    CloseClipboard();
    if (text.empty()) return;
    if (w->style & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    std::string insert;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (!multiline(w)) break;
            // Steps over the LF of a CR LF pair so that it counts as one line end. A lone CR or
            // lone LF becomes a full pair as well.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            insert += "\r\n";
            continue;
        }
        const char f = filtered(w, c);
        if (f == 0) {
            MessageBeep(0);
            // Leaves before the text is touched, so a refused character rejects the whole paste.
            // The accepted characters go in with a single replacement, which makes the paste one
            // undo step.
            return;
        }
        insert.push_back(f);
    }
    if (replace_selection(hwnd, insert, true)) changed(hwnd);
}

// Moves the caret end of the selection. With Shift held the anchor stays and the selection grows
// or shrinks; without it the anchor follows and the selection collapses, even when the caret could
// not move.
void move_caret(HWND hwnd, WPARAM key) {
    Window* w = window_of(hwnd);
    EditData* d = data_of(hwnd);
    if (w == nullptr || d == nullptr) return;
    bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    size_t caret = d->sel_end;
    const std::string& t = w->text;
    switch (key) {
        case VK_LEFT:
            if (caret > 0) caret -= (caret >= 2 && t.compare(caret - 2, 2, "\r\n") == 0) ? 2 : 1;
            break;
        case VK_RIGHT:
            if (caret < t.size()) caret += (t.compare(caret, 2, "\r\n") == 0) ? 2 : 1;
            break;
        case VK_HOME: caret = line_starts(t)[line_of(t, caret)]; break;
        case VK_END: {
            size_t line = line_of(t, caret);
            caret = line_starts(t)[line] + line_length(t, line);
            break;
        }
        case VK_UP:
        case VK_DOWN: {
            if (!multiline(w)) break;
            std::vector<size_t> starts = line_starts(t);
            size_t line = line_of(t, caret);
            // The column is a byte count from the line's start, cut to the target line's length.
            // In "hello\r\nab\r\nxyz", Down from offset 4 lands on 7 + 2 = 9, the end of "ab". The
            // wider column is not remembered: another Down goes to 11 + 2 = 13.
            size_t column = caret - starts[line];
            if (key == VK_UP && line == 0) break;
            if (key == VK_DOWN && line + 1 >= starts.size()) break;
            size_t target = key == VK_UP ? line - 1 : line + 1;
            caret = starts[target] + std::min(column, line_length(t, target));
            break;
        }
        // Other keys must leave the selection alone. Their key-down arrives before the character
        // they type, and collapsing here would make that character insert rather than replace.
        default: return;
    }
    d->sel_end = static_cast<DWORD>(caret);
    if (!extend) d->sel_start = d->sel_end;
}

// Copies a line without its line end and adds no terminator; the caller uses the returned count.
// The size word must be read first because the text overwrites it. A one-line control ignores the
// line number and gives its whole text.
LRESULT get_line(HWND hwnd, WPARAM line, LPARAM lparam) {
    Window* w = window_of(hwnd);
    auto* buffer = reinterpret_cast<char*>(lparam);
    if (w == nullptr || buffer == nullptr) return 0;
    WORD room;
    std::memcpy(&room, buffer, sizeof room);  // the first word of the buffer gives its size
    size_t index = multiline(w) ? line : 0;
    std::vector<size_t> starts = line_starts(w->text);
    if (!multiline(w)) starts = {0};
    if (index >= starts.size()) return 0;
    size_t length = multiline(w) ? line_length(w->text, index) : w->text.size();
    size_t n = std::min<size_t>(length, room);
    std::memcpy(buffer, w->text.data() + starts[index], n);
    return static_cast<LRESULT>(n);
}

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Window* w = window_of(hwnd);
    if (w == nullptr) return 0;
    EditData* d = data_of(hwnd);
    switch (msg) {
        case WM_NCCREATE: {
            auto data = std::make_unique<EditData>();
            if (w->style & ES_PASSWORD) data->password = '*';
            w->data = std::move(data);
            // The line-end pass below works on the text as it stands after DefWindowProc. It turns
            // "a\nb" into "a\r\nb" and leaves an existing CR LF alone, which the line helpers rely
            // on.
            LRESULT r = DefWindowProc(hwnd, msg, wparam, lparam);
            if (multiline(w)) {
                // A lone line feed in a multi-line text stands for a line end.
                std::string fixed;
                for (size_t i = 0; i < w->text.size(); ++i) {
                    if (w->text[i] == '\n' && (i == 0 || w->text[i - 1] != '\r')) fixed += '\r';
                    fixed += w->text[i];
                }
                w->text = fixed;
            }
            return r;
        }
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCSTR>(lparam);
            w->text = text ? text : "";
            if (d != nullptr) {
                d->sel_start = d->sel_end = 0;
                d->modified = false;
                // The saved text belongs to the content just replaced, so undo must not bring it
                // back.
                d->can_undo = false;
            }
            // A multi-line control's text set this way tells no change, as in Win32.
            if (!multiline(w)) changed(hwnd);
            return TRUE;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            auto* m = reinterpret_cast<const MSG*>(lparam);
            // Enter starts a new line of a control that wants it: its key and the character
            // it types both come here rather than press the dialog's default button.
            if (multiline(w) && m != nullptr && (w->style & ES_WANTRETURN) &&
                ((m->message == WM_KEYDOWN && m->wParam == VK_RETURN) || (m->message == WM_CHAR && m->wParam == '\r')))
                code |= DLGC_WANTMESSAGE;
            if (m != nullptr && m->message == WM_KEYDOWN && combobox_takes_key(hwnd, m->wParam)) code |= DLGC_WANTMESSAGE;
            return code;
        }
        case EM_GETSEL: {
            if (d == nullptr) return 0;
            auto [a, b] = ordered(d);
            if (wparam) *reinterpret_cast<DWORD*>(wparam) = a;
            if (lparam) *reinterpret_cast<DWORD*>(lparam) = b;
            // The out pointers receive the full offsets; the packed result has 16 bits for each,
            // so larger offsets are held at 0xFFFF.
            return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
        }
        case EM_SETSEL:
            // Narrowing to int first turns a 32-bit 0xFFFFFFFF in a 64-bit parameter back into -1,
            // the value set_sel tests for.
            set_sel(hwnd, static_cast<long>(static_cast<int>(wparam)), static_cast<long>(static_cast<int>(lparam)));
            return 0;
        case EM_REPLACESEL:
            if (replace_selection(hwnd, lparam ? reinterpret_cast<LPCSTR>(lparam) : "", wparam != 0)) changed(hwnd);
            return 0;
        case EM_LIMITTEXT:
            // Zero asks for the largest limit. Text already longer than a new limit is kept; the
            // limit acts on later insertions.
            if (d != nullptr) d->limit = wparam ? static_cast<UINT>(wparam) : 0x7FFFFFFEu;
            return 0;
        case EM_GETLIMITTEXT:
            return d ? d->limit : 0;
        case EM_GETLINECOUNT:
            return multiline(w) ? static_cast<LRESULT>(line_starts(w->text).size()) : 1;
        case EM_GETLINE:
            return get_line(hwnd, wparam, lparam);
        case EM_LINEINDEX: {
            std::vector<size_t> starts = line_starts(w->text);
            // -1 asks for the line holding the caret. A line number past the end answers -1.
            size_t line = static_cast<int>(wparam) == -1 ? line_of(w->text, d ? d->sel_end : 0) : wparam;
            if (!multiline(w)) return line == 0 ? 0 : -1;
            return line < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
        }
        case EM_LINEFROMCHAR: {
            size_t pos = static_cast<int>(wparam) == -1 ? (d ? ordered(d).first : 0) : wparam;
            return multiline(w) ? static_cast<LRESULT>(line_of(w->text, std::min(pos, w->text.size()))) : 0;
        }
        case EM_LINELENGTH: {
            if (!multiline(w)) return static_cast<LRESULT>(w->text.size());
            size_t pos = static_cast<int>(wparam) == -1 ? (d ? ordered(d).first : 0) : wparam;
            return static_cast<LRESULT>(line_length(w->text, line_of(w->text, std::min(pos, w->text.size()))));
        }
        case EM_GETMODIFY:
            return d && d->modified;
        case EM_SETMODIFY:
            if (d != nullptr) d->modified = wparam != 0;
            return 0;
        case EM_CANUNDO:
            return d && d->can_undo;
        case EM_UNDO:
        case WM_UNDO:
            if (d == nullptr || !d->can_undo) return FALSE;
            // The swap keeps the undone text as the next undo, and can_undo stays set, so a second
            // undo restores the edit.
            std::swap(w->text, d->undo_text);
            d->sel_start = d->sel_end = static_cast<DWORD>(w->text.size());
            changed(hwnd);
            return TRUE;
        case EM_EMPTYUNDOBUFFER:
            if (d != nullptr) d->can_undo = false;
            return 0;
        case EM_SETREADONLY:
            if (wparam) w->style |= ES_READONLY;
            else w->style &= ~ES_READONLY;
            return TRUE;
        case EM_SETPASSWORDCHAR:
            if (d != nullptr) d->password = static_cast<char>(wparam);
            return 0;
        case EM_GETPASSWORDCHAR:
            return d ? static_cast<unsigned char>(d->password) : 0;
        case EM_GETFIRSTVISIBLELINE:
            return 0;
        case EM_SCROLLCARET:
            return TRUE;
        case EM_GETRECT:
            if (lparam) GetClientRect(hwnd, reinterpret_cast<RECT*>(lparam));
            return 0;
        case WM_COPY:
            copy_selection(hwnd);
            return 0;
        case WM_CUT:
            // The order of the tests matters: the selection is deleted only after the copy has
            // reached the clipboard.
            if (!(w->style & ES_READONLY) && copy_selection(hwnd) && replace_selection(hwnd, "", true)) changed(hwnd);
            return 0;
        case WM_PASTE:
            paste_text(hwnd);
            return 0;
        case WM_CLEAR:
            if (!(w->style & ES_READONLY) && replace_selection(hwnd, "", true)) changed(hwnd);
            return 0;
        case WM_CHAR:
            if (wparam == VK_ESCAPE) {
                // Esc in a multi-line control of a dialog closes the dialog.
                if (multiline(w) && IsWindow(w->parent)) PostMessage(w->parent, WM_CLOSE, 0, 0);
                return 0;
            }
            if (wparam == 0x01) {  // Ctrl+A selects the whole text
                set_sel(hwnd, 0, -1);
                return 0;
            }
            // Other control characters are keys: none enters the text.
            if (wparam == '\t' || (wparam < 0x20 && wparam != '\b' && wparam != '\r')) return 0;
            type_char(hwnd, static_cast<char>(wparam));
            return 0;
        case WM_KEYDOWN:
            // Keys the combo box claims go to it as the parent before any editing here.
            if (combobox_takes_key(hwnd, wparam)) return SendMessage(w->parent, msg, wparam, lparam);
            if (wparam == VK_DELETE) {
                if (w->style & ES_READONLY || d == nullptr) return 0;
                auto [a, b] = ordered(d);
                // With no selection, Delete selects the character after the caret, or a whole CR
                // LF. At the end of the text the range stays empty, replace_selection answers
                // false and the parent hears nothing.
                if (a == b && b < w->text.size()) {
                    d->sel_start = a;
                    d->sel_end = static_cast<DWORD>(b + (w->text.compare(b, 2, "\r\n") == 0 ? 2 : 1));
                }
                if (replace_selection(hwnd, "", true)) changed(hwnd);
                return 0;
            }
            move_caret(hwnd, wparam);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            return 0;
        case WM_SETFOCUS:
            notify_parent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notify_parent(hwnd, EN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

// Types into a control on a caller's behalf, with the same filter as the keyboard. A combo box
// passes the work to its edit child. Refused characters are skipped and the rest still goes in, so
// true does not mean that all of `typed` was accepted.
bool control_type_text(HWND control, const std::string& typed, std::string* why) {
    Window* w = window_of(control);
    if (w == nullptr) return false;
    if (window_is_class(control, "COMBOBOX")) {
        HWND edit = GetDlgItem(control, 1001);
        if (!edit) {
            *why = "takes no typing (a drop-down list): use select";
            return false;
        }
        return control_type_text(edit, typed, why);
    }
    if (!window_is_class(control, "EDIT")) {
        *why = "is no edit control";
        return false;
    }
    if (w->style & ES_READONLY) {
        *why = "is read-only";
        return false;
    }
    // Everything is replaced, as a user would select it all and type.
    std::string text;
    for (size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        if (c == '\n') {
            if (!multiline(w)) continue;
            text += "\r\n";
            continue;
        }
        // CR is dropped because LF alone makes the line end; "\r\n" in the input therefore gives
        // one line end, not two.
        if (c == '\r') continue;
        char f = filtered(w, c);
        if (f == 0) {
            MessageBeep(0);  // a character the field refuses, as when typed
            continue;
        }
        text.push_back(f);
    }
    // Selecting everything first gives the new text the whole limit as room and makes the
    // replacement a single undo step.
    set_sel(control, 0, -1);
    bool differs = text != w->text;
    if (replace_selection(control, text, true) || differs) changed(control);
    return true;
}

void register_edit_class() { register_system_class("EDIT", edit_proc, CS_DBLCLKS, 0, IDC_IBEAM); }

}  // namespace kr
