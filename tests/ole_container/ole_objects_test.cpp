// Embedded and linked objects kept in a drawing: their records, the bytes stored after
// them, and what happens to objects that cannot be bound (the drawing is saved all the
// same, and every object keeps its bytes).
#include <fstream>
#include <iterator>

#include "../aux/aux_fixture.h"
#include "../ole/compound_files.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "kr/files.h"
#include "kr/modules.h"
#include "kr/script.h"
#include "kro_constants.h"
#include "ole/ole_api.h"
#include "ole/cadaux.h"
#include "ole/ole_container.h"
#include "ole/ole_create.h"
#include "ole/ole_object_io.h"
#include "store/aux_records.h"
#include "win/ole.h"

KR_ORDINAL_EXPORTS(brim);

namespace {

// Add-ons bind the image maker by name and by Brim's ordinal 703; it hands their image
// description on as it is, and refuses none at all.
TEST(ImageExport, KroScanImageCreateByNameAndOrdinal) {
    HMODULE brim = LoadLibrary("BRIM.DLL");
    ASSERT_TRUE(brim);
    auto* proc = reinterpret_cast<void*>(&KroScanImageCreate);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(brim, "KroScanImageCreate")), proc);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(brim, MAKEINTRESOURCE(703))), proc);
    bool listed = false;
    for (const KrOrdinalExport* e = brim_ordinal_exports; e->ordinal != 0; ++e)
        if (e->ordinal == 703) listed = std::string(e->name) == "KroScanImageCreate";
    EXPECT_TRUE(listed);
    EXPECT_EQ(KroScanImageCreate(nullptr, KRO_FILE_RLC), KRO_ERROR);
}

// The bytes of a sound compound file of a class nothing here serves, with one stream of
// `content_bytes`.
bytes unknown_class_storage(uint8_t fill, size_t content_bytes = 3000) {
    const CLSID unknown = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, fill}};
    constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    kr_com_ptr<ILockBytes> lock_bytes;
    kr_com_ptr<IStorage> storage;
    kr_com_ptr<IStream> stream;
    if (FAILED(CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, lock_bytes.out())) ||
        FAILED(StgCreateDocfileOnILockBytes(lock_bytes.get(), kCreate, 0, storage.out())) ||
        FAILED(storage->CreateStream(u"CONTENTS", kCreate, 0, 0, stream.out())) ||
        FAILED(WriteClassStg(storage.get(), unknown)))
        return {};
    const std::string content(content_bytes, static_cast<char>(fill));
    ULONG written = 0;
    stream->Write(content.data(), static_cast<ULONG>(content.size()), &written);
    stream.reset();
    std::string out;
    if (FAILED(storage->Commit(STGC_DEFAULT)) || FAILED(kr_storage_to_bytes(storage.get(), &out))) return {};
    return bytes(out.begin(), out.end());
}

// A compound file of a class nothing here serves, holding what the reader takes though
// the format does not allow it: a stream whose name length is 0, two whose names are
// equal but for case, a storage 32 deep. Or one 33 storages deep, which it refuses.
bytes odd_storage(bool too_deep) {
    using namespace compound_files;
    std::string b;
    if (too_deep) {
        b = compound_files::too_deep();
    } else {
        stg_node root = chain(32);
        root.clsid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 0x4F}};
        root.children.push_back(stream(u"CONTENTS", std::string(3000, 'o')));
        root.children.push_back(stream(u"CONTENTZ", "p"));
        root.children.push_back(stream(u"Empty", "q"));
        b = written(root);
        spell(&b, u"CONTENTZ", u"contents", 18);
        spell(&b, u"Empty", u"Empty", 0);
    }
    return bytes(b.begin(), b.end());
}

// A compound-file head (the signature, then filler) of n bytes; its class is served by
// nothing here.
bytes compound_like(size_t n, uint8_t fill) {
    bytes b(n, fill);
    const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(b.data(), sig, 8);
    return b;
}

