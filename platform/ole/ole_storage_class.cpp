// The class and the format of what a storage holds: the storage's class identifier,
// and the stream "\1CompObj" with the clipboard format and the user type.
#include <cstring>

#include "ole_internal.h"

namespace {

// The octal escape ends at the C, which is no octal digit, so the name starts with the single
// character 1. Written as \x1, the escape would swallow the C as a hex digit.
const OLECHAR kCompObj[] = u"\1CompObj";
constexpr uint32_t kUnicodeMarker = 0x71B239F4u;
constexpr uint32_t kMaxText = 4096;

void put_u32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}
// The length counts the closing zero: "abc" goes out as 04 00 00 00 61 62 63 00, and an empty text
// as length 1 and one zero byte.
void put_ansi(std::string* out, const std::string& text) {
    put_u32(out, static_cast<uint32_t>(text.size() + 1));
    out->append(text);
    out->push_back('\0');
}
// The length counts 16-bit units with the closing zero, not bytes: "Ab" gives 3, then the six
// bytes 41 00 42 00 00 00.
void put_unicode(std::string* out, const std::u16string& text) {
    put_u32(out, static_cast<uint32_t>(text.size() + 1));
    for (char16_t c : text) out->push_back(static_cast<char>(c)), out->push_back(static_cast<char>(c >> 8));
    out->push_back('\0'), out->push_back('\0');
}

// The format as the stream carries it: none, a format of the system by number, or a
// registered format by name.
void put_format(std::string* out, CLIPFORMAT format, bool unicode) {
    if (format == 0) {
        put_u32(out, 0);
        return;
    }
    char name[256];
    // Registered formats have numbers from 0xC000 up. One whose name can't be fetched still goes
    // out by number, behind the marker 0xFFFFFFFE.
    if (format < 0xC000 || GetClipboardFormatName(format, name, sizeof name) == 0) {
        put_u32(out, 0xFFFFFFFEu);
        put_u32(out, format);
        return;
    }
    if (unicode) put_unicode(out, kr_wide(name));
    else put_ansi(out, name);
}

// Once ok turns false it stays false, and a failed read returns zero or an empty text without
// moving the position. Callers can therefore read several fields and check ok once. The data is
// held by reference and must outlive the reader.
struct reader {
    const std::string& data;
    size_t at = 0;
    bool ok = true;
    uint32_t u32() {
        if (at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        // Without the step through unsigned char, a byte such as 0xFE could be sign-extended where
        // char is signed and would set all the higher bits.
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(data[at + i])) << (8 * i);
        at += 4;
        return v;
    }
    // A length-prefixed text; its zero is dropped.
    std::string ansi(uint32_t length) {
        if (length > kMaxText || at + length > data.size()) {
            ok = false;
            return {};
        }
        std::string text = data.substr(at, length);
        at += length;
        // The position has already passed the full length, so cutting at the first zero doesn't
        // shift the next field.
        const size_t end = text.find('\0');
        if (end != std::string::npos) text.resize(end);
        return text;
    }
};

}  // namespace

HRESULT WriteClassStg(IStorage* storage, REFCLSID clsid) {
    if (storage == nullptr) return E_INVALIDARG;
    return storage->SetClass(clsid);
}

// When Stat fails, the caller gets GUID_NULL along with the error.
HRESULT ReadClassStg(IStorage* storage, CLSID* out) {
    if (storage == nullptr || out == nullptr) return E_INVALIDARG;
    STATSTG stat{};
    const HRESULT hr = storage->Stat(&stat, STATFLAG_NONAME);
    *out = SUCCEEDED(hr) ? stat.clsid : GUID_NULL;
    return hr;
}

// Writes 16 bytes at the stream's current position. The first three fields go low byte first, so a
// Data1 of 0x00020906 becomes 06 09 02 00; Data4 is copied in order.
HRESULT WriteClassStm(IStream* stream, REFCLSID clsid) {
    if (stream == nullptr) return E_INVALIDARG;
    uint8_t b[16];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(clsid.Data1 >> (8 * i));
    b[4] = static_cast<uint8_t>(clsid.Data2), b[5] = static_cast<uint8_t>(clsid.Data2 >> 8);
    b[6] = static_cast<uint8_t>(clsid.Data3), b[7] = static_cast<uint8_t>(clsid.Data3 >> 8);
    std::memcpy(b + 8, clsid.Data4, 8);
    ULONG done = 0;
    const HRESULT hr = stream->Write(b, 16, &done);
    return FAILED(hr) ? hr : done == 16 ? S_OK : STG_E_WRITEFAULT;
}

