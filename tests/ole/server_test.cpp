// The program as an embedding server: the start switch, the registry, and drawings
// served through the class factory, saved into and loaded from a container's storage.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../frame/frame_fixture.h"
#include "core/drawing_context.h"
#include "../../quillan/tbr_state.h"
#include "kro_constants.h"
#include "ole/ole_api.h"
#include "ole/ole_commands.h"
#include "ole/ole_create.h"
#include "ole/ole_server_document.h"
#include "store/osl_interface.h"
#include "ole/ole_server_interfaces.h"
#include "ole/ole_startup.h"
#include "win/ole.h"
#include "zrd/zrd.h"

namespace {

// Exercises the drawing program as an OLE server and as a container, from the command line and
// registry up to objects kept in storages. Embedded drawings come from the class factory, receive
// a storage through IPersistStorage, and are saved and loaded into a new document. Links are made
// to files written by zrd_write and compared with them after changes. Much of this rests on shared
// state: cur_krd is the drawing that add_line and stored_records work on, and opening an embedded
// document moves it, so counts and pointers are taken before the next document opens.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Served documents whose drawings a test changed would ask their Update question at
// the end of the run: they are taken as sent.
class OleServer : public FrameRun {
protected:
    // This has to come before the base class closes the run, while the drawings are still in the
    // list. Drawings without a served document give null and are passed over.
    void TearDown() override {
        for (krdlist* e = dwg_list_head; e != nullptr; e = e->next)
            if (olesrv_doc* doc = olesrv_doc_of(e->drawing)) doc->state = 0;
        FrameRun::TearDown();
    }
};

std::string reg_value(const std::string& key_path) {
    HKEY key;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "<none>";
    char text[600] = "";
    DWORD size = sizeof text, type = 0;
    const LONG got = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return got == ERROR_SUCCESS ? std::string(text) : "<none>";
}

// Binary mode keeps the bytes as they are, so two readings can be compared exactly. A file that
// cannot be opened reads as empty, hence the check for an empty text before the registry
// comparison.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts by walking the shared drawing list, so tests compare differences from an earlier count
// and need not know how many drawings start opens.
int open_drawings() {
    int n = 0;
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) ++n;
    return n;
}

// The count takes no drawing argument, so a view of the wanted drawing is switched in first and
// the earlier one restored afterwards. The restore pairs with a successful switch; without a view
// or a switch the result is 0.
size_t records_of(krd* drawing) {
    krv* view = dwg_view_next(drawing, nullptr);
    if (view == nullptr || !kr_viewswitch(view)) return 0;
    const size_t n = stored_records();
    kr_viewrestore();
    return n;
}

TEST_F(OleServer, EmbeddingSwitchIsAWordOfItsOwn) {
    const std::string drawing = dir_ + "/plan with blank.zrd";
    // The file just has to exist: the switch check accepts its path although the content is no
    // drawing.
    std::ofstream(drawing) << "x";
    struct row {
        std::string line;
        int16_t result;
        int16_t embedded;
        std::string path;
    };
    // The switch counts when it stands as a separate word with exactly this case, after "-" or
    // "/". A path behind it is returned without its quotes and may hold blanks. A path to a
    // missing file gives result 0 and an empty path, yet the embedded flag is still set.
    const row rows[] = {
        {"", 1, 0, ""},
        {"-Dplan.zrd", 1, 0, ""},
        {"-Embedding", 1, 1, ""},
        {"/Embedding", 1, 1, ""},
        {"  -Embedding  ", 1, 1, ""},
        {"-embedding", 1, 0, ""},
        {"-EmbeddingX", 1, 0, ""},
        // A folder whose name holds a "g" ends no switch.
        {"C:\\dwg\\x -Embedding", 1, 1, ""},
        {"C:\\dwg\\x-Embedding", 1, 0, ""},
        {"-Embedding " + drawing, 1, 1, drawing},
        {"-Embedding \"" + drawing + "\"", 1, 1, drawing},
        {"-Embedding " + dir_ + "/missing.zrd", 0, 1, ""},
    };
    for (const row& r : rows) {
        // The pending path is shared by the rows, so it is emptied before each call. The local
        // buffer starts as "?" instead, which proves that the check itself writes the empty
        // string.
        app->pending_drawing_path[0] = '\0';
        char path[kPathSize] = "?";
        EXPECT_EQ(olesrv_check_embedding(r.line.c_str(), path), r.result) << r.line;
        EXPECT_EQ(app->embedded, r.embedded) << r.line;
        EXPECT_EQ(std::string(app->pending_drawing_path), r.path) << r.line;
        EXPECT_EQ(std::string(path), r.path) << r.line;
    }
    // The last row leaves the flag set on the shared application object, so it is put back before
    // the test ends.
    app->embedded = 0;
    EXPECT_EQ(str_contains("a -Embedding", "-Embedding"), 1);
    EXPECT_EQ(str_contains("a -embedding", "-Embedding"), 0);
}