class OleObjects : public AuxTest {
protected:
    // An OLE aux object holding `stored` as its bytes, as a creation would leave it.
    object_id make_object(const bytes& stored, int32_t width = 1000, int32_t height = 500) {
        const int32_t handle = ole_entry_new(cur_krd);
        ole_entry* e = ole_entry_of(handle);
        e->bytes = stored;
        e->state = ole_entry_bind(e);
        uint8_t rec[kOleRecordBytes];
        ole_record_write(ole_aux_record{kCadauxOle, 0, width, height, handle}, rec);
        return aux_create_object("CADAUX", rec, kOleRecordBytes, 38, 10);
    }
    static ole_aux_record record_of(object_id id) {
        uint8_t rec[kOleRecordBytes] = {};
        EXPECT_EQ(KroGetAuxData(id, nullptr, rec, kOleRecordBytes), kOleRecordBytes);
        return ole_record_read(rec);
    }
    static const ole_entry* entry_of(object_id id) { return ole_entry_of(record_of(id).object); }
    // A file of n bytes that do not compress, written under `name`; its path.
    std::string noise_file(const char* name, size_t n, uint32_t seed, std::string* contents) {
        contents->assign(n, '\0');
        for (char& c : *contents) seed = seed * 1664525u + 1013904223u, c = static_cast<char>(seed >> 24);
        const std::string file = at(name);
        std::ofstream(file, std::ios::binary) << *contents;
        return file;
    }
    // Insert Object's path from a file, the object placed: its handle, 0 when not made.
    static int32_t insert_file(const std::string& file) {
        ole_source source;
        source.file = file.c_str();
        int32_t handle = 0;
        const int32_t box[2] = {1000, 400}, where[2] = {0, 0};
        if (ole_create_object(kOleFromFile, source, &handle) != 0 || ole_place_object(handle, box, where, 1.0, 1.0) <= 0)
            return 0;
        return handle;
    }
    int save_and_reopen(const std::string& name, uint32_t window) {
        if (aux_broadcast(AUX_EVENT_SAVE) != KRO_OK) return -1;
        const std::string file = at(name);
        if (zrd_write(file.c_str(), "OLE") != 0) return -2;
        if (open_drawing(window) == nullptr) return -3;
        return drawing_load(file.c_str(), 0);
    }
};

TEST_F(OleObjects, TheRecordIsSixteenLittleEndianBytes) {
    uint8_t rec[kOleRecordBytes];
    ole_record_write(ole_aux_record{7, 0, 0x01020304, -2, 0x0A0B0C0D}, rec);
    const uint8_t want[kOleRecordBytes] = {7, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(std::memcmp(rec, want, kOleRecordBytes), 0);
    const ole_aux_record back = ole_record_read(rec);
    EXPECT_EQ(back.subtype, 7);
    EXPECT_EQ(back.width, 0x01020304);
    EXPECT_EQ(back.height, -2);
    EXPECT_EQ(back.object, 0x0A0B0C0D);
}

// Objects that nothing here can bind, damaged ones and empty ones all stay in the drawing
// and are written back byte for byte, each at its own place, over two saves; large ones
// too (a load looks at those in the work file rather than reading them).
TEST_F(OleObjects, UnboundObjectsKeepTheirBytesThroughSaves) {
    struct stored_case {
        const char* what;
        bytes stored;
        bool damaged;  // else sound: bound, or kept because nothing here serves its class
    };
    const std::vector<stored_case> cases = {
        {"compound file of an unknown class", unknown_class_storage(0x5A), false},
        {"damaged bytes", bytes(700, 0x33), true},
        {"a compound signature that is too short", compound_like(100, 1), true},
        {"a compound signature over filler", compound_like(1536, 0x5A), true},
        {"nothing stored", bytes{}, false},
        {"a second sound one", unknown_class_storage(0xC3), false},
        {"a large compound file of an unknown class", unknown_class_storage(0x6B, kOleBytesApart + 5000), false},
        {"large damaged bytes", bytes(kOleBytesApart + 700, 0x35), true},
        {"a compound signature over a large filler", compound_like(kOleBytesApart + 1536, 0x5B), true},
        {"a compound file with names the format does not allow", odd_storage(false), false},
        {"a compound file 33 storages deep", odd_storage(true), true},
    };
    ASSERT_GT(cases[0].stored.size(), 512u);
    ASSERT_NE(open_drawing(0x900), nullptr);
    std::vector<object_id> ids;
    for (const stored_case& c : cases) {
        ids.push_back(make_object(c.stored));
        ASSERT_GT(ids.back(), 0) << c.what;
    }
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(save_and_reopen("KEEP" + std::to_string(round) + ".ZRD", 0x901 + round), 0);
        for (size_t k = 0; k < cases.size(); ++k) {
            const ole_entry* e = entry_of(ids[k]);
            ASSERT_NE(e, nullptr) << cases[k].what;
            EXPECT_EQ(e->state == kOleDamaged, cases[k].damaged) << cases[k].what;
            if (cases[k].stored.empty()) {
                EXPECT_EQ(e->state, kOleEmpty);
            }
            EXPECT_TRUE(e->bytes == cases[k].stored) << cases[k].what << ": " << first_difference(e->bytes, cases[k].stored);
            EXPECT_EQ(record_of(ids[k]).width, 1000);
            if (e->state != kOleLive) {
                EXPECT_NE(ole_entry_reason(*e), "");
            }
        }
    }
}

