// Cursors and icons: the standard ones by number, a module's own from its resources, and
// cursors made from masks. The current cursor and the show count are the window layer's;
// the driver shows them (kr/user_state.h).
#include <algorithm>
#include <map>
#include <memory>

#include "kr/handles.h"
#include "kr/modules.h"
#include "kr/resources.h"
#include "kr/user_state.h"
#include "user/theme.h"
#include "user/window.h"

namespace kr {
namespace {

// The object behind a cursor or icon handle, owned through the handle table as a raw pointer.
// `group` may point at this object's own `own`, so a copied or moved object would keep a pointer
// into the old one; it stays on the heap at a fixed address.
struct CursorObject {
    std::string name;                  // what it was loaded as
    const IconGroup* group = nullptr;  // a module's picture, or `own`
    bool made = false;                 // CreateCursor: DestroyCursor frees it
    IconGroup own;
};

struct CursorTable {
    // An entry can outlive its handle, so load() checks the handle before reusing it and
    // overwrites the entry when it is dead.
    std::map<std::string, uint32_t> loaded;  // "<module>|<name>" -> handle, cursors and icons apart
    HCURSOR current;
    // Zero or more means shown, so the cursor starts visible.
    int show_count = 0;
};

CursorTable& table() {
    static CursorTable t;
    return t;
}

struct StandardName {
    int id;
    const char* name;
};
constexpr StandardName kStandardCursors[] = {
    {32512, "IDC_ARROW"},    {32513, "IDC_IBEAM"},    {32514, "IDC_WAIT"},        {32515, "IDC_CROSS"},
    {32516, "IDC_UPARROW"},  {32640, "IDC_SIZE"},     {32641, "IDC_ICON"},        {32642, "IDC_SIZENWSE"},
    {32643, "IDC_SIZENESW"}, {32644, "IDC_SIZEWE"},   {32645, "IDC_SIZENS"},      {32646, "IDC_SIZEALL"},
    {32648, "IDC_NO"},       {32649, "IDC_HAND"},     {32650, "IDC_APPSTARTING"}, {32651, "IDC_HELP"},
};
constexpr StandardName kStandardIcons[] = {
    {32512, "IDI_APPLICATION"}, {32513, "IDI_HAND"},     {32514, "IDI_QUESTION"},
    {32515, "IDI_EXCLAMATION"}, {32516, "IDI_ASTERISK"}, {32517, "IDI_WINLOGO"},
};

// A name below 0x10000 is an integer id carried in the pointer's bits. It must be tested before
// the name is read as a string.
bool is_number(LPCSTR name) { return reinterpret_cast<ULONG_PTR>(name) < 0x10000; }

// Folds ASCII letters to upper case, so "Hand" and "HAND" share one key. The number 101 becomes
// "#101", the same key as the string "#101".
std::string name_key(LPCSTR name) {
    if (is_number(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    std::string key = name;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// Shared body of LoadCursor and LoadIcon. It finds the name first, in the standard list or in the
// module's resources, and creates an object only if no live handle exists for the same key. A null
// name, an unknown id or a missing resource gives a null handle.
template <typename H>
H load(HandleKind kind, HINSTANCE instance, LPCSTR name, bool cursor) {
    if (name == nullptr) return H();
    std::string module;
    const IconGroup* group = nullptr;
    std::string shown;
    if (!instance) {
        // The standard cursors and icons, by number only; they have no picture of their
        // own here (the driver draws them).
        if (!is_number(name)) return H();
        int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
        const StandardName* first = cursor ? std::begin(kStandardCursors) : std::begin(kStandardIcons);
        const StandardName* last = cursor ? std::end(kStandardCursors) : std::end(kStandardIcons);
        const StandardName* found = std::find_if(first, last, [id](const StandardName& s) { return s.id == id; });
        if (found == last) return H();
        shown = found->name;
    } else {
        module = module_base_name(HMODULE(instance.v));
        const ResourceTable* resources = module_resources(HMODULE(instance.v));
        if (resources == nullptr) return H();
        group = cursor ? find_cursor(resources, name) : find_icon(resources, name);
        if (group == nullptr) return H();
        shown = is_number(name) ? name_key(name) : std::string(name);
    }
    // The prefix is needed because both standard lists use the same numbers: 32512 gives
    // "C||#32512" for the arrow and "I||#32512" for the application icon.
    std::string key = std::string(cursor ? "C|" : "I|") + module + "|" + name_key(name);
    CursorTable& t = table();
    auto found = t.loaded.find(key);
    // Repeated loads return the same handle, which is why destroying a loaded cursor must not free
    // it for its other users.
    if (found != t.loaded.end() && handle_get(found->second, kind) != nullptr) return H(found->second);
    auto object = std::make_unique<CursorObject>();
    object->name = shown;
    object->group = group;
    // The unique_ptr keeps ownership until a handle exists, so a failed handle_new frees the
    // object on return.
    uint32_t raw = handle_new(kind, object.get());
    if (raw == 0) return H();
    object.release();
    t.loaded[key] = raw;
    return H(raw);
}

// The cast relies on handles of both kinds being made here with a CursorObject behind them.
// Callers must test for null, which stands for a handle without such an object.
CursorObject* object_of(uint32_t handle, HandleKind kind) { return static_cast<CursorObject*>(handle_get(handle, kind)); }

}  // namespace

HCURSOR standard_cursor(LPCSTR id) { return LoadCursor(HINSTANCE(), id); }

// Takes a snapshot of the current cursor. A standard cursor has no group and yields just its name;
// a module's or a made cursor also yields the image that suits the system cursor size. Without a
// current cursor the name stays empty.
CursorState cursor_state() {
    CursorTable& t = table();
    CursorState s;
    s.cursor = t.current;
    s.shown = t.show_count >= 0;
    if (CursorObject* c = object_of(t.current.v, HandleKind::Cursor)) {
        s.name = c->name;
        if (c->group != nullptr && !c->group->images.empty()) {
            s.image = icon_best_image(*c->group, GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR));
        }
    }
    return s;
}

std::string cursor_name(HCURSOR cursor) {
    CursorObject* c = object_of(cursor.v, HandleKind::Cursor);
    return c ? c->name : std::string();
}

std::string icon_name(HICON icon) {
    CursorObject* c = object_of(icon.v, HandleKind::Icon);
    return c ? c->name : std::string();
}

// Leaves the `loaded` map alone, so handles from earlier loads are still reused afterwards.
void cursor_reset() {
    CursorTable& t = table();
    t.current = HCURSOR();
    t.show_count = 0;
}

}  // namespace kr

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    return kr::load<HCURSOR>(HandleKind::Cursor, instance, name, true);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return kr::load<HICON>(HandleKind::Icon, instance, name, false); }

// Returns the previous cursor in every case. A null handle is accepted and clears the current
// cursor, while a handle that is not a cursor changes nothing.
HCURSOR SetCursor(HCURSOR cursor) {
    kr::CursorTable& t = kr::table();
    HCURSOR old = t.current;
    if (cursor && kr::object_of(cursor.v, HandleKind::Cursor) == nullptr) return old;
    t.current = cursor;
    return old;
}

HCURSOR GetCursor() { return kr::table().current; }

// The calls count rather than switch: two hides from 0 give -2, and it takes two shows to reach 0
// and make the cursor visible again.
int ShowCursor(BOOL show) {
    kr::CursorTable& t = kr::table();
    t.show_count += show ? 1 : -1;
    return t.show_count;
}

HCURSOR CreateCursor(HINSTANCE, int hotspot_x, int hotspot_y, int width, int height, const void* and_mask,
                     const void* xor_mask) {
    // The size limit also bounds the buffers allocated below: at most 256 by 256 entries each.
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || and_mask == nullptr || xor_mask == nullptr) {
        return HCURSOR();
    }
    auto object = std::make_unique<kr::CursorObject>();
    object->made = true;
    kr::IconImage image;
    image.width = width;
    image.height = height;
    image.hotspot_x = hotspot_x;
    image.hotspot_y = hotspot_y;
    image.pixels.resize(static_cast<size_t>(width) * height);
    image.invert.assign(static_cast<size_t>(width) * height, 0);
    // Rows of both masks are padded to 16 bits. AND 1 keeps the screen (XOR 1 inverts
    // it); AND 0 paints black or white.
    int row_bytes = (width + 15) / 16 * 2;
    // The leftmost pixel is the highest bit of its byte. A mask 17 pixels wide has 4-byte rows, so
    // x = 9, y = 1 reads byte 1 * 4 + 1 = 5 and shifts it right by 6.
    auto bit = [&](const void* mask, int x, int y) {
        const auto* bytes = static_cast<const uint8_t*>(mask);
        return (bytes[y * row_bytes + x / 8] >> (7 - x % 8)) & 1;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            int a = bit(and_mask, x, y), b = bit(xor_mask, x, y);
            // A screen-keeping pixel is stored as fully transparent zero; the separate invert flag
            // tells "invert" from "leave alone", which the pixel value cannot do.
            image.pixels[i] = a ? 0x00000000u : (b ? 0xFFFFFFFFu : 0xFF000000u);
            image.invert[i] = static_cast<uint8_t>(a && b);
        }
    }
    object->own.cursor = true;
    object->own.images.push_back(std::move(image));
    object->group = &object->own;
    uint32_t raw = kr::handle_new(HandleKind::Cursor, object.get());
    if (raw == 0) return HCURSOR();
    object.release();
    return HCURSOR(raw);
}