TEST_F(OleServer, RegistrationIsWrittenAtEveryStartTheSameWay) {
    start();
    const std::string doc = kr_guid_text(CLSID_KorvelinDrawing);
    char program[kPathSize] = "";
    // The expected commands are built from the running module's own path, so the test holds
    // wherever the program is installed.
    GetModuleFileName(GetModuleHandle("KORVELIN"), program, sizeof program);
    EXPECT_EQ(reg_value("CLSID\\" + doc + "\\LocalServer32"), program);
    EXPECT_EQ(reg_value("MQR.KORVELIN.2000\\shell\\open\\command"), std::string(program) + " %1");
    EXPECT_EQ(reg_value("CLSID\\" + doc + "\\DefaultIcon"), std::string(program) + ",0");
    EXPECT_EQ(reg_value("KORVELIN"), "KORVELIN drawing package");
    EXPECT_EQ(reg_value("MQR.KORVELIN.99"), "KORVELIN from M.Q.R., Inc.");
    EXPECT_EQ(reg_value("MQR.KORVELIN.2000"), "KORVELIN Version 2000");
    EXPECT_EQ(reg_value("KORVELIN\\CLSID"), doc);
    // The blank at the end is part of the stored value, and the comparison is exact.
    EXPECT_EQ(reg_value("CLSID\\" + doc + "\\AuxUserType\\3"), "Korvelin Version 2000 ");
    EXPECT_EQ(reg_value("CLSID\\" + doc + "\\DataFormats\\GetSet\\1"), "Embed Source,1,8,1");
    EXPECT_EQ(reg_value("CLSID\\" + doc + "\\verb\\-3"), "Hide,0,1");
    EXPECT_EQ(reg_value("KORVELIN\\NotInsertable"), "");
    EXPECT_EQ(reg_value(".zrd"), "MQR.KORVELIN.2000");
    HKEY key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Wintertree\\SSCE\\Strings", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    char text[200] = "";
    DWORD size = sizeof text, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "PortugueseBrazilStr", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "Brazilian Portuguse");
    RegCloseKey(key);

    // The registry file is compared as a whole, so an added, doubled or reordered entry at the
    // second start would show up as a difference.
    const std::string before = file_text(home_ + "/registry.ini");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(ole_startup(), 1);  // a second start registers nothing twice
    EXPECT_EQ(file_text(home_ + "/registry.ini"), before);
    // The server's class is served in this process.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_KorvelinDrawing, CLSCTX_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->Release();
    // Shutdown withdraws the class factory, so the same request that just succeeded must now
    // report an unregistered class. The start after it shows that the server can be brought up
    // again in the same process.
    ole_shutdown();
    EXPECT_EQ(CoGetClassObject(CLSID_KorvelinDrawing, CLSCTX_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ole_startup(), 1);
}

// A new embedded drawing through the factory: its storage persistence opens a window of
// its own for it.
IPersistStorage* new_embedded(IStorage* storage) {
    IPersistStorage* persist = nullptr;
    // These checks use EXPECT because ASSERT returns without a value and cannot stand in a
    // function that returns a pointer. After a failure the caller gets null or an object to check.
    EXPECT_EQ(CoCreateInstance(CLSID_KorvelinDrawing, nullptr, CLSCTX_SERVER, IID_IPersistStorage,
                               reinterpret_cast<void**>(&persist)),
              S_OK);
    // Passing a null storage skips InitNew and leaves the object without a document of its own.
    // The caller releases what it receives.
    if (persist != nullptr && storage != nullptr) EXPECT_EQ(persist->InitNew(storage), S_OK);
    return persist;
}

// With no name given, the storage gets a temporary file, and STGM_DELETEONRELEASE removes it at
// the last Release. The caller owns the returned reference.
IStorage* new_storage() {
    IStorage* s = nullptr;
    EXPECT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, &s), S_OK);
    return s;
}

