// Objects of the old form (OLE 1) brought into a storage: the stream an older container
// wrote for an embedded or linked object, read field by field through the caller's Get.
//
// The stream (all little-endian; a counted string is a u32 length that counts its
// terminating zero, 0 for none, then the characters and the zero):
//   u32 version (ignored), u32 format (1 linked, 2 embedded), the class name, the topic
//   and the item (counted strings);
//   embedded: u32 native size and the native bytes;
//   linked: the network name (a counted string), u32 reserved, u32 update option;
//   then the presentation: u32 version (ignored), u32 format (0 none, 5 one follows);
//   with 5 its class (a counted string): "METAFILEPICT", "DIB" and "BITMAP" have u32
//   width and height (0.01 mm, the height negative for a metafile) and a u32 size, a
//   metafile's size counting eight bytes of picture header (mapping mode first, u16)
//   before its bits; any other class is a clipboard format: u32 format number (0: a
//   u32-counted format name follows), u32 size and the bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "ole_internal.h"

namespace {

// Names and format strings are short; a count beyond this is no stream of the old form.
constexpr uint32_t kNameMax = 1u << 16;
// The largest block the stream may claim (native data, a picture): what an object in a
// drawing can hold at all.
constexpr uint32_t kBlockMax = (1u << 30) + (1u << 26);
constexpr uint32_t kLinked = 1, kEmbedded = 2, kPresentation = 5;
// The old form's update options: 0 always, 1 on save, 2 on call.
constexpr uint32_t kOldOnCall = 2;

struct reader {
    OLESTREAM* stream;
    HRESULT status = S_OK;

