// Base types of our Win32 layer.
//
// Integer types have the Win32 widths on a 64-bit Linux build: LONG and DWORD are
// 32 bits, WPARAM/LPARAM/LRESULT are pointer-sized. Handles are 32-bit values from the
// typed handle tables of kr/handles.h, so that they fit the 32-bit fields in which the
// drawing records and the macro interface keep them. Each handle kind is its own type:
// passing a pen where a window is expected does not compile, while the C-style casts
// the Win32 idiom uses ((HPEN)SelectObject(...), (HWND)lParam) still work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef uint16_t ATOM;
typedef uint32_t COLORREF;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI
#define CALLBACK
#define APIENTRY

#define MAX_PATH 260

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((uintptr_t)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((uintptr_t)(w)) >> 8) & 0xff))
#define MAKELONG(a, b) ((LONG)(((WORD)(((uintptr_t)(a)) & 0xffff)) | ((DWORD)((WORD)(((uintptr_t)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// The kinds of handle. The value is also the tag of the handle table slot, so a
// handle of one kind is never taken for another.
enum class HandleKind : uint16_t {
    None = 0,
    Kernel,       // HANDLE: files, find handles, events
    Global,       // HGLOBAL: global memory blocks
    Module,       // HINSTANCE / HMODULE
    Key,          // HKEY: registry keys
    Window,       // HWND
    Menu,         // HMENU
    Accel,        // HACCEL
    Icon,         // HICON
    Cursor,       // HCURSOR
    Dc,           // HDC
    Pen,          // HPEN
    Brush,        // HBRUSH
    Font,         // HFONT
    Bitmap,       // HBITMAP
    Palette,      // HPALETTE
    Region,       // HRGN
    Metafile,     // HMETAFILE
    EnhMetafile,  // HENHMETAFILE
    Drop,         // HDROP
    Resource,     // HRSRC
    Hook,         // HHOOK
    GdiAny,       // HGDIOBJ: any of Pen..Region
    // Kinds from here on belong to the system above the platform: the 32-bit stand-ins
    // for pointers kept in 32-bit fields (see kr/handles.h).
    FirstUser = 100,
};

template <HandleKind K>
constexpr bool kIsGdiKind = K == HandleKind::Pen || K == HandleKind::Brush || K == HandleKind::Font ||
                            K == HandleKind::Bitmap || K == HandleKind::Palette || K == HandleKind::Region;

// A 32-bit handle of kind K. 0 is the null handle.
template <HandleKind K>
struct Handle32 {
    uint32_t v = 0;

    constexpr Handle32() = default;
    constexpr Handle32(std::nullptr_t) {}  // also takes NULL and a literal 0
    constexpr explicit Handle32(uint32_t raw) : v(raw) {}
    // Integral and pointer-sized values convert explicitly, as (HWND)lParam does.
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, uint32_t>>>
    constexpr explicit Handle32(T raw) : v(static_cast<uint32_t>(raw)) {}
    // Any other handle kind converts explicitly, as (HPEN)SelectObject(...) does...
    template <HandleKind J, typename = std::enable_if_t<J != K && !(K == HandleKind::GdiAny && kIsGdiKind<J>)>,
              int = 0>
    constexpr explicit Handle32(Handle32<J> other) : v(other.v) {}
    // ...and a pen, brush, font, bitmap, palette or region passes as HGDIOBJ as it is.
    template <HandleKind J, typename = std::enable_if_t<K == HandleKind::GdiAny && kIsGdiKind<J>>>
    constexpr Handle32(Handle32<J> other) : v(other.v) {}

    constexpr explicit operator bool() const { return v != 0; }
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    constexpr explicit operator T() const { return static_cast<T>(v); }

    friend constexpr bool operator==(Handle32 a, Handle32 b) { return a.v == b.v; }
    friend constexpr bool operator!=(Handle32 a, Handle32 b) { return a.v != b.v; }
    friend constexpr bool operator<(Handle32 a, Handle32 b) { return a.v < b.v; }
};

template <HandleKind K>
struct std::hash<Handle32<K>> {
    size_t operator()(Handle32<K> h) const noexcept { return std::hash<uint32_t>()(h.v); }
};

typedef Handle32<HandleKind::Kernel> HANDLE;
typedef Handle32<HandleKind::Global> HGLOBAL;
typedef HGLOBAL HLOCAL;
typedef Handle32<HandleKind::Module> HINSTANCE;
typedef HINSTANCE HMODULE;
typedef Handle32<HandleKind::Key> HKEY;
typedef Handle32<HandleKind::Window> HWND;
typedef Handle32<HandleKind::Menu> HMENU;
typedef Handle32<HandleKind::Accel> HACCEL;
typedef Handle32<HandleKind::Icon> HICON;
typedef Handle32<HandleKind::Cursor> HCURSOR;
typedef Handle32<HandleKind::Dc> HDC;
typedef Handle32<HandleKind::Pen> HPEN;
typedef Handle32<HandleKind::Brush> HBRUSH;
typedef Handle32<HandleKind::Font> HFONT;
typedef Handle32<HandleKind::Bitmap> HBITMAP;
typedef Handle32<HandleKind::Palette> HPALETTE;
typedef Handle32<HandleKind::Region> HRGN;
typedef Handle32<HandleKind::Metafile> HMETAFILE;
typedef Handle32<HandleKind::EnhMetafile> HENHMETAFILE;
typedef Handle32<HandleKind::Drop> HDROP;
typedef Handle32<HandleKind::Resource> HRSRC;
typedef Handle32<HandleKind::Hook> HHOOK;
typedef Handle32<HandleKind::GdiAny> HGDIOBJ;

static_assert(sizeof(HWND) == 4, "handles are 32 bits");
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4, "LONG and DWORD are 32 bits");

#define INVALID_HANDLE_VALUE (HANDLE(0xFFFFFFFFu))

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINTS {
    SHORT x;
    SHORT y;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