TEST_F(OleServer, EmbeddedDrawingIsSavedWholeAndLoadedIntoItsOwnWindow) {
    start();
    const int before = open_drawings();
    IStorage* first = new_storage();
    IPersistStorage* a = new_embedded(first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(open_drawings(), before + 1);
    // InitNew has made the new document current, so its drawing is picked up here, before a second
    // embedded object moves cur_krd away.
    krd* drawing_a = cur_krd;
    olesrv_doc* doc_a = olesrv_doc_of(drawing_a);
    ASSERT_NE(doc_a, nullptr);
    EXPECT_EQ(doc_a->kind, 2);
    EXPECT_EQ(drawing_a->server_state, 2);
    add_line(1, 0, 0, 1000, 1000);
    add_line(1, 0, 0, -500, 300);
    // Far outside anything the view shows: still part of the drawing.
    add_line(1, 90000000, 90000000, 90001000, 90001000);
    // The count is taken while the first drawing is current; later it is the measure for both the
    // loaded copy and the untouched original.
    const size_t stored = stored_records();
    ASSERT_GE(stored, 3u);

    // Another embedded drawing becomes current; the first is saved all the same.
    IStorage* second = new_storage();
    IPersistStorage* b = new_embedded(second);
    ASSERT_NE(cur_krd, drawing_a);
    add_line(1, 5, 5, 10, 10);
    IStorage* saved = new_storage();
    // FALSE says that this is not the storage the object was loaded from, so the whole drawing has
    // to be written. SaveCompleted with null then ends the save without moving the object to a new
    // storage.
    ASSERT_EQ(a->Save(saved, FALSE), S_OK);
    ASSERT_EQ(a->SaveCompleted(nullptr), S_OK);
    CLIPFORMAT format = 0;
    LPOLESTR type = nullptr;
    ASSERT_EQ(ReadFmtUserTypeStg(saved, &format, &type), S_OK);
    EXPECT_EQ(format, olesrv_native_format());
    EXPECT_EQ(kr_narrow(type), "Korvelin Objects");
    CoTaskMemFree(type);

    // The bytes hold the stream as an independent reader sees it.
    std::string bytes;
    // The storage is turned into plain bytes and written to a file, so that a program sharing no
    // code with this one can open it.
    ASSERT_EQ(kr_storage_to_bytes(saved, &bytes), S_OK);
    const std::string stg = dir_ + "/saved.stg";
    std::ofstream(stg, std::ios::binary) << bytes;
    // Python's assert ends the process with a nonzero status when CONTENTS is too small, and
    // olefile raises when the file or stream cannot be read. Both reach the test through the exit
    // status, so python3 and olefile must be installed.
    const std::string check = "/usr/bin/python3 -c \"import sys, olefile; f = olefile.OleFileIO(sys.argv[1]); "
                              "assert f.get_size('CONTENTS') > 466\" " + stg;
    EXPECT_EQ(std::system(check.c_str()), 0);

    // Loaded by a new document: a window of its own with every object of the first.
    IPersistStorage* c = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KorvelinDrawing, nullptr, CLSCTX_SERVER, IID_IPersistStorage,
                               reinterpret_cast<void**>(&c)),
              S_OK);
    // Counted after the object is created, so the difference of one below belongs to Load alone.
    const int open_now = open_drawings();
    ASSERT_EQ(c->Load(saved), S_OK);
    EXPECT_EQ(open_drawings(), open_now + 1);
    // Load makes the new drawing current, so this counts the copy and not the drawing it came
    // from.
    EXPECT_EQ(stored_records(), stored);
    olesrv_doc* doc_c = olesrv_doc_of(cur_krd);
    ASSERT_NE(doc_c, nullptr);
    EXPECT_EQ(doc_c->extent_known, 1);
    // The lines run from x = -500 to x = 90001000, a span of 90001500, so a width above 90000000
    // shows that the distant line was measured too.
    EXPECT_GT(doc_c->width, 90000000);
    // Loading the copy must not add to or take from the original, which is no longer current and
    // is counted through its view.
    EXPECT_EQ(records_of(drawing_a), stored);

    // A storage of another format is refused, and no window opens for it.
    IStorage* other = new_storage();
    // The storage itself is valid and is marked with a foreign clipboard format, so the refusal
    // comes from the format and not from a broken container.
    ASSERT_EQ(WriteFmtUserTypeStg(other, CF_TEXT, u"Text"), S_OK);
    IPersistStorage* d = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KorvelinDrawing, nullptr, CLSCTX_SERVER, IID_IPersistStorage,
                               reinterpret_cast<void**>(&d)),
              S_OK);
    const int open_before_bad = open_drawings();
    EXPECT_EQ(d->Load(other), E_FAIL);
    EXPECT_EQ(d->Load(nullptr), E_POINTER);
    EXPECT_EQ(open_drawings(), open_before_bad);

    // The casts give the list one element type, because the pointers are of different interfaces.
    // The documents are released ahead of the storages they were given.
    for (IUnknown* u : {static_cast<IUnknown*>(a), static_cast<IUnknown*>(b), static_cast<IUnknown*>(c),
                        static_cast<IUnknown*>(d), static_cast<IUnknown*>(first), static_cast<IUnknown*>(second),
                        static_cast<IUnknown*>(saved), static_cast<IUnknown*>(other)})
        u->Release();
}

