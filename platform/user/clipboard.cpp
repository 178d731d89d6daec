// The clipboard: blocks of global memory by format, handed over by SetClipboardData and
// lent out by GetClipboardData while the clipboard is open. Text is shared with the
// desktop when the window driver offers its clipboard; otherwise it stays here, as
// pictures and bitmaps always do (the window driver's clipboard carries text only).
// CF_BITMAP's handle is a bitmap (HBITMAP) passed in the HGLOBAL slot.
#include <cstring>
#include <map>
#include <string>

#include "kr/driver.h"
#include "kr/handles.h"
#include "user/window.h"
#include "win32.h"

namespace kr {
namespace {

struct Clipboard {
    bool open = false;
    HWND open_by;
    HWND owner;
    std::map<UINT, HGLOBAL> data;
    std::string put_text;  // the text last given to the desktop, to know it again
    DWORD sequence = 0;
};

Clipboard& clip() {
    static Clipboard c;
    return c;
}

// Frees a block the clipboard owns; a picture's block takes its metafile with it, and
// a bitmap's handle is the bitmap itself.
void release(UINT format, HGLOBAL mem) {
    if (format == CF_BITMAP && handle_kind(mem.v) == HandleKind::Bitmap) {
        DeleteObject(HBITMAP(mem));
        return;
    }
    if (format == CF_METAFILEPICT && mem && GlobalSize(mem) >= sizeof(METAFILEPICT)) {
        if (const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(mem))) {
            DeleteMetaFile(pict->hMF);
            GlobalUnlock(mem);
        }
    }
    GlobalFree(mem);
}

void free_all() {
    for (auto& [format, mem] : clip().data) release(format, mem);
    clip().data.clear();
}

std::string text_of(HGLOBAL mem) {
    const char* p = static_cast<const char*>(GlobalLock(mem));
    if (p == nullptr) return std::string();
    SIZE_T size = GlobalSize(mem);
    std::string text(p, strnlen(p, size));
    GlobalUnlock(mem);
    return text;
}

HGLOBAL block_of(const std::string& text) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (char* p = static_cast<char*>(GlobalLock(mem))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
    }
    return mem;
}

// The desktop's text, when it holds some that did not come from here.
bool desktop_text(std::string* text) {
    const DriverClipboard& d = driver_clipboard();
    return d.get_text != nullptr && d.get_text(text);
}

}  // namespace
}  // namespace kr

BOOL OpenClipboard(HWND owner) {
    kr::Clipboard& c = kr::clip();
    if (owner && !IsWindow(owner)) return FALSE;
    if (c.open) return c.open_by == owner ? TRUE : FALSE;
    c.open = true;
    c.open_by = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    kr::Clipboard& c = kr::clip();
    if (!c.open) return FALSE;
    c.open = false;
    c.open_by = HWND();
    return TRUE;
}

BOOL EmptyClipboard() {
    kr::Clipboard& c = kr::clip();
    if (!c.open) return FALSE;
    kr::free_all();
    c.owner = c.open_by;
    ++c.sequence;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
    kr::Clipboard& c = kr::clip();
    if (!c.open || format == 0) return HGLOBAL();
    auto found = c.data.find(format);
    if (found != c.data.end() && found->second != data) kr::release(format, found->second);
    c.data[format] = data;
    ++c.sequence;
    if (format == CF_TEXT && data) {
        const kr::DriverClipboard& d = kr::driver_clipboard();
        if (d.put_text != nullptr) {
            c.put_text = kr::text_of(data);
            d.put_text(c.put_text);
        }
    }
    return data;
}

HGLOBAL GetClipboardData(UINT format) {
    kr::Clipboard& c = kr::clip();
    if (!c.open) return HGLOBAL();
    if (format == CF_TEXT) {
        // Another program's text on the desktop replaces what was here.
        std::string text;
        if (kr::desktop_text(&text) && text != c.put_text) {
            auto found = c.data.find(CF_TEXT);
            if (found != c.data.end()) GlobalFree(found->second);
            c.data[CF_TEXT] = kr::block_of(text);
            c.put_text = text;
        }
    }
    auto found = c.data.find(format);
    return found == c.data.end() ? HGLOBAL() : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    kr::Clipboard& c = kr::clip();
    if (c.data.count(format) != 0) return TRUE;
    std::string text;
    return format == CF_TEXT && kr::desktop_text(&text) ? TRUE : FALSE;
}

UINT RegisterClipboardFormat(LPCSTR name) {
    if (name == nullptr || *name == '\0') return 0;
    return kr::atom_add(name);
}

HWND GetClipboardOwner() { return kr::clip().owner; }

int CountClipboardFormats() {
    kr::Clipboard& c = kr::clip();
    std::string text;
    bool extra = c.data.count(CF_TEXT) == 0 && kr::desktop_text(&text);
    return static_cast<int>(c.data.size()) + (extra ? 1 : 0);
}

UINT EnumClipboardFormats(UINT format) {
    kr::Clipboard& c = kr::clip();
    if (!c.open) return 0;
    auto next = format == 0 ? c.data.begin() : c.data.upper_bound(format);
    return next == c.data.end() ? 0 : next->first;
}

DWORD GetClipboardSequenceNumber() { return kr::clip().sequence; }