// A stored count that claims more than the file holds, or less than nothing, is damaged
// data: the object is kept as damaged, the drawing opens, and a save writes back the
// bytes that were there (with their own count, so nothing grows from save to save).
TEST_F(OleObjects, AnImpossibleCountIsDamagedData) {
    for (int32_t count : {-5, 0x7FFFFFF0, 3000}) {
        ASSERT_NE(open_drawing(0xA00), nullptr);
        uint8_t rec[kOleRecordBytes];
        ole_record_write(ole_aux_record{kCadauxOle, 0, 10, 10, 0}, rec);
        uint8_t data[kOleRecordBytes];
        std::memcpy(data, rec, sizeof rec);
        bytes stream_bytes(4 + 100, 0x11);
        put32(stream_bytes, 0, count);
        aux_stream stream{0, 0, stream_bytes.data(), stream_bytes.data() + stream_bytes.size()};
        EXPECT_EQ(ole_aux_event(AUX_EVENT_LOAD, -990, data, &stream), KRO_OK);
        const ole_entry* e = ole_entry_of(ole_record_read(data).object);
        ASSERT_NE(e, nullptr) << count;
        EXPECT_EQ(e->state, kOleDamaged) << count;
        bytes kept(4, 0);
        if (count > 0) {
            kept = stream_bytes;
            put32(kept, 0, 100);
        }
        bytes written(kept.size() + 16, 0);
        aux_stream out{0, 0, written.data(), written.data() + written.size()};
        EXPECT_EQ(ole_aux_event(AUX_EVENT_SAVE, -990, data, &out), KRO_OK) << count;
        written.resize(static_cast<size_t>(out.cursor - written.data()));
        EXPECT_EQ(written, kept) << count;
    }
}

// The stream of an embedded object of the old form, after its first four bytes (the
// version word, which readers ignore): stored as today's objects are, behind their count,
// the count stands in that word, and the bytes at the object's place are the old stream.
bytes old_stream_tail() {
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto text = [&](const std::string& t) { return u32(static_cast<uint32_t>(t.size() + 1)) + t + '\0'; };
    const std::string native(40, '\x4E');
    const std::string tail = u32(2) + text("Paint.Picture") + text("PLAN.ZRD") + u32(0) + u32(40) + native + u32(0x0501) +
                             u32(0);
    return bytes(tail.begin(), tail.end());
}

