// Objects of the old form (OLE 1), written byte by byte as an older container wrote them,
// brought into storages: what each becomes, that exactly its bytes are read, and that a
// stream that does not add up is refused with the storage left empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/ole.h"

namespace {

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

std::string u32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}
// A counted string: its length counts the terminating zero; empty is a length of 0.
std::string text(const std::string& t) { return t.empty() ? u32(0) : u32(static_cast<uint32_t>(t.size() + 1)) + t + '\0'; }

const std::string kBits = "\x01\x00\x09\x00\x00\x03metafile-bits";
const std::string kNative = std::string("native\0data", 11);

std::string metafile_presentation() {
    return u32(0x0501) + u32(5) + text("METAFILEPICT") + u32(2540) + u32(static_cast<uint32_t>(-1270)) +
           u32(static_cast<uint32_t>(kBits.size() + 8)) + std::string("\x08\x00\xEC\x09\x00\x00\x00\x00", 8) + kBits;
}
std::string embedded(const std::string& class_name, const std::string& presentation) {
    return u32(0x0501) + u32(2) + text(class_name) + text("plan.zrd") + text("") + u32(kNative.size()) + kNative +
           presentation;
}

// The stream the caller hands over: its bytes, given out a few at a time.
struct byte_stream : OLESTREAM {
    std::string bytes;
    size_t at = 0;
};
DWORD get_some(OLESTREAM* s, void* into, DWORD count) {
    auto* b = static_cast<byte_stream*>(s);
    const size_t n = std::min<size_t>({count, 7, b->bytes.size() - b->at});
    std::memcpy(into, b->bytes.data() + b->at, n);
    b->at += n;
    return static_cast<DWORD>(n);
}
const OLESTREAMVTBL kMethods{get_some, nullptr};

struct converted {
    HRESULT hr;
    size_t read;  // bytes the conversion took from the stream
    kr_com_ptr<IStorage> storage;
};
void convert(const std::string& bytes, converted& c) {
    kr_com_ptr<ILockBytes> lock;
    EXPECT_EQ(CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, lock.out()), S_OK);
    EXPECT_EQ(StgCreateDocfileOnILockBytes(lock.get(), kCreate, 0, c.storage.out()), S_OK);
    byte_stream s;
    s.lpstbl = &kMethods;
    s.bytes = bytes;
    c.hr = OleConvertOLESTREAMToIStorage(&s, c.storage.get(), nullptr);
    c.read = s.at;
}

std::string stream_of(IStorage* storage, const char16_t* name) {
    kr_com_ptr<IStream> s;
    if (storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.out()) != S_OK) return "<none>";
    STATSTG stat{};
    s->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG got = 0;
    s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    return bytes.substr(0, got);
}

size_t element_count(IStorage* storage) {
    kr_com_ptr<IEnumSTATSTG> list;
    if (storage->EnumElements(0, nullptr, 0, list.out()) != S_OK) return 0;
    size_t n = 0;
    STATSTG st{};
    while (list->Next(1, &st, nullptr) == S_OK) {
        CoTaskMemFree(st.pwcsName);
        ++n;
    }
    return n;
}

// An embedded object with a metafile picture: its native data whole, its picture as the
// handler keeps pictures (mapping mode, size in 0.01 mm, the bits), its class name kept;
// the bytes after it in the caller's stream are not read.
TEST(OldForm, AnEmbeddedObjectKeepsItsDataAndPicture) {
    const std::string object = embedded("Paint.Picture", metafile_presentation());
    converted c{};
    convert(object + "next object", c);
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.read, object.size());
    EXPECT_EQ(stream_of(c.storage.get(), u"\1Ole10Native"), u32(kNative.size()) + kNative);
    const std::string pres = stream_of(c.storage.get(), u"\2OlePres000");
    EXPECT_EQ(pres, u32(0x5050524B) + u32(1) + u32(8) + u32(2540) + u32(1270) + u32(kBits.size()) + kBits);
    CLIPFORMAT format = 0;
    LPOLESTR user_type = nullptr;
    ASSERT_EQ(ReadFmtUserTypeStg(c.storage.get(), &format, &user_type), S_OK);
    EXPECT_EQ(std::u16string(user_type), u"Paint.Picture");
    CoTaskMemFree(user_type);
    EXPECT_EQ(stream_of(c.storage.get(), u"\1Ole10Pres"), "<none>");
}

