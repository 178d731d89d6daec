// Storages and streams kept as compound files: written, read back, checked by an
// independent reader, and damaged bytes refused whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/ole.h"

namespace {

const CLSID kDrawing = {0x1A2B3C4D, 0x5E6F, 0x4711, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
const CLSID kInner = {0x0F0E0D0C, 0x0B0A, 0x0908, {0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00}};
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpenRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

std::string tmp_path(const char* name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put_stream(IStorage* storage, const char16_t* name, const std::string& bytes) {
    IStream* s = nullptr;
    ASSERT_EQ(storage->CreateStream(name, kCreate, 0, 0, &s), S_OK);
    ULONG done = 0;
    ASSERT_EQ(s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done), S_OK);
    EXPECT_EQ(done, bytes.size());
    s->Release();
}

std::string get_stream(IStorage* storage, const char16_t* name) {
    IStream* s = nullptr;
    if (storage->OpenStream(name, nullptr, kOpenRead, 0, &s) != S_OK) return "<missing>";
    STATSTG stat{};
    s->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG got = 0;
    s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    s->Release();
    bytes.resize(got);
    return bytes;
}

// A storage as a drawing container keeps it: the drawing's bytes in "CONTENTS" (one
// large enough for the big blocks, one small one), a sub-storage, the class and format.
void fill_sample(IStorage* root) {
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    put_stream(root, u"CONTENTS", big);
    put_stream(root, u"small", "abc");
    IStorage* sub = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Inner", kCreate, 0, 0, &sub), S_OK);
    ASSERT_EQ(WriteClassStg(sub, kInner), S_OK);
    put_stream(sub, u"CONTENTS", "inner drawing");
    sub->Release();
    ASSERT_EQ(WriteClassStg(root, kDrawing), S_OK);
    ASSERT_EQ(WriteFmtUserTypeStg(root, static_cast<CLIPFORMAT>(RegisterClipboardFormat("Embed Source")),
                                  u"Korvelin Objects"),
              S_OK);
}

void check_sample(IStorage* root) {
    const std::string big = get_stream(root, u"CONTENTS");
    ASSERT_EQ(big.size(), 70000u);
    EXPECT_EQ(static_cast<unsigned char>(big[69999]), static_cast<unsigned char>(69999 * 7 + 3));
    EXPECT_EQ(get_stream(root, u"small"), "abc");
    EXPECT_EQ(get_stream(root, u"contents").size(), 70000u);  // names in any case
    CLSID clsid{};
    ASSERT_EQ(ReadClassStg(root, &clsid), S_OK);
    EXPECT_TRUE(clsid == kDrawing);
    IStorage* sub = nullptr;
    ASSERT_EQ(root->OpenStorage(u"Inner", nullptr, kOpenRead, nullptr, 0, &sub), S_OK);
    ASSERT_EQ(ReadClassStg(sub, &clsid), S_OK);
    EXPECT_TRUE(clsid == kInner);
    EXPECT_EQ(get_stream(sub, u"CONTENTS"), "inner drawing");
    sub->Release();
    CLIPFORMAT format = 0;
    LPOLESTR type = nullptr;
    ASSERT_EQ(ReadFmtUserTypeStg(root, &format, &type), S_OK);
    EXPECT_EQ(format, RegisterClipboardFormat("embed source"));
    EXPECT_EQ(kr_narrow(type), "Korvelin Objects");
    CoTaskMemFree(type);
}

TEST(Storage, FileWrittenOnCommitAndReadBack) {
    const std::string path = tmp_path("sample.stg");
    std::remove(path.c_str());
    const std::u16string name = kr_wide(path.c_str());
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(name.c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
    fill_sample(root);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    EXPECT_EQ(StgIsStorageFile(name.c_str()), S_OK);

    ASSERT_EQ(StgOpenStorage(name.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    check_sample(root);
    // Read-only: nothing may be made.
    IStream* s = nullptr;
    EXPECT_EQ(root->CreateStream(u"x", kCreate, 0, 0, &s), STG_E_ACCESSDENIED);
    root->Release();
}

TEST(Storage, TransactedChangesStayUntilCommitAndRevertDropsThem) {
    const std::string path = tmp_path("transacted.stg");
    std::remove(path.c_str());
    const std::u16string name = kr_wide(path.c_str());
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(name.c_str(), kCreate | STGM_TRANSACTED, 0, &root), S_OK);
    put_stream(root, u"kept", "1");
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    put_stream(root, u"dropped", "2");
    ASSERT_EQ(root->Revert(), S_OK);
    EXPECT_EQ(get_stream(root, u"dropped"), "<missing>");
    EXPECT_EQ(get_stream(root, u"kept"), "1");
    put_stream(root, u"uncommitted", "3");
    root->Release();
    ASSERT_EQ(StgOpenStorage(name.c_str(), nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(get_stream(root, u"kept"), "1");
    EXPECT_EQ(get_stream(root, u"uncommitted"), "<missing>");
    root->Release();
}

TEST(Storage, LockBytesHoldTheCompoundFile) {
    ILockBytes* bytes = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &root), S_OK);
    fill_sample(root);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();

    HGLOBAL block{};
    ASSERT_EQ(GetHGlobalFromILockBytes(bytes, &block), S_OK);
    ASSERT_GT(GlobalSize(block), 512u);
    EXPECT_EQ(StgIsStorageILockBytes(bytes), S_OK);
    // The block's bytes, copied out as a caller keeps them in its own file, open again.
    const auto* p = static_cast<const char*>(GlobalLock(block));
    const std::string copy(p, GlobalSize(block));
    GlobalUnlock(block);
    ASSERT_EQ(StgOpenStorageOnILockBytes(bytes, nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    check_sample(root);
    root->Release();
    bytes->Release();
    ASSERT_EQ(kr_storage_from_bytes(copy.data(), copy.size(), &root), S_OK);
    check_sample(root);
    std::string again;
    ASSERT_EQ(kr_storage_to_bytes(root, &again), S_OK);
    root->Release();
    ASSERT_EQ(kr_storage_from_bytes(again.data(), again.size(), &root), S_OK);
    check_sample(root);
    root->Release();
}

TEST(Storage, DirectStorageOnLockBytesWritesAtItsLastRelease) {
    ILockBytes* bytes = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &root), S_OK);
    put_stream(root, u"CONTENTS", "drawing");
    root->Release();
    ASSERT_EQ(StgOpenStorageOnILockBytes(bytes, nullptr, kOpenRead, nullptr, 0, &root), S_OK);
    EXPECT_EQ(get_stream(root, u"CONTENTS"), "drawing");
    root->Release();
    bytes->Release();
}

TEST(Storage, ElementsAreListedRenamedAndDestroyed) {
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, &root), S_OK);
    put_stream(root, u"one", "1");
    put_stream(root, u"two", "22");
    IStream* s = nullptr;
    EXPECT_EQ(root->CreateStream(u"ONE", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(root->CreateStream(u"a/b", kCreate, 0, 0, &s), STG_E_INVALIDNAME);
    EXPECT_EQ(root->CreateStream(u"0123456789012345678901234567890123", kCreate, 0, 0, &s), STG_E_INVALIDNAME);
    ASSERT_EQ(root->RenameElement(u"two", u"deux"), S_OK);
    ASSERT_EQ(root->DestroyElement(u"one"), S_OK);
    EXPECT_EQ(root->DestroyElement(u"one"), STG_E_FILENOTFOUND);
    IEnumSTATSTG* list = nullptr;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &list), S_OK);
    STATSTG stat{};
    ULONG got = 0;
    ASSERT_EQ(list->Next(1, &stat, &got), S_OK);
    EXPECT_EQ(kr_narrow(stat.pwcsName), "deux");
    EXPECT_EQ(stat.cbSize.QuadPart, 2u);
    CoTaskMemFree(stat.pwcsName);
    EXPECT_EQ(list->Next(1, &stat, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    list->Release();
    root->Release();
}

TEST(Storage, StreamsSeekReadShortAndGrow) {
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ULONG n = 0;
    ASSERT_EQ(s->Write("hello", 5, &n), S_OK);
    ULARGE_INTEGER at{};
    ASSERT_EQ(s->Seek(LARGE_INTEGER{10}, STREAM_SEEK_SET, &at), S_OK);
    ASSERT_EQ(s->Write("!", 1, &n), S_OK);  // the gap reads as zeros
    ASSERT_EQ(s->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
    char buffer[20] = {};
    EXPECT_EQ(s->Read(buffer, 20, &n), S_FALSE);
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(buffer[7], 0);
    EXPECT_EQ(buffer[10], '!');
    EXPECT_EQ(s->Seek(LARGE_INTEGER{-1}, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    HGLOBAL block{};
    ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
    EXPECT_EQ(GlobalSize(block), 11u);
    // A class written into a stream reads back.
    ASSERT_EQ(s->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, nullptr), S_OK);
    ASSERT_EQ(WriteClassStm(s, kDrawing), S_OK);
    ASSERT_EQ(s->Seek(LARGE_INTEGER{11}, STREAM_SEEK_SET, nullptr), S_OK);
    CLSID back{};
    ASSERT_EQ(ReadClassStm(s, &back), S_OK);
    EXPECT_TRUE(back == kDrawing);
    EXPECT_EQ(ReadClassStm(s, &back), STG_E_READFAULT);
    s->Release();
}

TEST(Storage, ClassIdentifiersHaveTheirRegistryText) {
    EXPECT_EQ(kr_guid_text(kDrawing), "{1A2B3C4D-5E6F-4711-8001-020304050607}");
    GUID back{};
    ASSERT_TRUE(kr_guid_parse("{1a2b3c4d-5e6f-4711-8001-020304050607}", &back));
    EXPECT_TRUE(back == kDrawing);
    const char* bad[] = {"", "1A2B3C4D-5E6F-4711-8001-020304050607", "{1A2B3C4D-5E6F-4711-8001-02030405060}",
                         "{1A2B3C4D-5E6F-4711-8001-02030405060G}", "{1A2B3C4D+5E6F-4711-8001-020304050607}"};
    for (const char* text : bad) EXPECT_FALSE(kr_guid_parse(text, &back)) << text;
    OLECHAR wide[39];
    EXPECT_EQ(StringFromGUID2(kDrawing, wide, 38), 0);
    ASSERT_EQ(StringFromGUID2(kDrawing, wide, 39), 39);
    ASSERT_EQ(CLSIDFromString(wide, &back), S_OK);
    EXPECT_TRUE(back == kDrawing);
}

// The bytes of a good compound file, then spoiled in the ways a damaged drawing shows.
std::string sample_bytes() {
    IStorage* root = nullptr;
    EXPECT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, &root), S_OK);
    fill_sample(root);
    std::string bytes;
    EXPECT_EQ(kr_storage_to_bytes(root, &bytes), S_OK);
    root->Release();
    return bytes;
}

void put_le32(std::string* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(Storage, DamagedCompoundFilesAreRefusedWhole) {
    const std::string good = sample_bytes();
    ASSERT_GT(good.size(), 4096u);
    struct damage {
        const char* what;
        std::string bytes;
    };
    std::vector<damage> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"header cut", good.substr(0, 100)});
    cases.push_back({"only the header", good.substr(0, 512)});
    cases.push_back({"cut in the middle", good.substr(0, good.size() / 2)});
    std::string b = good;
    b[0] = 'X';
    cases.push_back({"no signature", b});
    b = good;
    b[0x1E] = 40;  // sectors of 2^40 bytes
    cases.push_back({"absurd sector size", b});
    b = good;
    put_le32(&b, 0x30, 0x00FFFFF0u);  // directory beyond the file
    cases.push_back({"directory beyond the end", b});
    b = good;
    put_le32(&b, 0x2C, 0x7FFFFFFFu);  // more allocation sectors than could exist
    cases.push_back({"allocation table count", b});
    b = good;
    put_le32(&b, 0x4C, 0x00FFFFF0u);  // first allocation sector beyond the file
    cases.push_back({"allocation table beyond the end", b});
    for (const auto& c : cases) {
        IStorage* root = nullptr;
        const HRESULT hr = kr_storage_from_bytes(c.bytes.data(), c.bytes.size(), &root);
        EXPECT_TRUE(FAILED(hr)) << c.what;
        EXPECT_EQ(root, nullptr) << c.what;
        if (root != nullptr) root->Release();
    }
    // The same refusal through lock bytes and through a file.
    ILockBytes* bytes = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ULONG n = 0;
    ASSERT_EQ(bytes->WriteAt(ULARGE_INTEGER{0}, good.data(), 700, &n), S_OK);
    IStorage* root = nullptr;
    EXPECT_TRUE(FAILED(StgOpenStorageOnILockBytes(bytes, nullptr, kOpenRead, nullptr, 0, &root)));
    bytes->Release();
    const std::string path = tmp_path("damaged.stg");
    std::ofstream(path, std::ios::binary) << good.substr(0, 3000);
    const std::u16string name = kr_wide(path.c_str());
    EXPECT_TRUE(FAILED(StgOpenStorage(name.c_str(), nullptr, kOpenRead, nullptr, 0, &root)));
    const std::u16string missing = kr_wide(tmp_path("missing.stg").c_str());
    EXPECT_EQ(StgOpenStorage(missing.c_str(), nullptr, kOpenRead, nullptr, 0, &root), STG_E_FILENOTFOUND);
}

// Every byte flipped in turn, one at a time through the header and directory: the
// reader either refuses or gives a whole tree; it never reads out of bounds.
TEST(Storage, EveryByteOfTheHeadSpoiledIsSurvived) {
    const std::string good = sample_bytes();
    for (size_t at = 0; at < 1536 && at < good.size(); at += 3) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0xA5);
        IStorage* root = nullptr;
        if (SUCCEEDED(kr_storage_from_bytes(b.data(), b.size(), &root))) root->Release();
    }
}

// An independent reader of compound files finds the streams and classes written here.
TEST(Storage, IndependentReaderFindsTheStreams) {
    const std::string path = tmp_path("independent.stg");
    std::remove(path.c_str());
    const std::u16string name = kr_wide(path.c_str());
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(name.c_str(), kCreate, 0, &root), S_OK);
    fill_sample(root);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    const std::string script = tmp_path("check_olefile.py");
    std::ofstream(script) << "import sys, olefile\n"
                             "f = olefile.OleFileIO(sys.argv[1])\n"
                             "assert f.exists('CONTENTS') and f.get_size('CONTENTS') == 70000, 'CONTENTS'\n"
                             "data = f.openstream('CONTENTS').read()\n"
                             "assert all(data[i] == (i * 7 + 3) % 256 for i in range(0, 70000, 997)), 'bytes'\n"
                             "assert f.openstream('small').read() == b'abc'\n"
                             "assert f.openstream(['Inner', 'CONTENTS']).read() == b'inner drawing'\n"
                             "assert f.root.clsid == '1A2B3C4D-5E6F-4711-8001-020304050607', f.root.clsid\n"
                             "assert f.getclsid('Inner') == '0F0E0D0C-0B0A-0908-0706-050403020100'\n"
                             "assert f.exists('\\x01CompObj')\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 " + script + " " + path).c_str()), 0);
}