// Objects of an older drawing (subtype 4): one whose stream is a sound object of the old
// form becomes one of today's form at its first bind (a compound file holding its native
// data) and is written so from then on; one whose stream is no such object shows its box
// and keeps its stream where it lies through saves. The objects after each keep theirs.
TEST_F(OleObjects, OldFormObjectsAreConvertedOrKept) {
    ASSERT_NE(open_drawing(0xC00), nullptr);
    const bytes not_old = unknown_class_storage(0x44), after = unknown_class_storage(0x77);
    const object_id sound_id = make_object(old_stream_tail());
    const object_id bad_id = make_object(not_old);
    const object_id next_id = make_object(after);
    ASSERT_GT(sound_id, 0);
    ASSERT_GT(bad_id, 0);
    ASSERT_GT(next_id, 0);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    // Turned into objects of the old form, as an older drawing holds them.
    for (const object_id id : {sound_id, bad_id}) {
        ole_aux_record r = record_of(id);
        r.subtype = kCadauxOle1;
        uint8_t rec[kOleRecordBytes];
        ole_record_write(r, rec);
        ASSERT_EQ(KroEditAuxData(id, rec, kOleRecordBytes), kOleRecordBytes);
    }
    std::string error;
    ASSERT_EQ(kr::script_open_text("answer ok \"OleConvertOLESTREAMToIStorage Error = 800401C2\"\n"
                                   "answer ok \"OleConvertOLESTREAMToIStorage Error = 800401C2\"\n",
                                   &error),
              0)
        << error;
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(save_and_reopen("OLD" + std::to_string(round) + ".ZRD", 0xC01 + round), 0);
    // The sound one: today's form, its native data in the compound file it now is.
    EXPECT_EQ(record_of(sound_id).subtype, kCadauxOle);
    const ole_entry* converted = entry_of(sound_id);
    ASSERT_NE(converted, nullptr);
    EXPECT_FALSE(converted->old_form);
    EXPECT_EQ(converted->state, kOleNoServer);  // Paint.Picture: nothing here serves it
    ASSERT_TRUE(ole_bytes_look_compound(converted->bytes));
    kr_com_ptr<IStorage> storage;
    ASSERT_EQ(kr_storage_from_bytes(converted->bytes.data(), converted->bytes.size(), storage.out()), S_OK);
    kr_com_ptr<IStream> native;
    ASSERT_EQ(storage->OpenStream(u"\1Ole10Native", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, native.out()), S_OK);
    uint8_t got[44] = {};
    ULONG n = 0;
    native->Read(got, sizeof got, &n);
    EXPECT_EQ(n, 44u);
    EXPECT_EQ(got[0], 40);
    EXPECT_EQ(got[43], 0x4E);
    // The other: still of the old form, its stream the one stored at the start.
    EXPECT_EQ(record_of(bad_id).subtype, kCadauxOle1);
    EXPECT_EQ(entry_of(bad_id)->old_form, true);
    EXPECT_TRUE(entry_of(next_id)->bytes == after);
    ole_aux_record r = record_of(bad_id);
    r.subtype = kCadauxOle;
    uint8_t rec[kOleRecordBytes];
    ole_record_write(r, rec);
    ASSERT_EQ(KroEditAuxData(bad_id, rec, kOleRecordBytes), kOleRecordBytes);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_LOAD), KRO_OK);
    EXPECT_TRUE(entry_of(bad_id)->bytes == not_old);
    EXPECT_TRUE(entry_of(next_id)->bytes == after);
}

// A live object whose server cannot save it: it has nothing but IUnknown.
struct unsaveable : kr_com_object<IUnknown> {
    int* released;
    explicit unsaveable(int* r) : released(r) {}
    ~unsaveable() override { ++*released; }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
};

// An object whose save fails is written with the bytes it had, and every object after it
// keeps its own bytes in its own place; the live object is released with the drawing.
TEST_F(OleObjects, AFailingSaveKeepsEveryObjectsBytes) {
    ASSERT_NE(open_drawing(0xE00), nullptr);
    const bytes first = unknown_class_storage(0x21), second = unknown_class_storage(0x42);
    const object_id a = make_object(first), b = make_object(second);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int released = 0;
    ole_entry* live = ole_entry_of(record_of(a).object);
    ole_entry_release(live);
    live->object = new unsaveable(&released);
    static_cast<IUnknown*>(live->object)->AddRef();
    live->state = kOleLive;
    EXPECT_FALSE(ole_entry_save(live));
    ASSERT_EQ(aux_broadcast(AUX_EVENT_SAVE), KRO_OK);
    const std::string file = at("FAILSAVE.ZRD");
    ASSERT_EQ(zrd_write(file.c_str(), "OLE"), 0);
    ASSERT_EQ(aux_broadcast(AUX_EVENT_CLEAR), KRO_OK);
    EXPECT_EQ(released, 1);  // released with the drawing's objects
    ASSERT_NE(open_drawing(0xE01), nullptr);
    ASSERT_EQ(drawing_load(file.c_str(), 0), 0);
    EXPECT_TRUE(entry_of(a)->bytes == first);
    EXPECT_TRUE(entry_of(b)->bytes == second);
}

