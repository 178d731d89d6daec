// The data transfer object and the embedding clipboard: formats kept as copies on the
// media they came on, sizes checked before anything is read, and what the clipboard
// holds read back as a data object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/ole.h"

namespace {

// Drives the data cache and the OLE clipboard calls through their public interfaces. The helpers
// turn a short text into a medium of one kind and back into text, so one loop can make the same
// checks for a memory block, a stream and a storage. Media go in through SetData and come back
// through GetData, GetDataHere or the clipboard. A medium belongs to the test until SetData
// succeeds with release TRUE, and whatever GetData hands out is the test's to free. The clipboard
// tests share one platform clipboard, so their fixture empties it after each.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Compared with the first eight bytes that a storage leaves on the platform clipboard.
const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The same name gives the same number each time, so a test can look a format up again instead of
// keeping it.
CLIPFORMAT format_named(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormat(name)); }

// The block holds exactly these bytes, with no terminator added. A moveable block has an address
// only while locked, hence the copy between lock and unlock. The caller owns the handle.
HGLOBAL block_of(const std::string& bytes) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
    return g;
}
// The length comes from GlobalSize and not from a terminator, so zero bytes count, and the
// comparisons need a block to report exactly the size it was allocated with. The block is not
// freed here.
std::string bytes_of(HGLOBAL g) {
    const char* p = static_cast<const char*>(GlobalLock(g));
    std::string out(p, GlobalSize(g));
    GlobalUnlock(g);
    return out;
}
std::string stream_text(IStream* s) {
    STATSTG st{};
    // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
    s->Stat(&st, STATFLAG_NONAME);
    std::string out(static_cast<size_t>(st.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero{};
    // Writing leaves the position at the end of the stream, where a read would find nothing, so go
    // back to the start first.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    s->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    // A short read shows as a shorter text rather than as trailing zeros.
    out.resize(got);
    return out;
}
// A storage holding `text` in "CONTENTS".
IStorage* storage_with(const std::string& text) {
    // This pointer lets go on return; the storage lives on through its own reference to the bytes.
    // TRUE has the memory freed with the last reference.
    kr_com_ptr<ILockBytes> bytes;
    IStorage* s = nullptr;
    EXPECT_EQ(CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, bytes.out()), S_OK);
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreate, 0, &s), S_OK);
    kr_com_ptr<IStream> contents;
    EXPECT_EQ(s->CreateStream(u"CONTENTS", kCreate, 0, 0, contents.out()), S_OK);
    ULONG done = 0;
    contents->Write(text.data(), static_cast<ULONG>(text.size()), &done);
    // Returned with one reference, which the caller must release or hand on in a medium.
    return s;
}
std::string contents_of(IStorage* s) {
    kr_com_ptr<IStream> contents;
    // "?" stands for a stream that could not be opened. It differs from every text the tests
    // store, so a failure here cannot pass for a match.
    if (FAILED(s->OpenStream(u"CONTENTS", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.out()))) return "?";
    return stream_text(contents.get());
}
// A medium of one kind holding `text` (a storage holds it in "CONTENTS").
STGMEDIUM medium_of(DWORD tymed, const std::string& text) {
    // Zeroed, so pUnkForRelease is null and ReleaseStgMedium frees the handle or releases the
    // interface itself. A kind other than the three below, or several kinds at once, leaves the
    // medium without a handle.
    STGMEDIUM m{};
    m.tymed = tymed;
    if (tymed == TYMED_HGLOBAL) m.hGlobal = block_of(text);
    if (tymed == TYMED_ISTREAM) {
        CreateStreamOnHGlobal(HGLOBAL(), TRUE, &m.pstm);
        ULONG done = 0;
        m.pstm->Write(text.data(), static_cast<ULONG>(text.size()), &done);
    }
    if (tymed == TYMED_ISTORAGE) m.pstg = storage_with(text);
    return m;
}
// What a medium holds, read the way it was made.
std::string text_of(const STGMEDIUM& m) {
    // Reading does not use the medium up: the caller still has to release it.
    if (m.tymed == TYMED_HGLOBAL) return bytes_of(m.hGlobal);
    if (m.tymed == TYMED_ISTREAM) return stream_text(m.pstm);
    if (m.tymed == TYMED_ISTORAGE) return contents_of(m.pstg);
    return "?";
}