// Presentations other than a metafile, and none at all: the object converts, and a
// presentation it cannot show is kept whole beside it.
TEST(OldForm, OtherPresentationsAreKeptWhole) {
    const std::string dib = u32(0x0501) + u32(5) + text("DIB") + u32(10) + u32(20) + u32(6) + "pixels";
    const std::string clip = u32(0x0501) + u32(5) + text("Rich") + u32(0) + u32(5) + "Rich" + '\0' + u32(3) + "abc";
    const std::string none = u32(0x0501) + u32(0);
    struct row {
        const char* what;
        std::string presentation;
        std::string kept;
    } rows[] = {
        {"a DIB", dib, dib},
        {"a registered clipboard format", clip, clip},
        {"no presentation", none, "<none>"},
    };
    for (const row& r : rows) {
        const std::string object = embedded("Paint.Picture", r.presentation);
        converted c{};
        convert(object, c);
        ASSERT_EQ(c.hr, S_OK) << r.what;
        EXPECT_EQ(c.read, object.size()) << r.what;
        EXPECT_EQ(stream_of(c.storage.get(), u"\1Ole10Pres"), r.kept) << r.what;
        EXPECT_EQ(stream_of(c.storage.get(), u"\2OlePres000"), "<none>") << r.what;
        EXPECT_EQ(stream_of(c.storage.get(), u"\1Ole10Native"), u32(kNative.size()) + kNative) << r.what;
    }
}

// A linked object: its source is the topic and the item, kept as the handler keeps a
// link's source, manual updates staying manual.
TEST(OldForm, ALinkKeepsItsSource) {
    const std::string object = u32(0x0501) + u32(1) + text("Paint.Picture") + text("C:\\plans\\a.zrd") +
                               text("2 area") + text("\\\\server\\plans\\a.zrd") + u32(0) + u32(2) +
                               metafile_presentation();
    converted c{};
    convert(object, c);
    ASSERT_EQ(c.hr, S_OK);
    EXPECT_EQ(c.read, object.size());
    const std::string link = stream_of(c.storage.get(), u"\1KrLink");
    const std::u16string source = u"C:\\plans\\a.zrd!2 area";
    std::string wide;
    for (char16_t ch : source) wide += std::string{static_cast<char>(ch), '\0'};
    EXPECT_EQ(link, u32(0x4B4C524B) + u32(3) + u32(source.size()) + wide + std::string(16, '\0') + u32(OLEUPDATE_ONCALL));
    EXPECT_EQ(stream_of(c.storage.get(), u"\1Ole10Native"), "<none>");
}

// Streams that are no object of the old form: refused, nothing written into the storage.
TEST(OldForm, ABadStreamIsRefusedWhole) {
    const std::string good = embedded("Paint.Picture", metafile_presentation());
    std::string no_zero = good;
    no_zero[8 + 4 + 13] = 'x';  // the class name's terminating zero
    struct row {
        const char* what;
        std::string bytes;
        HRESULT hr;
    } rows[] = {
        {"cut short", good.substr(0, good.size() - 3), CONVERT10_E_OLESTREAM_GET},
        {"empty", "", CONVERT10_E_OLESTREAM_GET},
        {"an unknown format", u32(0x0501) + u32(3) + good.substr(8), CONVERT10_E_OLESTREAM_FMT},
        {"a class name without its zero", no_zero, CONVERT10_E_OLESTREAM_FMT},
        {"no class name", embedded("", metafile_presentation()), CONVERT10_E_OLESTREAM_FMT},
        {"a name longer than any", u32(0x0501) + u32(2) + u32(0x7FFFFFFF) + "Paint", CONVERT10_E_OLESTREAM_FMT},
        {"native data longer than the stream", u32(0x0501) + u32(2) + text("P") + text("") + text("") + u32(1u << 29) +
                                                   "abc",
         CONVERT10_E_OLESTREAM_GET},
        {"an unknown presentation format", embedded("P", u32(0x0501) + u32(9)), CONVERT10_E_OLESTREAM_FMT},
        {"a metafile shorter than its header", embedded("P", u32(0x0501) + u32(5) + text("METAFILEPICT") + u32(1) + u32(1) +
                                                                 u32(4) + "abcd"),
         CONVERT10_E_OLESTREAM_FMT},
    };
    for (const row& r : rows) {
        converted c{};
        convert(r.bytes, c);
        EXPECT_EQ(c.hr, r.hr) << r.what;
        EXPECT_EQ(element_count(c.storage.get()), 0u) << r.what;
    }
}

}  // namespace