// Handles are never given twice: a freed object's handle finds nothing afterwards.
TEST_F(OleObjects, AFreedHandleFindsNothing) {
    ASSERT_NE(open_drawing(0xB00), nullptr);
    const int32_t a = ole_entry_new(cur_krd);
    ole_entry_free(a);
    const int32_t b = ole_entry_new(cur_krd);
    EXPECT_NE(a, b);
    EXPECT_EQ(ole_entry_of(a), nullptr);
    EXPECT_NE(ole_entry_of(b), nullptr);
    // Releasing the drawing frees its objects.
    const object_id id = make_object(compound_like(600, 2));
    ASSERT_GT(id, 0);
    const int32_t handle = record_of(id).object;
    ASSERT_EQ(aux_broadcast(AUX_EVENT_CLEAR), KRO_OK);
    EXPECT_EQ(ole_entry_of(handle), nullptr);
}

}  // namespace

#include "ole/ole_api.h"
#include "symbols/symbol_interface.h"

namespace {

// Activation and conversion through the interface: what they refuse, and that an object
// that cannot be bound is refused rather than reported done.
TEST_F(OleObjects, ActivateAndConvertRefuseWhatTheyCannotDo) {
    ASSERT_NE(open_drawing(0xD00), nullptr);
    const KRO_DDD_POINT at{100, 100, 0};
    const object_id unbound = make_object(compound_like(600, 9));  // damaged: never bound
    const int32_t unbound_instance = KroPutInstance(unbound, &at, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    // A text frame is a CADAUX object of another subtype.
    bytes frame(kFrameHead + 3, 0);
    put16(frame, 0, kCadauxTextFrame);
    put32(frame, kCadauxWidth, 100);
    put32(frame, kCadauxHeight, 50);
    put32(frame, kFrameTextLength, 3);
    std::memcpy(frame.data() + kFrameHead, "abc", 3);
    const object_id frame_id = aux_create_object("CADAUX", frame.data(), static_cast<int32_t>(frame.size()), 38, 10);
    ASSERT_GT(frame_id, 0);
    const int32_t frame_instance = KroPutInstance(frame_id, &at, 1, 1, 1, 0, 0, 0, KRO_FALSE);
    ASSERT_GT(unbound_instance, 0);
    ASSERT_GT(frame_instance, 0);
    struct call_case {
        const char* what;
        int32_t id;
        int16_t activate, convert;
    } cases[] = {
        {"no object", 999999, KRO_ERROR, KRO_ERROR},
        {"the aux data object itself", unbound, KRO_ERROR, KRO_ERROR},
        {"an object nothing here can run", unbound_instance, KRO_ERROR, KRO_ERROR},
        {"another kind of CADAUX object", frame_instance, KRO_OK, KRO_ERROR},
    };
    for (const call_case& c : cases) {
        EXPECT_EQ(KroEditActivate(c.id, 0), c.activate) << c.what;
        EXPECT_EQ(KroEditConvert(c.id), c.convert) << c.what;
    }
    // Nothing was lost or changed by the refusals.
    EXPECT_EQ(entry_of(unbound)->state, kOleDamaged);
    EXPECT_EQ(record_of(unbound).subtype, kCadauxOle);
}

}  // namespace

#include "ole/ole_links.h"

namespace {

// A link whose source has a long name.
struct long_named_link : kr_com_object<IOleLink> {
    std::u16string name;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IOleLink) return E_NOINTERFACE;
        *out = static_cast<IOleLink*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT SetUpdateOptions(DWORD) override { return S_OK; }
    HRESULT GetUpdateOptions(DWORD* option) override {
        *option = OLEUPDATE_ONCALL;
        return S_OK;
    }
    HRESULT SetSourceMoniker(IMoniker*, REFCLSID) override { return S_OK; }
    HRESULT GetSourceMoniker(IMoniker** out) override {
        *out = nullptr;
        return E_FAIL;
    }
    HRESULT SetSourceDisplayName(LPCOLESTR) override { return S_OK; }
    HRESULT GetSourceDisplayName(LPOLESTR* out) override {
        *out = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
        std::memcpy(*out, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
        return S_OK;
    }
    HRESULT BindToSource(DWORD, IBindCtx*) override { return E_FAIL; }
    HRESULT BindIfRunning() override { return S_OK; }
    HRESULT GetBoundSource(IUnknown** out) override {
        *out = nullptr;
        return E_FAIL;
    }
    HRESULT UnbindSource() override { return S_OK; }
    HRESULT Update(IBindCtx*) override { return S_OK; }
};

// The links dialogs get a link's whole source name, however long: a name cut short and
// set back would name another file.
TEST_F(OleObjects, LinkSourceNamesAreNeverCut) {
    ASSERT_NE(open_drawing(0xF00), nullptr);
    const int32_t handle = ole_entry_new(cur_krd);
    auto* link = new long_named_link;
    link->AddRef();
    const std::string path = "/drawings/" + std::string(280, 'p') + "/plan.zrd";
    link->name = std::u16string(path.begin(), path.end());
    ole_entry* e = ole_entry_of(handle);
    e->object = static_cast<IUnknown*>(link);
    e->state = kOleLive;
    LPSTR name = nullptr, full = nullptr, short_type = nullptr;
    ULONG file_length = 99;
    BOOL available = FALSE, selected = TRUE;
    EXPECT_EQ(ole_link_container()->GetLinkSource(static_cast<DWORD>(handle), &name, &file_length, &full, &short_type,
                                                  &available, &selected),
              S_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), path);
    EXPECT_EQ(available, TRUE);
    EXPECT_EQ(selected, FALSE);
    CoTaskMemFree(name);
    // An unknown link answers E_FAIL and no text.
    name = nullptr;
    EXPECT_EQ(ole_link_container()->GetLinkSource(0x7FFFFFF0, &name, &file_length, &full, &short_type, &available,
                                                  &selected),
              E_FAIL);
    EXPECT_EQ(name, nullptr);
    ole_entry_free(handle);
}

// A package larger than what is kept beside its storage: its compound file is not held as
// bytes, yet a copy of it and the drawing's save give exactly the bytes the storage makes
// (the format as before), and the drawing read back holds the whole file. Letting the
// object go while it lives copies its bytes out first, so nothing is lost.
TEST_F(OleObjects, ALargePackageIsWrittenFromItsStorageAndReadsBackWhole) {
    ASSERT_NE(open_drawing(0xF80), nullptr);
    std::string contents;
    const std::string file = noise_file("LARGE.BIN", 9 * kOleBytesApart + 12345, 0x2545F491, &contents);
    int32_t handle = insert_file(file);
    ASSERT_NE(handle, 0);
    ole_entry* made = ole_entry_of(handle);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->bytes_in_storage);
    EXPECT_TRUE(made->bytes.empty());
    // The file's bytes lie in a private file, not in memory.
    EXPECT_LT(kr_storage_memory_bytes(static_cast<IStorage*>(made->storage)), kOleBytesApart);
    std::vector<uint8_t> expected;
    ASSERT_EQ(kr_storage_to_bytes(static_cast<IStorage*>(made->storage), &expected), S_OK);
    ASSERT_GT(expected.size(), contents.size());
    uint64_t told = 0;
    ASSERT_EQ(kr_storage_size(static_cast<IStorage*>(made->storage), &told), S_OK);
    EXPECT_EQ(told, expected.size());