// The block owns a metafile as well, so it has to go through ReleaseStgMedium as TYMED_MFPICT;
// GlobalFree alone would leave the metafile behind. The extents are in hundredths of a millimetre:
// a size of 500 is a picture 5 mm wide.
HGLOBAL box_picture(LONG size) {
    HDC dc = CreateMetaFile(nullptr);
    // The window is as large as the rectangle, so the box fills the picture whatever extent it is
    // played into.
    SetWindowExtEx(dc, size, size, nullptr);
    Rectangle(dc, 0, 0, size, size);
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    *static_cast<METAFILEPICT*>(GlobalLock(g)) = METAFILEPICT{MM_ANISOTROPIC, size, size, CloseMetaFile(dc)};
    GlobalUnlock(g);
    return g;
}

// A stream that claims a size far beyond any medium: nothing may be read from it.
struct huge_stream final : kr_com_object<IStream> {
    // Counts calls to Read; the test expects it to stay 0.
    int reads = 0;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Read(void*, ULONG, ULONG* got) override {
        // Counted before anything else, so even a read that yields no bytes is noticed.
        ++reads;
        if (got != nullptr) *got = 0;
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return S_OK; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* st, DWORD) override {
        *st = STATSTG{};
        // 2^40 bytes is 1,099,511,627,776. Its low 32 bits are all zero, so a size cut to 32 bits
        // before the check would look like an empty stream and be accepted.
        st->cbSize.QuadPart = uint64_t{1} << 40;
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

// The reference that comes back is the caller's; the tests hand it straight to a kr_com_ptr.
IDataObject* new_cache() {
    IDataObject* cache = nullptr;
    EXPECT_EQ(kr_data_cache_create(&cache), S_OK);
    return cache;
}

std::vector<FORMATETC> listed(IDataObject* data) {
    kr_com_ptr<IEnumFORMATETC> e;
    std::vector<FORMATETC> out;
    // An enumeration that is refused gives the same empty list as an object with no formats.
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, e.out()))) return out;
    FORMATETC f{};
    while (e->Next(1, &f, nullptr) == S_OK) out.push_back(f);
    return out;
}

void put_clipboard(UINT format, const std::string& bytes) {
    // ASSERT needs a function returning void, and on failure it leaves this helper only, not the
    // test that called it.
    ASSERT_TRUE(OpenClipboard(HWND()));
    // The clipboard owns the block from here, so it is not freed. Nothing is emptied first: this
    // format joins what is already there.
    SetClipboardData(format, block_of(bytes));
    CloseClipboard();
}

std::string clipboard_bytes(UINT format) {
    if (!OpenClipboard(HWND())) return "?";
    const HGLOBAL g = GetClipboardData(format);
    // "-" means the format is absent, "?" above that the clipboard would not open. The handle
    // stays the clipboard's, so the bytes are copied out before it is closed and nothing is freed.
    std::string out = g ? bytes_of(g) : std::string("-");
    CloseClipboard();
    return out;
}