TEST_F(OleServer, DataObjectAnswersItsFormatsAndLeavesTheDocumentChanged) {
    start();
    IStorage* storage = new_storage();
    IPersistStorage* persist = new_embedded(storage);
    ASSERT_NE(persist, nullptr);
    add_line(1, 0, 0, 1000, 500);
    olesrv_doc* doc = olesrv_doc_of(cur_krd);
    ASSERT_NE(doc, nullptr);
    IDataObject* data = nullptr;
    ASSERT_EQ(persist->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);

    struct query {
        CLIPFORMAT format;
        DWORD aspect;
        DWORD tymed;
        HRESULT want;
    };
    // Format, aspect and medium are judged together: a bitmap is offered as a GDI object and not
    // as global memory, and Embed Source as a storage and not as global memory. An unoffered
    // pairing answers S_FALSE, while the icon aspect is an error.
    const query queries[] = {
        {CF_BITMAP, DVASPECT_CONTENT, TYMED_HGLOBAL, S_FALSE},
        {CF_BITMAP, DVASPECT_CONTENT, TYMED_GDI, S_OK},
        {CF_METAFILEPICT, DVASPECT_CONTENT, TYMED_MFPICT, S_OK},
        {olesrv_native_format(), DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
        {olesrv_embed_source_format(), DVASPECT_CONTENT, TYMED_ISTORAGE, S_OK},
        {olesrv_embed_source_format(), DVASPECT_CONTENT, TYMED_HGLOBAL, S_FALSE},
        {CF_TEXT, DVASPECT_ICON, TYMED_HGLOBAL, DV_E_FORMATETC},
        {CF_DIB, DVASPECT_CONTENT, TYMED_HGLOBAL, S_FALSE},
    };
    for (const query& q : queries) {
        FORMATETC f{q.format, nullptr, q.aspect, -1, q.tymed};
        EXPECT_EQ(data->QueryGetData(&f), q.want) << q.format << " " << q.tymed;
    }

    // The document changed; asking for its data does not make it clean.
    olesrv_mark_dirty(doc);
    // For IsDirty, S_OK means changed and S_FALSE means unchanged, so the same answer is expected
    // before and after GetData.
    EXPECT_EQ(persist->IsDirty(), S_OK);
    FORMATETC native{olesrv_native_format(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&native, &medium), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
    EXPECT_GT(GlobalSize(medium.hGlobal), 466u);
    // GetData hands the medium to the caller, who frees it here before the structure is used again
    // for the picture.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(persist->IsDirty(), S_OK);

    // The container's storage is kept up to date with the drawing.
    IStream* contents = nullptr;
    // The test has not called Save on this storage, so a CONTENTS stream of this size was written
    // by the server. The stream is opened for exclusive use and released again before further
    // requests.
    ASSERT_EQ(storage->OpenStream(u"CONTENTS", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &contents), S_OK);
    STATSTG stat{};
    contents->Stat(&stat, STATFLAG_NONAME);
    EXPECT_GT(stat.cbSize.QuadPart, 466u);
    contents->Release();

    FORMATETC picture{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    ASSERT_EQ(data->GetData(&picture, &medium), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_MFPICT);
    EXPECT_TRUE(medium.hMetaFilePict);
    ReleaseStgMedium(&medium);

    // Embed Source written into a storage the caller gives loads as the drawing.
    IStorage* given = new_storage();
    FORMATETC embed{olesrv_embed_source_format(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM here{};
    // For GetDataHere the caller supplies the medium. The storage therefore stays the test's own:
    // it is read and loaded below, and released by hand at the end instead of through
    // ReleaseStgMedium.
    here.tymed = TYMED_ISTORAGE;
    here.pstg = given;
    ASSERT_EQ(data->GetDataHere(&embed, &here), S_OK);
    CLSID clsid{};
    // The class identifier must be in the storage, since a container uses it to find the server
    // that can load the object.
    ASSERT_EQ(ReadClassStg(given, &clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_KorvelinDrawing);
    IPersistStorage* again = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KorvelinDrawing, nullptr, CLSCTX_SERVER, IID_IPersistStorage,
                               reinterpret_cast<void**>(&again)),
              S_OK);
    EXPECT_EQ(again->Load(given), S_OK);

    IOleObject* ole = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    // Verb 1 is not one the object knows. OLEOBJ_S_INVALIDVERB is still a success code, so a check
    // with FAILED would not notice it.
    EXPECT_EQ(ole->DoVerb(1, nullptr, nullptr, 0, HWND{}, nullptr), OLEOBJ_S_INVALIDVERB);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, HWND{}, nullptr), S_OK);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, HWND{}, nullptr), S_OK);
    // This answer sends the caller to the registry for the verbs, so the verb keys written at
    // start-up have to be right.
    EXPECT_EQ(ole->EnumVerbs(nullptr), OLE_S_USEREG);
    // Closing with the prompt asks nothing of an unchanged document.
    doc->state = 0;
    EXPECT_EQ(ole->Close(OLECLOSE_PROMPTSAVE), S_OK);

    IOleItemContainer* items = nullptr;
    ASSERT_EQ(data->QueryInterface(IID_IOleItemContainer, reinterpret_cast<void**>(&items)), S_OK);
    ULONG eaten = 0;
    IMoniker* moniker = nullptr;
    // The name is a writable array because the parameter is not a pointer to const. All 6
    // characters, the "!" and five letters, are consumed; without the "!" the same letters are a
    // syntax error.
    OLECHAR good[] = u"!abcde";
    ASSERT_EQ(items->ParseDisplayName(nullptr, good, &eaten, &moniker), S_OK);
    EXPECT_EQ(eaten, 6u);
    LPOLESTR shown = nullptr;
    ASSERT_EQ(moniker->GetDisplayName(nullptr, nullptr, &shown), S_OK);
    EXPECT_EQ(kr_narrow(shown), "!abcde");
    CoTaskMemFree(shown);
    moniker->Release();
    OLECHAR bad[] = u"abcde";
    EXPECT_EQ(items->ParseDisplayName(nullptr, bad, &eaten, &moniker), MK_E_SYNTAX);

    for (IUnknown* u : {static_cast<IUnknown*>(items), static_cast<IUnknown*>(ole), static_cast<IUnknown*>(again),
                        static_cast<IUnknown*>(given), static_cast<IUnknown*>(data),
                        static_cast<IUnknown*>(persist), static_cast<IUnknown*>(storage)})
        u->Release();
}