    object_id aux = 0;
    ole_aux_record record{};
    for (int32_t id = ole_next_object(true, &record); id != KRO_ERROR; id = ole_next_object(false, &record))
        if (record.object == handle) aux = id;
    ASSERT_GT(aux, 0);
    std::vector<uint8_t> block;
    ASSERT_TRUE(ole_aux_block_bytes(aux, &block));
    ASSERT_EQ(block.size(), expected.size() + 4);
    EXPECT_EQ(get32(block, 0), static_cast<int32_t>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin() + 4));

    // Read back, the object's storage writes the very bytes saved, so they are not kept
    // twice; a second save writes them again unchanged.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(save_and_reopen("LARGE" + std::to_string(round) + ".ZRD", 0xF81 + round), 0);
        const ole_entry* back = entry_of(aux);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->state, kOleLive);
        EXPECT_TRUE(back->bytes_in_storage);
        EXPECT_LT(kr_storage_memory_bytes(static_cast<IStorage*>(back->storage)), kOleBytesApart);
        ASSERT_TRUE(ole_aux_block_bytes(aux, &block));
        ASSERT_EQ(block.size(), expected.size() + 4);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin() + 4)) << "round " << round;
    }
    // Where a save into that storage failed part way, its bytes are not written: the
    // drawing's save fails and the file saved before stays as it was.
    {
        auto* failed = const_cast<ole_entry*>(entry_of(aux));
        ASSERT_NE(failed, nullptr);
        failed->storage_unsound = true;
        EXPECT_FALSE(ole_aux_block_bytes(aux, &block));
        const std::string saved = at("LARGE1.ZRD");
        std::ifstream in(saved, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(aux_broadcast(AUX_EVENT_SAVE) == KRO_OK && zrd_write(saved.c_str(), "OLE") == 0, true);
        std::ifstream again(saved, std::ios::binary);
        EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()) == before);
        failed->storage_unsound = false;
        ASSERT_TRUE(ole_aux_block_bytes(aux, &block));
    }
    kr_com_ptr<IStorage> root;
    kr_com_ptr<IStream> stream;
    ASSERT_EQ(kr_storage_from_bytes(block.data() + 4, block.size() - 4, root.out()), S_OK);
    ASSERT_EQ(root->OpenStream(u"CONTENTS", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.out()), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::string package(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    ULONG got = 0;
    ASSERT_EQ(stream->Read(package.data(), static_cast<ULONG>(package.size()), &got), S_OK);
    ASSERT_EQ(got, package.size());
    ASSERT_GE(package.size(), contents.size());
    EXPECT_TRUE(package.compare(package.size() - contents.size(), contents.size(), contents) == 0);

    // A live object let go: its bytes come out of the storage whole.
    ASSERT_NE(open_drawing(0xF83), nullptr);
    ole_source source;
    source.file = file.c_str();
    ASSERT_EQ(ole_create_object(kOleFromFile, source, &handle), 0);
    ole_entry* live = ole_entry_of(handle);
    ASSERT_TRUE(live->bytes_in_storage);
    ole_entry_release(live);
    EXPECT_FALSE(live->bytes_in_storage);
    EXPECT_TRUE(live->bytes == expected) << first_difference(live->bytes, expected);
    ole_entry_free(handle);
}

// The drawing's save writes a large object's bytes straight into the file it makes; the
// aux section is the same as when they passed through the work file (which, asked for,
// is given them), and a small object behind it keeps its place. Saved twice in one
// drawing, then read back; a writer that fails while the drawing is written fails the
// save and leaves the file saved before as it was.
int32_t g_break_on_write = 0;
void break_storage_on_write() {
    if (ole_entry* e = ole_entry_of(g_break_on_write)) e->storage_unsound = true;
}
const notice_fill<> break_fill{drawing_file_writing, break_storage_on_write};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string aux_section_of(const std::string& drawing) {
    const std::string all = file_text(drawing);
    if (all.size() < static_cast<size_t>(kZrdDirectoryOffset) + 8 * (ZRD_AUX + 1)) return "";
    int32_t at = 0, size = 0;
    std::memcpy(&at, all.data() + kZrdDirectoryOffset + 8 * ZRD_AUX, 4);
    std::memcpy(&size, all.data() + kZrdDirectoryOffset + 8 * ZRD_AUX + 4, 4);
    if (at < 0 || size < 0 || static_cast<size_t>(at) + static_cast<size_t>(size) > all.size()) return "";
    return all.substr(static_cast<size_t>(at), static_cast<size_t>(size));
}

TEST_F(OleObjects, ALargePackageGoesStraightIntoTheDrawingAtEachSave) {
    ASSERT_NE(open_drawing(0xF90), nullptr);
    std::string contents;
    const int32_t handle = insert_file(noise_file("BIG.BIN", 2 * kOleBytesApart + 777, 0x1234567, &contents));
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(ole_entry_of(handle)->bytes_in_storage);
    std::vector<uint8_t> large;
    ASSERT_EQ(kr_storage_to_bytes(static_cast<IStorage*>(ole_entry_of(handle)->storage), &large), S_OK);
    const bytes small = unknown_class_storage(0x6B);
    const object_id small_id = make_object(small);
    ASSERT_GT(small_id, 0);

    const std::string saved = at("BIG.ZRD");
    std::string first;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(drawing_save(saved.c_str()), 0) << "round " << round;
        const std::string section = aux_section_of(saved);
        ASSERT_GT(section.size(), large.size()) << "round " << round;
        if (round == 0) first = section;
        EXPECT_TRUE(section == first) << "round " << round;
    }
    // The work file given out holds what the drawing does.
    const int32_t work = aux_file_handle();
    ASSERT_NE(work, kNoFile);
    std::string held(first.size() + 1, '\0');
    ASSERT_EQ(file_seek(work, 0, 0), 0u);
    EXPECT_EQ(file_read(work, held.data(), static_cast<uint32_t>(held.size())), static_cast<int32_t>(first.size()));
    held.resize(first.size());
    EXPECT_TRUE(held == first);

    // A writer failing while the drawing is written: the save fails, the file stays.
    const std::string before = file_text(saved);
    g_break_on_write = handle;
    EXPECT_NE(drawing_save(saved.c_str()), 0);
    g_break_on_write = 0;
    EXPECT_TRUE(file_text(saved) == before);
    ole_entry_of(handle)->storage_unsound = false;

    ASSERT_NE(open_drawing(0xF91), nullptr);
    ASSERT_EQ(drawing_load(saved.c_str(), 0), 0);
    std::vector<uint8_t> block;
    ole_aux_record record{};
    int found = 0;
    for (int32_t id = ole_next_object(true, &record); id != KRO_ERROR; id = ole_next_object(false, &record)) {
        ASSERT_TRUE(ole_aux_block_bytes(id, &block));
        ASSERT_GE(block.size(), 4u);
        const std::vector<uint8_t> back(block.begin() + 4, block.end());
        if (back.size() == large.size()) {
            EXPECT_TRUE(back == large) << first_difference(back, large);
        } else {
            EXPECT_TRUE(back == small) << first_difference(back, small);
        }
        ++found;
    }
    EXPECT_EQ(found, 2);
}