TEST(DataCache, KeepsEachMediumAsACopyAndServesItBack) {
    const CLIPFORMAT mine = format_named("Kr Test Data");
    struct row {
        DWORD tymed;
        BOOL release;
    } rows[] = {{TYMED_HGLOBAL, TRUE},  {TYMED_HGLOBAL, FALSE},  {TYMED_ISTREAM, TRUE},
                {TYMED_ISTREAM, FALSE}, {TYMED_ISTORAGE, TRUE}, {TYMED_ISTORAGE, FALSE}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "tymed " << r.tymed << " release " << r.release);
        // A new cache for each row; the count of one entry further down depends on it.
        kr_com_ptr<IDataObject> cache(new_cache());
        // An lindex of -1 asks for the whole content, and the null device pointer for data tied to
        // no device.
        FORMATETC f{mine, nullptr, DVASPECT_CONTENT, -1, r.tymed};
        STGMEDIUM given = medium_of(r.tymed, "first bytes");
        ASSERT_EQ(cache->SetData(&f, &given, r.release), S_OK);
        if (r.release) {
            EXPECT_EQ(given.tymed, TYMED_NULL);  // taken and freed
        } else {
            // The giver's medium stays the giver's: changed or freed, the cache keeps its copy.
            ReleaseStgMedium(&given);
        }
        EXPECT_EQ(cache->QueryGetData(&f), S_OK);
        FORMATETC other_medium = f;
        // Picks a kind that was not stored: a storage for the memory rows, memory for the others.
        // The cache does not offer to convert. S_FALSE still counts as success for SUCCEEDED, so
        // callers have to compare with S_OK.
        other_medium.tymed = r.tymed == TYMED_HGLOBAL ? TYMED_ISTORAGE : TYMED_HGLOBAL;
        EXPECT_EQ(cache->QueryGetData(&other_medium), S_FALSE);
        FORMATETC icon = f;
        icon.dwAspect = DVASPECT_ICON;
        EXPECT_EQ(cache->QueryGetData(&icon), S_FALSE);
        // The first round reads its medium to the end and frees it; the second shows that neither
        // reached the copy in the cache.
        for (int twice = 0; twice < 2; ++twice) {
            STGMEDIUM got{};
            ASSERT_EQ(cache->GetData(&f, &got), S_OK);
            EXPECT_EQ(got.tymed, r.tymed);
            EXPECT_EQ(text_of(got), "first bytes");
            ReleaseStgMedium(&got);  // the caller's own: the next call gets another
        }
        // Set again under the same format: replaced, still one entry.
        STGMEDIUM again = medium_of(r.tymed, "second");
        ASSERT_EQ(cache->SetData(&f, &again, TRUE), S_OK);
        const std::vector<FORMATETC> formats = listed(cache.get());
        ASSERT_EQ(formats.size(), 1u);
        EXPECT_EQ(formats[0].cfFormat, mine);
        EXPECT_EQ(formats[0].tymed, r.tymed);
        STGMEDIUM got{};
        ASSERT_EQ(cache->GetData(&f, &got), S_OK);
        EXPECT_EQ(text_of(got), "second");
        ReleaseStgMedium(&got);
    }
}