TEST_F(OleServer, ItemNamesGiveAreasOfSizesThatFitTheScreen) {
    start();
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    struct row {
        const char* name;
        bool ok;
        int16_t kind, width, height;
    };
    // A name holds a kind, a width, a height and four rectangle numbers. Sizes are brought into
    // the range from 1 to the screen: 99999999 becomes the screen's size, and -40 and 0 become 1.
    // Kind 4, a name with too few numbers and an empty name are refused.
    const row rows[] = {
        {"2 300 200 0 0  1000 800", true, 2, 300, 200},
        {"3 10 20 -5 -5  5 5", true, 3, 10, 20},
        {"2 99999999 99999999 0 0  1 1", true, 2, static_cast<int16_t>(sw), static_cast<int16_t>(sh)},
        {"2 -40 0 0 0  1 1", true, 2, 1, 1},
        {"4 10 10 0 0  1 1", false, 0, 0, 0},
        {"2 10 10 0 0", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const row& r : rows) {
        int16_t kind = 0, width = 0, height = 0;
        int32_t rect[4];
        EXPECT_EQ(ole_link_view_info(r.name, &kind, &width, &height, rect), r.ok) << r.name;
        // After a refusal the outputs carry no promise, so they are not compared.
        if (!r.ok) continue;
        EXPECT_EQ(kind, r.kind) << r.name;
        EXPECT_EQ(width, r.width) << r.name;
        EXPECT_EQ(height, r.height) << r.name;
    }
}

// A null object and an unsupported interface both give null, so the result can be tested directly.
// The identifier must belong to T, because the pointer is cast without a check. The caller owns
// the reference, usually by handing it to a kr_com_ptr.
template <typename T>
T* ask(IUnknown* object, REFIID iid) {
    void* out = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(iid, &out))) return nullptr;
    return static_cast<T*>(out);
}

// The object as a container keeps it, and read back from those bytes.
IUnknown* saved_and_loaded(IUnknown* object) {
    kr_com_ptr<IPersistStorage> persist(ask<IPersistStorage>(object, IID_IPersistStorage));
    IStorage* into = new_storage();
    // FALSE asks for a full save, as the target is not the storage the object lives in.
    EXPECT_EQ(OleSave(persist.get(), into, FALSE), S_OK);
    std::string bytes;
    EXPECT_EQ(kr_storage_to_bytes(into, &bytes), S_OK);
    // The first storage is let go before the second is built from the bytes, so whatever the
    // loaded object knows must have travelled in those bytes.
    into->Release();
    kr_com_ptr<IStorage> back;
    EXPECT_EQ(kr_storage_from_bytes(bytes.data(), bytes.size(), back.out()), S_OK);
    IUnknown* loaded = nullptr;
    EXPECT_EQ(OleLoad(back.get(), IID_IUnknown, nullptr, reinterpret_cast<void**>(&loaded)), S_OK);
    return loaded;
}