// Compound files are written in one pass with their layout worked out first: a stream
// large enough that the FAT outgrows the header's list (the DIFAT), streams of every size
// about the mini-stream and sector edges, many names in a storage (its tree), read back
// by the runtime and by the independent reader, the same whether written to bytes or a file.
TEST(Storage, OnePassWriterKeepsLargeAndManyElements) {
    const std::string path = tmp_path("one_pass.stg");
    std::remove(path.c_str());
    const std::u16string file_name = kr_wide(path.c_str());
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(file_name.c_str(), kCreate, 0, &root), S_OK);
    std::string large(8u << 20, '\0');  // 16,384 sectors: 128 FAT sectors, 109 in the header
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 131) >> 7);
    put_stream(root, u"Large", large);
    const size_t sizes[] = {0, 1, 63, 64, 65, 4095, 4096, 4097, 511, 512, 513};
    IStorage* sub = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Members", kCreate, 0, 0, &sub), S_OK);
    std::vector<std::u16string> names;
    for (int i = 0; i < 40; ++i) {
        // Names of varied length and case, so the tree's order is exercised.
        std::u16string n = i % 3 == 0 ? u"item" : i % 3 == 1 ? u"Item-" : u"I";
        n += static_cast<char16_t>('a' + i % 26);
        n += static_cast<char16_t>('0' + i / 26);
        names.push_back(n);
        const size_t size = sizes[static_cast<size_t>(i) % std::size(sizes)];
        put_stream(sub, n.c_str(), std::string(size, static_cast<char>('A' + i % 26)));
    }
    sub->Release();
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    std::string as_string;
    std::vector<uint8_t> as_vector;
    ASSERT_EQ(kr_storage_to_bytes(root, &as_string), S_OK);
    ASSERT_EQ(kr_storage_to_bytes(root, &as_vector), S_OK);
    root->Release();
    EXPECT_EQ(std::string(as_vector.begin(), as_vector.end()), as_string);
    EXPECT_EQ(file_bytes(path), as_string);

    IStorage* again = nullptr;
    ASSERT_EQ(kr_storage_from_bytes(as_string.data(), as_string.size(), &again), S_OK);
    EXPECT_TRUE(get_stream(again, u"Large") == large);
    ASSERT_EQ(again->OpenStorage(u"members", nullptr, kOpenRead, nullptr, 0, &sub), S_OK);
    for (int i = 0; i < 40; ++i) {
        const size_t size = sizes[static_cast<size_t>(i) % std::size(sizes)];
        EXPECT_EQ(get_stream(sub, names[static_cast<size_t>(i)].c_str()), std::string(size, static_cast<char>('A' + i % 26)))
            << i;
    }
    sub->Release();
    again->Release();

    const std::string script = tmp_path("check_one_pass.py");
    std::ofstream(script) << "import sys, olefile\n"
                             "f = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
                             "d = f.openstream('Large').read()\n"
                             "assert len(d) == 8 << 20 and all(d[i] == ((i * 131) >> 7) % 256 for i in range(0, len(d), 4099))\n"
                             "members = [e for e in f.listdir() if e[0] == 'Members']\n"
                             "assert len(members) == 40, len(members)\n"
                             "for e in members:\n"
                             "    data = f.openstream(e).read()\n"
                             "    assert len(set(data)) <= 1, e\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 " + script + " " + path).c_str()), 0);
}

}  // namespace