// Frees just the cursors made by CreateCursor. A loaded one is shared through the table, so the
// call reports success and leaves it alive.
BOOL DestroyCursor(HCURSOR cursor) {
    kr::CursorObject* c = kr::object_of(cursor.v, HandleKind::Cursor);
    if (c == nullptr) return FALSE;
    if (c->made) {
        // Done before the handle is freed, so the table does not go on naming a dead cursor.
        if (kr::table().current == cursor) kr::table().current = HCURSOR();
        kr::handle_free(cursor.v, HandleKind::Cursor);
        delete c;
    }
    return TRUE;
}

// Frees nothing: icons from LoadIcon are shared in the same way as loaded cursors.
BOOL DestroyIcon(HICON icon) { return kr::object_of(icon.v, HandleKind::Icon) != nullptr ? TRUE : FALSE; }

namespace kr {

// Answers in one of two ways: the best image of the group, or null with the standard icon's number
// in `standard`. Null with 0 there means the handle is no icon, or its name is not in the standard
// list.
const IconImage* icon_image(HICON icon, int w, int h, int* standard) {
    if (standard) *standard = 0;
    CursorObject* c = object_of(icon.v, HandleKind::Icon);
    if (c == nullptr) return nullptr;
    if (c->group != nullptr && !c->group->images.empty()) return icon_best_image(*c->group, w, h);
    // The object keeps no number, so it is found again by name: "IDI_HAND" gives 32513.
    for (const StandardName& s : kStandardIcons) {
        if (c->name == s.name && standard) *standard = s.id;
    }
    return nullptr;
}

}  // namespace kr