HRESULT ReadClassStm(IStream* stream, CLSID* out) {
    if (stream == nullptr || out == nullptr) return E_INVALIDARG;
    uint8_t b[16];
    ULONG got = 0;
    const HRESULT hr = stream->Read(b, 16, &got);
    if (FAILED(hr)) return hr;
    // A short read can still come with a success code, so the count decides; the output is left
    // untouched.
    if (got != 16) return STG_E_READFAULT;
    out->Data1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    out->Data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    out->Data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    std::memcpy(out->Data4, b + 8, 8);
    return S_OK;
}

HRESULT WriteFmtUserTypeStg(IStorage* storage, CLIPFORMAT format, LPCOLESTR userType) {
    if (storage == nullptr) return E_INVALIDARG;
    std::string data;
    put_u32(&data, 0xFFFE0001u);  // version 1, little-endian
    put_u32(&data, 0x00000A03u);
    put_u32(&data, 0xFFFFFFFFu);
    // Three numbers and these 16 bytes make the 28 bytes that ReadFmtUserTypeStg skips.
    data.append(16, '\0');
    const std::string type = kr_narrow(userType);
    put_ansi(&data, type);
    put_format(&data, format, false);
    put_u32(&data, 0);  // no program id
    put_u32(&data, kUnicodeMarker);
    put_unicode(&data, userType != nullptr ? std::u16string(userType) : std::u16string());
    put_format(&data, format, true);
    put_u32(&data, 0);
    IStream* stream = nullptr;
    // STGM_CREATE replaces a stream already there, so no tail of a longer old one remains.
    HRESULT hr = storage->CreateStream(kCompObj, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (FAILED(hr)) return hr;
    ULONG done = 0;
    hr = stream->Write(data.data(), static_cast<ULONG>(data.size()), &done);
    stream->Release();
    return FAILED(hr) ? hr : done == data.size() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT ReadFmtUserTypeStg(IStorage* storage, CLIPFORMAT* format, LPOLESTR* userType) {
    // Cleared before the first check, so each error return leaves zero and null behind.
    if (format != nullptr) *format = 0;
    if (userType != nullptr) *userType = nullptr;
    if (storage == nullptr) return E_INVALIDARG;
    IStream* stream = nullptr;
    HRESULT hr = storage->OpenStream(kCompObj, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr)) return hr;
    STATSTG stat{};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    std::string data;
    // Checked before the resize, so a damaged size can't cause a huge allocation; exactly 0x10000
    // bytes still pass.
    if (SUCCEEDED(hr) && stat.cbSize.QuadPart > 0x10000) hr = STG_E_DOCFILECORRUPT;
    if (SUCCEEDED(hr)) {
        data.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        ULONG got = 0;
        hr = stream->Read(data.data(), static_cast<ULONG>(data.size()), &got);
        if (SUCCEEDED(hr) && got != data.size()) hr = STG_E_READFAULT;
    }
    stream->Release();
    if (FAILED(hr)) return hr;
    reader r{data};
    r.at = 28;
    if (data.size() < 28) return STG_E_DOCFILECORRUPT;
    const std::string type = r.ansi(r.u32());
    const uint32_t mark = r.u32();
    CLIPFORMAT found = 0;
    // Both markers are followed by a format number, though put_format writes only 0xFFFFFFFE.
    if (mark == 0xFFFFFFFFu || mark == 0xFFFFFFFEu) {
        found = static_cast<CLIPFORMAT>(r.u32());
    } else if (mark != 0) {
        // Here the marker is itself the length of the name, 4 for "abc" with its zero.
        const std::string name = r.ansi(mark);
        // The number of a registered format can differ between sessions, so the name is registered
        // again to get the current one. A truncated name is never registered.
        if (r.ok) found = static_cast<CLIPFORMAT>(RegisterClipboardFormat(name.c_str()));
    }
    // Covers all the reads above. The fields after the ANSI format are not read, so the user type
    // returned comes from the ANSI copy.
    if (!r.ok) return STG_E_DOCFILECORRUPT;
    if (format != nullptr) *format = found;
    if (userType != nullptr) *userType = kr_wide_task(type.c_str());
    return S_OK;
}