// Where no private file can be had for a large package (no temporary folder, a disk that
// fills part way), it is kept in memory instead: inserted, saved, read back (where the
// load cannot have one either) and saved again, every byte of the file stays.
TEST_F(OleObjects, ALargePackageWithoutAPrivateFileIsKeptInMemory) {
    std::string contents;
    const std::string file = noise_file("NOROOM.BIN", 3 * kOleBytesApart + 99, 0x9E3779B9, &contents);
    struct room_case {
        const char* what;
        uint64_t room;
        bool fail_make;
    };
    uint32_t window = 0xFA0;
    for (const room_case& c : {room_case{"no private file", 0, true}, room_case{"a disk that fills", 100000, false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(open_drawing(window++), nullptr);
        kr::private_file_room_next(c.room, c.fail_make);
        const int32_t handle = insert_file(file);
        ASSERT_NE(handle, 0);
        ole_entry* made = ole_entry_of(handle);
        ASSERT_NE(made, nullptr);
        EXPECT_GE(kr_storage_memory_bytes(static_cast<IStorage*>(made->storage)), contents.size());
        std::vector<uint8_t> expected;
        ASSERT_EQ(kr_storage_to_bytes(static_cast<IStorage*>(made->storage), &expected), S_OK);
        const std::string saved = at("NOROOM.ZRD");
        ASSERT_EQ(drawing_save(saved.c_str()), 0);
        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(open_drawing(window++), nullptr);
            // The load has no private file either: it reads the object's bytes.
            kr::private_file_room_next(c.room, c.fail_make);
            ASSERT_EQ(drawing_load(saved.c_str(), 0), 0);
            ole_aux_record record{};
            const int32_t id = ole_next_object(true, &record);
            ASSERT_NE(id, KRO_ERROR);
            const ole_entry* back = ole_entry_of(record.object);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->state, kOleLive);
            std::vector<uint8_t> block;
            ASSERT_TRUE(ole_aux_block_bytes(id, &block));
            ASSERT_EQ(block.size(), expected.size() + 4);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin() + 4)) << "round " << round;
            ASSERT_EQ(drawing_save(saved.c_str()), 0);
        }
    }
}

}  // namespace