// A drawing file embedded or linked is read without leaving a window of it open, and
// the container's drawing stays current. A link is up to date only while its file holds
// what its picture was taken from, across a save of the container; a broken link keeps
// its picture as a copy.
TEST_F(OleServer, DrawingFilesReadForAContainerAndLinksThatFollowTheirFile) {
    start();
    krd* container = cur_krd;
    const int windows = open_drawings();
    add_line(1, 0, 0, 1000, 1000);
    const std::string path = dir_ + "/source.zrd";
    // The source file is written from the container's own drawing, so a later add_line followed by
    // another write is how the test changes the file.
    ASSERT_EQ(zrd_write(path.c_str(), "SOURCE"), 0);
    const std::u16string wide = kr_wide(path.c_str());

    IStorage* embedded_storage = new_storage();
    IUnknown* embedded = nullptr;
    // CLSID_NULL leaves the class to be found from the file itself; the class read back from the
    // storage below shows which one was chosen.
    ASSERT_EQ(OleCreateFromFile(CLSID_NULL, wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                embedded_storage, reinterpret_cast<void**>(&embedded)),
              S_OK);
    EXPECT_EQ(open_drawings(), windows);
    EXPECT_EQ(cur_krd, container);
    CLSID clsid{};
    EXPECT_EQ(ReadClassStg(embedded_storage, &clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_KorvelinDrawing);

    IStorage* link_storage = new_storage();
    IUnknown* link = nullptr;
    ASSERT_EQ(OleCreateLinkToFile(wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, link_storage,
                                  reinterpret_cast<void**>(&link)),
              S_OK);
    EXPECT_EQ(open_drawings(), windows);
    EXPECT_EQ(cur_krd, container);
    kr_com_ptr<IOleObject> ole(ask<IOleObject>(link, IID_IOleObject));
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->IsUpToDate(), S_OK);

    // The file changes outside: out of date until the link is updated.
    add_line(1, 0, 0, -700, 200);
    // The file now holds one line more than when the picture was taken, so the link must answer
    // S_FALSE until Update reads it again.
    ASSERT_EQ(zrd_write(path.c_str(), "SOURCE"), 0);
    EXPECT_EQ(ole->IsUpToDate(), S_FALSE);
    EXPECT_EQ(ole->Update(), S_OK);
    EXPECT_EQ(ole->IsUpToDate(), S_OK);
    EXPECT_EQ(open_drawings(), windows);
    EXPECT_EQ(cur_krd, container);

    // Kept in the container's bytes, the link still knows what it was drawn from.
    IUnknown* reread = saved_and_loaded(link);
    ASSERT_NE(reread, nullptr);
    kr_com_ptr<IOleObject> reread_ole(ask<IOleObject>(reread, IID_IOleObject));
    // The reread object has had no update, so S_OK can only come from what was saved about the
    // source along with the picture.
    EXPECT_EQ(reread_ole->IsUpToDate(), S_OK);
    add_line(1, 5, 5, 50, 50);
    ASSERT_EQ(zrd_write(path.c_str(), "SOURCE"), 0);
    EXPECT_EQ(reread_ole->IsUpToDate(), S_FALSE);
    // A missing file is no up-to-date source either.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // With the file gone, neither "current" nor "out of date" fits. Both success codes are
    // excluded, without fixing which other code comes back.
    EXPECT_NE(reread_ole->IsUpToDate(), S_OK);
    EXPECT_NE(reread_ole->IsUpToDate(), S_FALSE);

    // Broken, the link is a copy of its last picture, and stays one when read again.
    kr_com_ptr<IOleLink> as_link(ask<IOleLink>(link, IID_IOleLink));
    ASSERT_TRUE(as_link);
    // A null source moniker breaks the link. From then on the object refuses IOleLink, although
    // the pointer obtained earlier is still held.
    EXPECT_EQ(as_link->SetSourceMoniker(nullptr, CLSID_NULL), S_OK);
    EXPECT_EQ(ask<IOleLink>(link, IID_IOleLink), nullptr);
    IUnknown* copy = saved_and_loaded(link);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ask<IOleLink>(copy, IID_IOleLink), nullptr);
    kr_com_ptr<IViewObject2> view(ask<IViewObject2>(copy, IID_IViewObject2));
    SIZEL size{0, 0};
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
    // A width above zero shows that the copy still has a picture to draw, with neither a link nor
    // a source file behind it.
    EXPECT_GT(size.cx, 0);

    // The smart pointers hold references of their own and give them up first, so the loop below
    // drops the references the test got at creation.
    reread_ole.reset();
    ole.reset();
    as_link.reset();
    view.reset();
    for (IUnknown* u : {embedded, link, reread, copy, static_cast<IUnknown*>(embedded_storage),
                        static_cast<IUnknown*>(link_storage)})
        u->Release();
    container->modified = 0;  // the lines were only the file's
}

