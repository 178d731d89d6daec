// Identifiers, their registry text, task memory and the runtime's wide text.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kr/codepage.h"
#include "ole_internal.h"

// Holds the interface and class identifiers and converts text between the forms the OLE code
// needs. A GUID becomes braced registry text in kr_guid_text and is read back by kr_guid_parse;
// StringFromGUID2 and CLSIDFromString wrap these two for wide text. Narrow text is Windows-1252,
// wide text is UTF-16, and UTF-8 is the bridge: kr_wide and kr_narrow go through it in opposite
// directions. The functions share no changing state, so they may be called in any order.
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The well-known values: files and the registry of other tools carry them.
#define KR_STD_IID(name, d1) const IID name = {d1, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
// The entries differ in Data1 alone; the macro supplies the rest. IID_IStream thus reads
// {0000000C-0000-0000-C000-000000000046}.
KR_STD_IID(IID_IUnknown, 0x00000000);
KR_STD_IID(IID_IClassFactory, 0x00000001);
KR_STD_IID(IID_IMoniker, 0x0000000F);
KR_STD_IID(IID_IRunningObjectTable, 0x00000010);
KR_STD_IID(IID_IOleLink, 0x0000011D);
KR_STD_IID(IID_ILockBytes, 0x0000000A);
KR_STD_IID(IID_IStorage, 0x0000000B);
KR_STD_IID(IID_IStream, 0x0000000C);
KR_STD_IID(IID_IEnumSTATSTG, 0x0000000D);
KR_STD_IID(IID_IBindCtx, 0x0000000E);
KR_STD_IID(IID_IAdviseSink, 0x0000010F);
KR_STD_IID(IID_IDataObject, 0x0000010E);
KR_STD_IID(IID_IEnumFORMATETC, 0x00000103);
KR_STD_IID(IID_IPersist, 0x0000010C);
KR_STD_IID(IID_IPersistStream, 0x00000109);
KR_STD_IID(IID_IPersistStorage, 0x0000010A);
KR_STD_IID(IID_IPersistFile, 0x0000010B);
KR_STD_IID(IID_IOleObject, 0x00000112);
KR_STD_IID(IID_IOleClientSite, 0x00000118);
KR_STD_IID(IID_IOleContainer, 0x0000011B);
KR_STD_IID(IID_IOleItemContainer, 0x0000011C);
KR_STD_IID(IID_IViewObject, 0x0000010D);
KR_STD_IID(IID_IViewObject2, 0x00000127);
KR_STD_IID(IID_IRunnableObject, 0x00000126);
KR_STD_IID(IID_IDropTarget, 0x00000122);
KR_STD_IID(IID_IDropSource, 0x00000121);
KR_STD_IID(IID_IAdviseSink2, 0x00000125);
KR_STD_IID(IID_IOleAdviseHolder, 0x00000111);
KR_STD_IID(IID_IDataAdviseHolder, 0x00000110);
KR_STD_IID(IID_ISequentialStream, 0x0C733A30);
KR_STD_IID(CLSID_StaticMetafile, 0x00000315);
KR_STD_IID(CLSID_StaticDib, 0x00000316);
KR_STD_IID(CLSID_Package, 0x0003000C);
#undef KR_STD_IID
// Ours: the links dialogs' container.
const IID IID_IOleUILinkContainer = {0x6B1E0A41, 0x3C72, 0x4D0B, {0x9E, 0x55, 0x2F, 0x18, 0x7C, 0x61, 0xA4, 0x03}};

// malloc(0) may return null, which a caller would take for exhausted memory, so an empty request
// asks for one byte.
void* CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

// The result has 38 characters with upper-case digits, so it fits the 40-byte buffer with its
// terminator. kr_guid_parse expects this same layout.
std::string kr_guid_text(REFGUID g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads exactly `digits` hex digits and writes *out on success alone. More than 8 digits would
// push the first ones out of the 32-bit value.
bool hex_field(const char* text, int digits, uint32_t* out) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hex_digit(text[i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    *out = v;
    return true;
}
}  // namespace

bool kr_guid_parse(const char* text, GUID* out) {
    // The length test comes first, so the fixed positions read below all lie inside the text.
    if (text == nullptr || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    // Filled on the side, so that *out stays untouched when a later field is bad.
    GUID g{};
    uint32_t v = 0;
    if (!hex_field(text + 1, 8, &v)) return false;
    g.Data1 = v;
    if (!hex_field(text + 10, 4, &v)) return false;
    g.Data2 = static_cast<uint16_t>(v);
    if (!hex_field(text + 15, 4, &v)) return false;
    g.Data3 = static_cast<uint16_t>(v);
    // Start of each Data4 byte in the text: two bytes before the dash at 24, six after it.
    static const int kAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex_field(text + kAt[i], 2, &v)) return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    *out = g;
    return true;
}

// `chars` counts characters with the terminator. Success returns 39; a null or too small buffer
// returns 0 and nothing is written.
int StringFromGUID2(REFGUID guid, LPOLESTR into, int chars) {
    const std::string text = kr_guid_text(guid);
    if (into == nullptr || chars < static_cast<int>(text.size()) + 1) return 0;
    for (size_t i = 0; i < text.size(); ++i) into[i] = static_cast<OLECHAR>(text[i]);
    into[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = GUID_NULL;
    // A null text is accepted and means GUID_NULL. Malformed text leaves GUID_NULL in *out too,
    // but with an error code.
    if (text == nullptr) return S_OK;
    return kr_guid_parse(kr_narrow(text).c_str(), out) ? S_OK : CO_E_CLASSSTRING;
}

// Counts UTF-16 units, not characters: a surrogate pair counts as 2. Null counts as 0.
size_t kr_wide_length(LPCOLESTR text) {
    size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

std::u16string kr_wide(const char* text) {
    if (text == nullptr) return {};
    return kr_utf8_to_utf16(kr::cp1252_to_utf8(text));
}

std::string kr_utf16_to_utf8(LPCOLESTR text) {
    std::string utf8;
    const size_t n = kr_wide_length(text);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = text[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
        // written below as F0 9F 98 80.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no UTF-8 form, so it becomes a question mark.
            cp = '?';
        }
        if (cp < 0x80) {
            utf8.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return utf8;
}

// Expects well-formed UTF-8. The lead byte tells how many bytes follow, and each adds six bits: E2
// 82 AC gives 2, then 0x82, then 0x20AC. A sequence cut off by the end of the string stops there.
std::u16string kr_utf8_to_utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t v = c;
        int more = 0;
        if (c >= 0xF0) v = c & 0x07, more = 3;
        else if (c >= 0xE0) v = c & 0x0F, more = 2;
        else if (c >= 0xC0) v = c & 0x1F, more = 1;
        ++i;
        for (int k = 0; k < more && i < utf8.size(); ++k, ++i) v = (v << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (v >= 0x10000) {
            // Values above 0xFFFF need two units: 0x1F600 leaves 0xF600, whose upper ten bits give
            // D83D and lower ten DE00.
            v -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(v));
        }
    }
    return out;
}

// A null text reaches the converter as an empty string.
std::string kr_narrow(LPCOLESTR text) {
    std::string out;
    kr::utf8_to_cp1252(kr_utf16_to_utf8(text), &out);
    return out;
}

// The caller owns the block and frees it with CoTaskMemFree. A null text gives an empty terminated
// string; a null result means that the allocation failed.
LPOLESTR kr_wide_task(const char* text) {
    const std::u16string w = kr_wide(text);
    auto* block = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    std::memcpy(block, w.data(), w.size() * sizeof(OLECHAR));
    block[w.size()] = 0;
    return block;
}