TEST(DataCache, RefusesWhatItCannotKeepAndLeavesTheMediumToTheGiver) {
    const CLIPFORMAT mine = format_named("Kr Test Data");
    // The kind named in the format and the kind of the medium are separate fields, so that a row
    // can make them disagree.
    struct row {
        CLIPFORMAT format;
        LONG lindex;
        DWORD format_tymed, medium_tymed;
        bool null_handle;
        HRESULT expected;
    } rows[] = {
        {0, -1, TYMED_HGLOBAL, TYMED_HGLOBAL, false, DV_E_FORMATETC},
        {mine, 0, TYMED_HGLOBAL, TYMED_HGLOBAL, false, DV_E_LINDEX},
        {mine, -1, TYMED_ISTREAM, TYMED_HGLOBAL, false, DV_E_TYMED},  // the medium is not what was named
        {mine, -1, TYMED_FILE, TYMED_FILE, false, DV_E_TYMED},         // no file names are kept
        {mine, -1, TYMED_HGLOBAL | TYMED_ISTREAM, TYMED_HGLOBAL | TYMED_ISTREAM, false, DV_E_TYMED},
        {mine, -1, TYMED_HGLOBAL, TYMED_HGLOBAL, true, E_INVALIDARG},
        {mine, -1, TYMED_ISTORAGE, TYMED_ISTORAGE, true, E_INVALIDARG},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "format " << r.format << " tymed " << r.medium_tymed);
        kr_com_ptr<IDataObject> cache(new_cache());
        FORMATETC f{r.format, nullptr, DVASPECT_CONTENT, r.lindex, r.format_tymed};
        STGMEDIUM m{};
        m.tymed = r.medium_tymed;
        // A bit test, not an equality, so the row naming two kinds at once gets a real block too.
        // The TYMED_FILE row carries no handle and is refused for its kind.
        if (!r.null_handle && (r.medium_tymed & TYMED_HGLOBAL)) m.hGlobal = block_of("kept by the giver");
        EXPECT_EQ(cache->SetData(&f, &m, TRUE), r.expected);
        // Refused: the medium was not taken, so it is still there to free.
        if (m.hGlobal) {
            EXPECT_EQ(bytes_of(m.hGlobal), "kept by the giver");
            GlobalFree(m.hGlobal);
        }
        // A refusal leaves no half-made entry in the list either.
        EXPECT_TRUE(listed(cache.get()).empty());
    }

    // A stream that claims more than a medium may hold is refused before it is read.
    kr_com_ptr<IDataObject> cache(new_cache());
    auto* huge = new huge_stream;
    // The test's own reference keeps the stream alive past SetData, since its counter is looked at
    // afterwards. A refused call releases nothing, so the test gives the reference up itself
    // below.
    huge->AddRef();
    FORMATETC f{mine, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM m{};
    m.tymed = TYMED_ISTREAM;
    m.pstm = huge;
    EXPECT_EQ(cache->SetData(&f, &m, TRUE), E_OUTOFMEMORY);
    EXPECT_EQ(huge->reads, 0);
    EXPECT_EQ(m.pstm, huge);
    huge->Release();

    // Unknown formats, and requests without a format or medium.
    FORMATETC unknown{format_named("Kr Nobody Offers This"), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM got{};
    // A missing format is an error here but a plain S_FALSE from QueryGetData. The medium stays
    // TYMED_NULL, so there is nothing to free after the failure.
    EXPECT_EQ(cache->GetData(&unknown, &got), DV_E_FORMATETC);
    EXPECT_EQ(got.tymed, TYMED_NULL);
    EXPECT_EQ(cache->QueryGetData(&unknown), S_FALSE);
    EXPECT_EQ(cache->GetData(nullptr, &got), E_INVALIDARG);
    EXPECT_EQ(cache->SetData(&unknown, nullptr, TRUE), E_INVALIDARG);
}

TEST(DataCache, GetDataHereFillsOnlyWhatFits) {
    const CLIPFORMAT mine = format_named("Kr Test Data");
    kr_com_ptr<IDataObject> cache(new_cache());
    FORMATETC f{mine, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM given = medium_of(TYMED_HGLOBAL, "0123456789");
    ASSERT_EQ(cache->SetData(&f, &given, TRUE), S_OK);

    STGMEDIUM here{};
    here.tymed = TYMED_HGLOBAL;
    // Five bytes of room for ten bytes of data. GetDataHere fills the caller's medium and does not
    // replace it, so the size has to be checked before the first byte is copied.
    here.hGlobal = block_of("short");
    EXPECT_EQ(cache->GetDataHere(&f, &here), STG_E_MEDIUMFULL);
    EXPECT_EQ(bytes_of(here.hGlobal), "short");  // untouched
    GlobalFree(here.hGlobal);
    // Twelve bytes of room: ten are overwritten and the last two dots stay. The block keeps its
    // size and no length is reported, so a caller sees the old tail.
    here.hGlobal = block_of("............");
    EXPECT_EQ(cache->GetDataHere(&f, &here), S_OK);
    EXPECT_EQ(bytes_of(here.hGlobal), "0123456789..");
    GlobalFree(here.hGlobal);

    // A storage is copied into the caller's storage.
    FORMATETC s{mine, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM tree = medium_of(TYMED_ISTORAGE, "inside");
    ASSERT_EQ(cache->SetData(&s, &tree, TRUE), S_OK);
    // The target already has a "CONTENTS" stream, so the copy has to replace it and not merely
    // create it.
    kr_com_ptr<IStorage> into(storage_with("before"));
    STGMEDIUM on{};
    on.tymed = TYMED_ISTORAGE;
    // Borrowed: the kr_com_ptr still holds the storage, so this medium must not go to
    // ReleaseStgMedium.
    on.pstg = into.get();
    EXPECT_EQ(cache->GetDataHere(&s, &on), S_OK);
    EXPECT_EQ(contents_of(into.get()), "inside");
    // Only the medium's kind changes; the format still names a storage, and the disagreement is
    // refused.
    on.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(cache->GetDataHere(&s, &on), DV_E_TYMED);
}

TEST(DataCache, ListsItsFormatsInOrder) {
    kr_com_ptr<IDataObject> cache(new_cache());
    // Also the order expected from the enumerator. The picture is added after the loop because it
    // travels as TYMED_MFPICT, not as a plain memory block.
    const CLIPFORMAT names[3] = {format_named("Kr One"), format_named("Kr Two"), CF_METAFILEPICT};
    for (int i = 0; i < 2; ++i) {
        FORMATETC f{names[i], nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m = medium_of(TYMED_HGLOBAL, "x");
        ASSERT_EQ(cache->SetData(&f, &m, TRUE), S_OK);
    }
    FORMATETC pf{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM pm{};
    pm.tymed = TYMED_MFPICT;
    pm.hMetaFilePict = box_picture(500);
    ASSERT_EQ(cache->SetData(&pf, &pm, TRUE), S_OK);

    kr_com_ptr<IEnumFORMATETC> e;
    ASSERT_EQ(cache->EnumFormatEtc(DATADIR_GET, e.out()), S_OK);
    FORMATETC got[4]{};
    ULONG n = 0;
    // Four are asked for and three exist: the three are delivered, n says so, and S_FALSE reports
    // the shortfall.
    EXPECT_EQ(e->Next(4, got, &n), S_FALSE);
    ASSERT_EQ(n, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].cfFormat, names[i]);
    EXPECT_EQ(got[2].tymed, TYMED_MFPICT);
    // Back to the start, past two entries, and the next one is the third, the picture. That uses
    // up the list, so one more skip has nothing to pass and gives S_FALSE.
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(2), S_OK);
    EXPECT_EQ(e->Next(1, got, &n), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_METAFILEPICT);
    EXPECT_EQ(e->Skip(1), S_FALSE);
    kr_com_ptr<IEnumFORMATETC> set_side;
    // Only the formats that can be fetched are listed; the other direction is not offered.
    EXPECT_EQ(cache->EnumFormatEtc(DATADIR_SET, set_side.out()), E_NOTIMPL);

    // The picture comes back as a picture of its own, of the same extent.
    STGMEDIUM back{};
    ASSERT_EQ(cache->GetData(&pf, &back), S_OK);
    ASSERT_EQ(back.tymed, TYMED_MFPICT);
    const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(back.hMetaFilePict));
    EXPECT_EQ(pict->xExt, 500);
    EXPECT_TRUE(pict->hMF);
    GlobalUnlock(back.hMetaFilePict);
    ReleaseStgMedium(&back);
}

class EmbeddingClipboard : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so no formats or data object carry over into
    // the next test.
    void TearDown() override { OleSetClipboard(nullptr); }
};

TEST_F(EmbeddingClipboard, PutsEveryFormatOnTheClipboardAndReadsItBack) {
    // Format names that OLE uses for embedding and linking. The contents below are plain text, so
    // the test relies on the bytes being carried and not interpreted.
    const CLIPFORMAT embed = format_named("Embed Source"), descriptor = format_named("Object Descriptor"),
                     link = format_named("Link Source");
    kr_com_ptr<IDataObject> data(new_cache());
    struct row {
        CLIPFORMAT format;
        DWORD tymed;
        const char* text;
    } rows[] = {{embed, TYMED_ISTORAGE, "the drawing"},
                {descriptor, TYMED_HGLOBAL, "descriptor"},
                {link, TYMED_ISTREAM, "moniker bytes"}};
    for (const row& r : rows) {
        FORMATETC f{r.format, nullptr, DVASPECT_CONTENT, -1, r.tymed};
        STGMEDIUM m = medium_of(r.tymed, r.text);
        ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
    }
    FORMATETC pf{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM pm{};
    pm.tymed = TYMED_MFPICT;
    pm.hMetaFilePict = box_picture(700);
    ASSERT_EQ(data->SetData(&pf, &pm, TRUE), S_OK);

    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data.get()), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(nullptr), S_FALSE);
    // On the platform clipboard: a storage as compound-file bytes, the rest as their bytes.
    const std::string stored = clipboard_bytes(embed);
    // Stops the test before the memcmp: a failed read gives "-" or "?", one byte long, and
    // comparing eight would run past it.
    ASSERT_GE(stored.size(), 8u);
    EXPECT_EQ(std::memcmp(stored.data(), kCompound, 8), 0);
    EXPECT_EQ(clipboard_bytes(descriptor), "descriptor");
    EXPECT_EQ(clipboard_bytes(link), "moniker bytes");
    // Only its presence is checked here. The block holds a metafile handle, so its bytes say
    // little; the picture is read back through the data object below.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));

    kr_com_ptr<IDataObject> read;
    ASSERT_EQ(OleGetClipboard(read.out()), S_OK);
    for (const row& r : rows) {
        FORMATETC f{r.format, nullptr, DVASPECT_CONTENT, -1, r.tymed};
        STGMEDIUM m{};
        // The storage row asks for TYMED_ISTORAGE although the platform clipboard holds it as flat
        // bytes, so a storage has to be built from them again.
        ASSERT_EQ(read->GetData(&f, &m), S_OK) << r.text;
        EXPECT_EQ(text_of(m), r.text);
        ReleaseStgMedium(&m);
    }
    // Bytes that are no compound file are not served as a storage.
    FORMATETC not_a_tree{descriptor, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    EXPECT_EQ(read->QueryGetData(&not_a_tree), S_FALSE);
    STGMEDIUM picture{};
    ASSERT_EQ(read->GetData(&pf, &picture), S_OK);
    EXPECT_EQ(static_cast<const METAFILEPICT*>(GlobalLock(picture.hMetaFilePict))->xExt, 700);
    GlobalUnlock(picture.hMetaFilePict);
    ReleaseStgMedium(&picture);

    // An object made from what the clipboard holds gets the embedding.
    kr_com_ptr<IStorage> made(storage_with(""));
    FORMATETC e{embed, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM on{};
    on.tymed = TYMED_ISTORAGE;
    on.pstg = made.get();
    EXPECT_EQ(read->GetDataHere(&e, &on), S_OK);
    EXPECT_EQ(contents_of(made.get()), "the drawing");

    // Flushed: the data stays, the object is no longer the clipboard's.
    EXPECT_EQ(OleFlushClipboard(), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data.get()), S_FALSE);
    EXPECT_EQ(clipboard_bytes(descriptor), "descriptor");
}

TEST_F(EmbeddingClipboard, AnotherCopyEndsTheObjectsTurn) {
    kr_com_ptr<IDataObject> data(new_cache());
    FORMATETC f{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // Nine bytes: eight characters and the terminating zero, which CF_TEXT data carries.
    STGMEDIUM m = medium_of(TYMED_HGLOBAL, std::string("ole text", 9));
    ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    ASSERT_EQ(OleIsCurrentClipboard(data.get()), S_OK);
    // This goes straight to the platform clipboard, past the OLE calls, so the loss of ownership
    // has to be noticed from the clipboard itself.
    put_clipboard(format_named("Kr Someone Else"), "theirs");
    EXPECT_EQ(OleIsCurrentClipboard(data.get()), S_FALSE);

    // An empty object empties the clipboard; null empties it too.
    ASSERT_EQ(OleSetClipboard(data.get()), S_OK);
    kr_com_ptr<IDataObject> empty(new_cache());
    EXPECT_EQ(OleSetClipboard(empty.get()), S_OK);
    EXPECT_EQ(CountClipboardFormats(), 0);
    // Gives the null call below something to remove: one character and its terminator.
    put_clipboard(CF_TEXT, std::string("x", 2));
    EXPECT_EQ(OleSetClipboard(nullptr), S_OK);
    EXPECT_FALSE(IsClipboardFormatAvailable(format_named("Kr Someone Else")));
    kr_com_ptr<IDataObject> read;
    // An empty clipboard is not an error: the call still gives an object, one that lists no
    // formats. This is also where the text put above is seen to be gone.
    ASSERT_EQ(OleGetClipboard(read.out()), S_OK);
    EXPECT_TRUE(listed(read.get()).empty());
}

}  // namespace