// A link to an area of a drawing file (the file, "!" and the area's item) binds through
// the file's document, follows the file, and keeps its source and its Manual mode in the
// container's bytes.
TEST_F(OleServer, LinksToAnAreaFollowTheirFileAndKeepTheirMode) {
    start();
    krd* container = cur_krd;
    const int windows = open_drawings();
    add_line(1, 0, 0, 1000, 500);
    const std::string path = dir_ + "/area!source.zrd";  // a '!' of the file's own name stays in it
    ASSERT_EQ(zrd_write(path.c_str(), "SOURCE"), 0);
    // The item asks for kind 2, 200 by 100, over the rectangle 0 0 1000 500. The full name now has
    // two "!" signs, and the second one separates file and item.
    const std::u16string wide = kr_wide((path + "!2 200 100 0 0 1000 500").c_str());
    IStorage* storage = new_storage();
    IUnknown* link = nullptr;
    ASSERT_EQ(OleCreateLinkToFile(wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage,
                                  reinterpret_cast<void**>(&link)),
              S_OK);
    EXPECT_EQ(open_drawings(), windows);
    EXPECT_EQ(cur_krd, container);
    kr_com_ptr<IOleObject> ole(ask<IOleObject>(link, IID_IOleObject));
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->IsUpToDate(), S_OK);
    kr_com_ptr<IOleLink> as_link(ask<IOleLink>(link, IID_IOleLink));
    ASSERT_TRUE(as_link);
    kr_com_ptr<IMoniker> source, file, item;
    ASSERT_EQ(as_link->GetSourceMoniker(source.out()), S_OK);
    // Splitting the composite source shows where the name was divided; the file part must equal
    // the path with its own "!" still inside.
    ASSERT_EQ(kr_moniker_components(source.get(), file.out(), item.out()), S_OK);
    ASSERT_TRUE(file && item);
    LPOLESTR name = nullptr;
    ASSERT_EQ(file->GetDisplayName(nullptr, nullptr, &name), S_OK);
    EXPECT_EQ(kr_narrow(name), path);
    CoTaskMemFree(name);

    add_line(1, 0, 0, -700, 200);
    ASSERT_EQ(zrd_write(path.c_str(), "SOURCE"), 0);
    EXPECT_EQ(ole->IsUpToDate(), S_FALSE);
    EXPECT_EQ(ole->Update(), S_OK);
    EXPECT_EQ(ole->IsUpToDate(), S_OK);
    EXPECT_EQ(open_drawings(), windows);
    EXPECT_EQ(cur_krd, container);

    EXPECT_EQ(as_link->SetUpdateOptions(OLEUPDATE_ONCALL), S_OK);
    // An unknown mode is refused and must leave the earlier one in place, which the option read
    // from the saved copy confirms.
    EXPECT_EQ(as_link->SetUpdateOptions(7), E_INVALIDARG);
    IUnknown* reread = saved_and_loaded(link);
    ASSERT_NE(reread, nullptr);
    kr_com_ptr<IOleLink> reread_link(ask<IOleLink>(reread, IID_IOleLink));
    ASSERT_TRUE(reread_link);
    DWORD option = 0;
    EXPECT_EQ(reread_link->GetUpdateOptions(&option), S_OK);
    EXPECT_EQ(option, static_cast<DWORD>(OLEUPDATE_ONCALL));
    ASSERT_EQ(reread_link->GetSourceDisplayName(&name), S_OK);
    // The name is compared with the text the link was made from, so file, separator and item all
    // have to survive the save unchanged.
    EXPECT_EQ(std::u16string(name), wide);
    CoTaskMemFree(name);
    kr_com_ptr<IOleObject> reread_ole(ask<IOleObject>(reread, IID_IOleObject));
    EXPECT_EQ(reread_ole->IsUpToDate(), S_OK);

    reread_ole.reset();
    ole.reset();
    as_link.reset();
    reread_link.reset();
    for (IUnknown* u : {link, reread, static_cast<IUnknown*>(storage)}) u->Release();
    container->modified = 0;  // the lines were only the file's
}