    bool get(void* into, uint32_t count) {
        auto* p = static_cast<char*>(into);
        while (status == S_OK && count > 0) {
            const DWORD got = stream->lpstbl->Get(stream, p, count);
            if (got == 0 || got > count) {
                status = CONVERT10_E_OLESTREAM_GET;
                break;
            }
            p += got;
            count -= got;
        }
        return status == S_OK;
    }
    bool u32(uint32_t* v) {
        uint8_t b[4];
        if (!get(b, 4)) return false;
        *v = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
        return true;
    }
    bool bad() {
        if (status == S_OK) status = CONVERT10_E_OLESTREAM_FMT;
        return false;
    }
    // `count` bytes, taken in pieces so that a count the stream does not hold costs no
    // more than what it does hold.
    bool block(uint32_t count, uint32_t max, std::string* out) {
        out->clear();
        if (count > max) return bad();
        constexpr uint32_t kPiece = 1u << 16;
        while (out->size() < count) {
            const uint32_t n = std::min<uint32_t>(kPiece, count - static_cast<uint32_t>(out->size()));
            const size_t at = out->size();
            out->resize(at + n);
            if (!get(out->data() + at, n)) return false;
        }
        return true;
    }
    // A counted string: its characters, the terminating zero required and dropped.
    bool text(std::string* out) {
        uint32_t n = 0;
        if (!u32(&n)) return false;
        out->clear();
        if (n == 0) return true;
        if (!block(n, kNameMax, out)) return false;
        if (out->back() != '\0') return bad();
        out->resize(std::strlen(out->c_str()));
        return true;
    }
};

struct old_object {
    bool linked = false;
    std::string class_name, topic, item, native;
    uint32_t update_option = 0;
    kr_stored_picture picture;
    std::string other_presentation;  // a presentation that is no metafile, whole
};

// The presentation after the object: a metafile becomes the picture, any other one is
// kept as it came (header and all) so that nothing of the object is lost.
bool read_presentation(reader& in, old_object* o) {
    uint32_t version = 0, format = 0;
    if (!in.u32(&version) || !in.u32(&format)) return false;
    if (format == 0) return true;
    if (format != kPresentation) return in.bad();
    std::string kind;
    if (!in.text(&kind)) return false;
    auto keep = [&](const std::string& rest) {
        std::string& out = o->other_presentation;
        auto put = [&out](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        put(version);
        put(format);
        put(static_cast<uint32_t>(kind.size() + 1));
        out += kind;
        out.push_back('\0');
        out += rest;
    };
    uint32_t a = 0, b = 0, size = 0;
    std::string bytes;
    if (kind == "METAFILEPICT" || kind == "DIB" || kind == "BITMAP") {
        if (!in.u32(&a) || !in.u32(&b) || !in.u32(&size) || !in.block(size, kBlockMax, &bytes)) return false;
        if (kind == "METAFILEPICT") {
            if (size < 8) return in.bad();
            const auto low = static_cast<uint8_t>(bytes[0]), high = static_cast<uint8_t>(bytes[1]);
            o->picture.mode = static_cast<int16_t>(low | (high << 8));
            o->picture.width = static_cast<int32_t>(a);
            const int32_t h = static_cast<int32_t>(b);
            o->picture.height = h < 0 ? -h : h;
            o->picture.bits = bytes.substr(8);
            return true;
        }
        std::string rest;
        for (uint32_t v : {a, b, size})
            for (int i = 0; i < 4; ++i) rest.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        keep(rest + bytes);
        return true;
    }
    // A clipboard format: its number, or 0 and its registered name, then the data.
    std::string rest, name;
    if (!in.u32(&a)) return false;
    auto put = [&rest](uint32_t v) {
        for (int i = 0; i < 4; ++i) rest.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(a);
    if (a == 0) {
        if (!in.u32(&b) || !in.block(b, kNameMax, &name)) return false;
        put(b);
        rest += name;
    }
    if (!in.u32(&size) || !in.block(size, kBlockMax, &bytes)) return false;
    put(size);
    keep(rest + bytes);
    return true;
}

bool read_object(reader& in, old_object* o) {
    uint32_t version = 0, format = 0;
    if (!in.u32(&version) || !in.u32(&format)) return false;
    if (format != kLinked && format != kEmbedded) return in.bad();
    o->linked = format == kLinked;
    if (!in.text(&o->class_name) || !in.text(&o->topic) || !in.text(&o->item)) return false;
    if (o->class_name.empty()) return in.bad();
    if (o->linked) {
        std::string network;
        uint32_t reserved = 0;
        if (!in.text(&network) || !in.u32(&reserved) || !in.u32(&o->update_option)) return false;
        if (o->topic.empty()) return in.bad();
    } else {
        uint32_t size = 0;
        if (!in.u32(&size) || !in.block(size, kBlockMax, &o->native)) return false;
    }
    return read_presentation(in, o);
}

HRESULT put_stream(IStorage* storage, LPCOLESTR name, const std::string& bytes) {
    kr_com_ptr<IStream> stream;
    HRESULT hr = storage->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.out());
    if (FAILED(hr)) return hr;
    ULONG done = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
    return FAILED(hr) ? hr : done == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

}  // namespace

HRESULT OleConvertOLESTREAMToIStorage(OLESTREAM* stream, IStorage* storage, const DVTARGETDEVICE*) {
    if (stream == nullptr || stream->lpstbl == nullptr || stream->lpstbl->Get == nullptr || storage == nullptr)
        return E_INVALIDARG;
    reader in{stream};
    old_object o;
    // The whole object is read before the storage is touched: a stream that does not add
    // up leaves nothing half made.
    if (!read_object(in, &o)) return in.status;
    // The class as this system knows it; one it does not know keeps its name (below)
    // and is an object nothing here serves.
    const std::u16string class_name = kr_wide(o.class_name.c_str());
    CLSID clsid = GUID_NULL;
    if (FAILED(CLSIDFromProgID(class_name.c_str(), &clsid))) clsid = GUID_NULL;
    std::u16string source;
    if (o.linked) {
        source = kr_wide(o.topic.c_str());
        if (!o.item.empty()) source += u"!" + kr_wide(o.item.c_str());
    }
    const uint32_t option = o.update_option == kOldOnCall ? OLEUPDATE_ONCALL : OLEUPDATE_ALWAYS;
    HRESULT hr = kr_handler_store(storage, clsid, o.picture, o.linked ? &source : nullptr, option);
    if (SUCCEEDED(hr)) hr = WriteFmtUserTypeStg(storage, 0, class_name.c_str());
    if (SUCCEEDED(hr) && !o.linked) {
        std::string native;
        const auto size = static_cast<uint32_t>(o.native.size());
        for (int i = 0; i < 4; ++i) native.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
        native += o.native;
        hr = kr_stream_adopt(storage, u"\1Ole10Native", std::move(native));
    }
    if (SUCCEEDED(hr) && !o.other_presentation.empty()) hr = put_stream(storage, u"\1Ole10Pres", o.other_presentation);
    return hr;
}