// Start-up keeps the very objects every embedded object already talks to (all four, once
// the drop target can be made too); each answers the container's own identifier, and the
// links reach the site.
TEST_F(OleServer, ContainerObjectsMadeAtStartUp) {
    start();
    IOleClientSite* site = ole_client_site_new();
    IAdviseSink* sink = ole_advise_sink_new();
    IOleUILinkContainer* links = ole_link_container_new();
    ASSERT_NE(site, nullptr);
    ASSERT_NE(sink, nullptr);
    ASSERT_NE(links, nullptr);
    for (IUnknown* object : {static_cast<IUnknown*>(site), static_cast<IUnknown*>(sink), static_cast<IUnknown*>(links)}) {
        // A successful query adds a reference, which is given back at once so that the check
        // leaves the object's count as it was.
        void* mine = nullptr;
        EXPECT_EQ(object->QueryInterface(IID_KrContainerObject, &mine), S_OK);
        if (mine != nullptr) static_cast<IUnknown*>(mine)->Release();
    }
    IOleClientSite* reached = ask<IOleClientSite>(links, IID_IOleClientSite);
    // The pointers are compared, not just the success of the query: the link container must lead
    // to the same site, not to another one like it.
    EXPECT_EQ(reached, site);
    if (reached != nullptr) reached->Release();
    // The globals are compared just when creation reports 1, since the drop target may not be
    // available where the test runs.
    if (ole_container_objects_create() == 1) {
        EXPECT_EQ(ole_client_site, site);
        EXPECT_EQ(ole_advise_sink, sink);
        EXPECT_EQ(ole_link_container, links);
    }
}

// The state of the Edit menu's object entry in the 2D menu bar's band.
bool object_entry_enabled() {
    // The menu record says which band and which position hold the entry, and the enabled state is
    // read from the tool there. Records whose band is missing or whose position lies outside it
    // are skipped, which also keeps the index in range.
    for (int16_t i = 0; i < tbr.menu_count; ++i) {
        const menu_record& r = tbr.menus[i];
        if (r.id != 1269 || r.type > 3) continue;
        const tbar::Band* b = tbr_control().band(r.parent);
        if (b != nullptr && r.position >= 0 && r.position < static_cast<int>(b->tools.size()))
            return b->tools[static_cast<size_t>(r.position)].enabled;
    }
    // Without this, a missing entry would look the same as a greyed one, and the checks that
    // expect false would pass wrongly.
    ADD_FAILURE() << "no object entry in the menus";
    return false;
}

// The Edit menu's object entry follows the selection: there for an embedded object, with
// its verbs and Convert; greyed for a static picture and for no selection.
TEST_F(OleServer, ObjectEntryFollowsTheSelectedObject) {
    start();
    const std::string path = dir_ + "/notes.txt";
    std::ofstream(path) << "notes\n";
    int32_t handle = 0;
    ole_source source;
    // The source keeps a pointer into the path's text, so the string has to live until the object
    // is created.
    source.file = path.c_str();
    ASSERT_EQ(ole_create_object(kOleFromFile, source, &handle), 0);
    const int32_t size[2] = {100, 40}, at[2] = {10, 10};
    const int32_t instance = ole_place_object(handle, size, at, 1.0, 1.0);
    ASSERT_GT(instance, 0);
    // The entry's state is brought up to date by this call, so it is repeated after every change
    // of the selection or the object before the state is read.
    ole_object_menu_refresh();
    EXPECT_TRUE(object_entry_enabled());
    void* object = ole_selected_object();
    ASSERT_NE(object, nullptr);
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(ole_object_add_verbs(object, menu, 1270, 1281));
    HMENU verbs = GetSubMenu(menu, 0);
    ASSERT_TRUE(verbs);
    // The identifiers 1270 to 1281 are set aside for the object's commands. The last entry must
    // carry 1281, the end of that range, however many verbs come before it.
    EXPECT_EQ(GetMenuItemID(verbs, GetMenuItemCount(verbs) - 1), 1281u);
    // Destroying the popup also destroys its submenus, so the verbs menu must not be used or freed
    // after this.
    DestroyMenu(menu);

    // The conversion leaves an object in the drawing that is a plain picture, so the entry has to
    // turn grey although something is still there.
    ASSERT_EQ(KroEditConvert(instance), static_cast<int16_t>(KRO_OK));
    ole_object_menu_refresh();
    EXPECT_FALSE(object_entry_enabled());
    // Removing the instance covers the other grey case, where nothing is selected and
    // ole_selected_object gives null.
    KRO_OSL_OBJECT item{instance, 0, 0};
    KroOslRm(nullptr, &item);
    ole_object_menu_refresh();
    EXPECT_FALSE(object_entry_enabled());
    EXPECT_EQ(ole_selected_object(), nullptr);
    // The drawing was changed just for the test, so its change flag is cleared before the run
    // closes.
    cur_krd->modified = 0;
}

}  // namespace
