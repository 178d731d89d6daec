// The object handler: objects made from a class, a file, data and as links, kept with
// their picture in the container's storage, drawn and saved without a server, run only
// on demand; the package class; class names from the registry file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../gdi/gdi_test_util.h"
#include "win/ole.h"
#include "win/oledlg.h"
#include "win32.h"

namespace {

// Checks the runtime's object handler against a small server, thing, whose class object the
// fixture registers for each test. OleCreate and OleRun reach it through thing_factory, which
// leaves the newest instance in g_last so that a test can change it as its user would. Such a
// change goes through the data advise holder to the handler, which renews its picture and tells
// the container's sink. Several tests save an object to compound-file bytes and load them again,
// with g_made and g_loaded showing whether the server was needed. The package tests put a shell
// script in the server's place, named in the registry, and the last test reads back the verb menu
// as text.
const CLSID kThing = {0x5A1D7E20, 0x0C3B, 0x4E11, {0x9A, 0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
// Registered nowhere, neither as a class object nor in the registry, so that lookups and loads of
// it have to fail.
const CLSID kNobody = {0x5A1D7E21, 0x0C3B, 0x4E11, {0x9A, 0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x78}};
// Serves storages and streams alike. Streams of a compound file have to be opened for exclusive
// use, and STGM_CREATE replaces a stream of the same name, so saving twice into one storage works.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Both the test's server and the package class keep their state under this name;
// DamagedPackageIsRefused relies on the latter.
const OLECHAR kContents[] = u"CONTENTS";

std::string tmp_path(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}
// A file that is missing gives an empty string and no error, which opened_copy uses to wait for a
// log that is not there yet.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct releaser {
    void operator()(IUnknown* p) const {
        if (p != nullptr) p->Release();
    }
};
// A counted reference that the helpers can hand back.
template <typename T>
using own = std::unique_ptr<T, releaser>;

// The reference that QueryInterface adds is the one the result releases. The status is dropped: an
// interface the object lacks comes back as an empty pointer, so callers that dereference at once
// count on the object having it.
template <typename T>
own<T> ask(IUnknown* object, REFIID iid) {
    void* p = nullptr;
    object->QueryInterface(iid, &p);
    return own<T>(static_cast<T*>(p));
}

// A picture of `size` by `size` units (0.01 mm) filled with the colour.
HGLOBAL box_picture(LONG size, COLORREF colour) {
    HDC dc = CreateMetaFile(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    // The window is as large as the rectangle, so the colour fills the picture at whatever size it
    // is played. Only the outline, drawn with the default pen, differs, which is why drawn_colour
    // looks at the middle.
    SetWindowExtEx(dc, size, size, nullptr);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    Rectangle(dc, 0, 0, size, size);
    // A brush must not be deleted while a device context has it selected, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(brush);
    // The METAFILEPICT travels as a movable global block. Whoever receives it owns both the block
    // and the metafile inside, which CloseMetaFile makes while ending the recording context.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* p = static_cast<METAFILEPICT*>(GlobalLock(g));
    *p = METAFILEPICT{MM_ANISOTROPIC, size, size, CloseMetaFile(dc)};
    GlobalUnlock(g);
    return g;
}

// A server of the test's class: its state is one word in "CONTENTS", which is also the
// colour of its picture. Counts how often it was made and loaded.
int g_made = 0, g_loaded = 0;
// One object and one reference count behind three interfaces, each with an IUnknown base of its
// own. IUnknown is answered with the IOleObject one whichever interface is asked, because COM
// compares objects by that pointer. The count starts at 0, so the creator has to add a reference
// before anything else can release one.
struct thing final : IOleObject, IPersistStorage, IDataObject {
    ULONG refs = 0;
    // Colour and size are saved in this order, four bytes each; Load and Save have to agree on it.
    // The defaults, red and 2000, are what a test sees when nothing was changed or loaded.
    uint32_t colour = RGB(255, 0, 0);
    LONG size = 2000;
    // A counted reference, taken by InitNew and given back by the destructor. The two holders
    // below stay null until somebody first subscribes.
    IStorage* storage = nullptr;
    IDataAdviseHolder* data_advise = nullptr;
    IOleAdviseHolder* advise = nullptr;
    thing() { ++g_made; }
    ~thing() {
        if (storage) storage->Release();
        if (data_advise) data_advise->Release();
        if (advise) advise->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
        else if (iid == IID_IPersistStorage || iid == IID_IPersist) *out = static_cast<IPersistStorage*>(this);
        else if (iid == IID_IDataObject) *out = static_cast<IDataObject*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // The count is copied out because the member is gone once the object deletes itself.
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    // The user changes the object in its server.
    void change(COLORREF c, LONG new_size) {
        // The state is set before the notice is sent, since a sink may call GetData from inside
        // the notification and has to find the new picture. With no subscriber the change is
        // silent.
        colour = c;
        size = new_size;
        if (data_advise) data_advise->SendOnDataChange(this, 0, 0);
    }
    HRESULT GetClassID(CLSID* out) override {
        *out = kThing;
        return S_OK;
    }
    // Says unchanged even after change(), so the handler cannot learn of a change from here; it
    // has to hear of it through the data advise.
    HRESULT IsDirty() override { return S_FALSE; }
    // Expects that no storage is held yet, as the pointer is replaced without a release. Load ends
    // here too, so both ways of starting take the reference in one place.
    HRESULT InitNew(IStorage* s) override {
        s->AddRef();
        storage = s;
        return S_OK;
    }
    HRESULT Load(IStorage* s) override {
        // Counted before the stream is opened, so a load that fails is counted as well.
        ++g_loaded;
        IStream* stream = nullptr;
        if (FAILED(s->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) return E_FAIL;
        ULONG got = 0;
        stream->Read(&colour, 4, &got);
        stream->Read(&size, 4, &got);
        stream->Release();
        return InitNew(s);
    }
    HRESULT Save(IStorage* s, BOOL same) override {
        // With `same` the object writes to the storage it was started on and the argument is not
        // looked at; otherwise it writes to the one given and keeps its own.
        IStorage* into = same ? storage : s;
        IStream* stream = nullptr;
        if (FAILED(into->CreateStream(kContents, kCreate, 0, 0, &stream))) return E_FAIL;
        ULONG done = 0;
        stream->Write(&colour, 4, &done);
        stream->Write(&size, 4, &done);
        stream->Release();
        return S_OK;
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }
    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override {
        // Closing only tells the subscribers. The object itself lives on until the last reference
        // is released, so the handler has to let go of it.
        if (advise) advise->SendOnClose();
        return S_OK;
    }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override { return S_OK; }
    HRESULT EnumVerbs(void** out) override {
        *out = nullptr;
        // Sends the caller to the registry for the class's verbs instead of listing any.
        return OLE_S_USEREG;
    }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* out) override { return GetClassID(out); }
    HRESULT GetUserType(DWORD, LPOLESTR* out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink* sink, DWORD* c) override {
        // The holder is made for the first subscriber. Unadvise before that has no connection to
        // end and fails.
        if (!advise) CreateOleAdviseHolder(&advise);
        return advise->Advise(sink, c);
    }
    HRESULT Unadvise(DWORD c) override { return advise ? advise->Unadvise(c) : E_FAIL; }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* s) override {
        *s = 0;
        return S_OK;
    }
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        *m = STGMEDIUM{};
        if (f->cfFormat != CF_METAFILEPICT) return DV_E_FORMATETC;
        m->tymed = TYMED_MFPICT;
        m->hMetaFilePict = box_picture(size, colour);
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    // S_FALSE is a success code, so a caller has to compare with S_OK; SUCCEEDED would accept each
    // format.
    HRESULT QueryGetData(FORMATETC* f) override { return f->cfFormat == CF_METAFILEPICT ? S_OK : S_FALSE; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DAdvise(FORMATETC* f, DWORD flags, IAdviseSink* sink, DWORD* c) override {
        if (!data_advise) CreateDataAdviseHolder(&data_advise);
        // The object passes itself along so that the holder can fetch data from it when the flags
        // ask for a notice at once.
        return data_advise->Advise(this, f, flags, sink, c);
    }
    HRESULT DUnadvise(DWORD c) override { return data_advise ? data_advise->Unadvise(c) : E_FAIL; }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
};
// Borrowed, not counted: it is valid only while the handler holds the server, so tests use it
// between creating or running an object and closing or releasing it.
thing* g_last = nullptr;

struct thing_factory final : IClassFactory {
    // The factory is a member of the fixture, so Release counts but does not delete.
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) override {
        g_last = new thing;
        // A new thing has no references. This takes it to 1, a successful query to 2, and the
        // Release below back to 1, which belongs to the caller. If the query fails, that Release
        // deletes the object.
        g_last->AddRef();
        const HRESULT hr = g_last->QueryInterface(iid, out);
        g_last->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// What the container hears.
struct container_sink final : IAdviseSink {
    int views = 0, closes = 0;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are made up because the sink lives on the test's stack. Nothing keeps it alive,
    // so a test has to end its connection before the sink goes out of scope.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    void OnViewChange(DWORD, LONG) override { ++views; }
    void OnRename(IMoniker*) override {}
    void OnSave() override {}
    void OnClose() override { ++closes; }
};

class Handler : public ::testing::Test {
protected:
    thing_factory factory;
    DWORD cookie = 0;
    void SetUp() override {
        // These are globals and outlive a test, so each one starts them from zero.
        g_made = g_loaded = 0;
        // One registration serves any number of creations because of REGCLS_MULTIPLEUSE. The class
        // counts as a local server though it lives in this process, so the handler stands between
        // the test and the thing.
        ASSERT_EQ(CoRegisterClassObject(kThing, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    }
    // The result is not checked, as StaticPictureFromAnObject revokes the class itself and leaves
    // 0 here.
    void TearDown() override { CoRevokeClassObject(cookie); }

    static own<IStorage> new_storage() {
        // The byte array is released on return, so the storage has to keep a reference of its own;
        // TRUE below frees the memory along with the last one.
        kr_com_ptr<ILockBytes> bytes;
        IStorage* s = nullptr;
        EXPECT_EQ(CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, bytes.out()), S_OK);
        EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreate, 0, &s), S_OK);
        return own<IStorage>(s);
    }
    // The object saved as the container keeps it: compound-file bytes.
    static std::string saved_bytes(IUnknown* object) {
        own<IStorage> s = new_storage();
        auto persist = ask<IPersistStorage>(object, IID_IPersistStorage);
        // FALSE says that this is not the storage the object was loaded from, so all it keeps has
        // to be written out. SaveCompleted must follow: between the two calls an object may not
        // write to its storage.
        EXPECT_EQ(OleSave(persist.get(), s.get(), FALSE), S_OK);
        persist->SaveCompleted(s.get());
        std::string bytes;
        EXPECT_EQ(kr_storage_to_bytes(s.get(), &bytes), S_OK);
        return bytes;
    }
    static own<IUnknown> load(const std::string& bytes, HRESULT* status = nullptr) {
        kr_com_ptr<IStorage> s;
        EXPECT_EQ(kr_storage_from_bytes(bytes.data(), bytes.size(), s.out()), S_OK);
        // Stays null when loading fails, which gives the caller an empty result. The storage is
        // released on return, so a loaded object has to hold it by itself.
        void* object = nullptr;
        const HRESULT hr = OleLoad(s.get(), IID_IUnknown, nullptr, &object);
        if (status != nullptr) *status = hr;
        return own<IUnknown>(static_cast<IUnknown*>(object));
    }
    static SIZEL extent(IUnknown* object) {
        SIZEL size{0, 0};
        auto view = ask<IViewObject2>(object, IID_IViewObject2);
        // Asked of the view interface, in units of 0.01 mm. The size comes from the kept picture,
        // so it has to work with no server running.
        EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size), S_OK);
        return size;
    }
    // The colour at the middle of a 40 x 40 drawing of the object.
    static COLORREF drawn_colour(IUnknown* object) {
        gdi_test::Canvas canvas(40, 40);
        const RECT box{0, 0, 40, 40};
        EXPECT_EQ(OleDraw(object, DVASPECT_CONTENT, canvas.dc, &box), S_OK);
        return canvas.at(20, 20);
    }
};

TEST_F(Handler, ClassNamesComeFromTheRegistryFile) {
    const std::string guid = kr_guid_text(kThing);
    HKEY key;
    // The two directions are separate entries: the program id's CLSID key leads to the class, and
    // the class's ProgID key leads back. Both are written, because each lookup below reads only
    // its own.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "Test.Thing\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(guid.c_str()), guid.size() + 1);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ("CLSID\\" + guid + "\\ProgID").c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The length counts the terminator: ten characters and the zero make 11.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Test.Thing"), 11);
    RegCloseKey(key);

    CLSID got = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(u"Test.Thing", &got), S_OK);
    EXPECT_TRUE(got == kThing);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Nothing", &got), CO_E_CLASSSTRING);
    // The variable still held kThing from the lookup before, so this shows that a failed one
    // clears the result.
    EXPECT_TRUE(got == GUID_NULL);
    // A name that would reach another key is no program id.
    EXPECT_EQ(CLSIDFromProgID(u"CLSID\\..\\Test.Thing", &got), CO_E_CLASSSTRING);
    LPOLESTR name = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kThing, &name), S_OK);
    EXPECT_EQ(kr_narrow(name), "Test.Thing");
    CoTaskMemFree(name);
    EXPECT_EQ(ProgIDFromCLSID(kNobody, &name), REGDB_E_CLASSNOTREG);
    // The pointer was freed above and not reset, so the failing call has to null it, or a caller
    // would free it twice.
    EXPECT_EQ(name, nullptr);
}

// Made from its class the object runs; saved and loaded again it draws and measures
// from the kept picture without its server, which starts only when asked to run.
TEST_F(Handler, KeepsItsPictureAndRunsOnlyOnDemand) {
    own<IStorage> storage = new_storage();
    kr_com_ptr<IUnknown> made;
    ASSERT_EQ(OleCreate(kThing, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage.get(), made.out_void()), S_OK);
    EXPECT_EQ(g_made, 1);
    // The handler is heard from only if it subscribed while creating the object. The size goes
    // from the default 2000 to 3000 and the colour from red to blue, so neither check can pass on
    // an old picture.
    g_last->change(RGB(0, 0, 255), 3000);
    EXPECT_EQ(extent(made.get()).cx, 3000);
    const std::string bytes = saved_bytes(made.get());
    made.reset();

    // Starts the count again, so that a server made while loading, measuring, drawing or saving
    // shows up as something other than 0.
    g_made = 0;
    own<IUnknown> loaded = load(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(g_made, 0);
    EXPECT_EQ(extent(loaded.get()).cy, 3000);
    EXPECT_EQ(drawn_colour(loaded.get()), RGB(0, 0, 255));
    CLSID clsid{};
    ask<IPersistStorage>(loaded.get(), IID_IPersistStorage)->GetClassID(&clsid);
    EXPECT_TRUE(clsid == kThing);
    // Saved again without running: the server's own stream goes over unchanged.
    const std::string again = saved_bytes(loaded.get());
    EXPECT_EQ(g_made, 0);

    // Running loads the server from the kept storage; its change reaches the container.
    container_sink sink;
    DWORD connection = 0;
    auto ole = ask<IOleObject>(loaded.get(), IID_IOleObject);
    ASSERT_EQ(ole->Advise(&sink, &connection), S_OK);
    ASSERT_EQ(OleRun(loaded.get()), S_OK);
    EXPECT_EQ(g_made, 1);
    // Made once and loaded once: the server was given the kept storage through Load and not
    // started empty. Its default is red, so the blue below was read from the stream.
    EXPECT_EQ(g_loaded, 1);
    EXPECT_EQ(g_last->colour, RGB(0, 0, 255));
    g_last->change(RGB(0, 160, 0), 1000);
    // One change gives the container one view notice, even though the handler has to fetch the
    // picture anew.
    EXPECT_EQ(sink.views, 1);
    EXPECT_EQ(drawn_colour(loaded.get()), RGB(0, 160, 0));
    EXPECT_EQ(extent(loaded.get()).cx, 1000);
    // Closing the server leaves the new picture.
    EXPECT_EQ(ole->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_FALSE(OleIsRunning(ole.get()));
    EXPECT_EQ(drawn_colour(loaded.get()), RGB(0, 160, 0));
    // The sink is a local, so the connection has to end before the test returns.
    ole->Unadvise(connection);
    (void)again;
}

// A sound storage of a class nobody serves is not loaded: the container keeps its bytes.
// A damaged picture stream leaves the object without a picture, never half-read.
TEST_F(Handler, UnknownClassesAndDamagedPictures) {
    own<IStorage> s = new_storage();
    // The storage holds a class id and nothing else, so it is well formed and the only thing wrong
    // is that no server exists.
    ASSERT_EQ(WriteClassStg(s.get(), kNobody), S_OK);
    std::string bytes;
    ASSERT_EQ(kr_storage_to_bytes(s.get(), &bytes), S_OK);
    HRESULT status = S_OK;
    EXPECT_FALSE(load(bytes, &status));
    EXPECT_EQ(status, REGDB_E_CLASSNOTREG);

    own<IStorage> d = new_storage();
    ASSERT_EQ(WriteClassStg(d.get(), kThing), S_OK);
    IStream* pres = nullptr;
    // The name under which compound documents keep an object's first cached picture, so the
    // handler finds these bytes while loading.
    ASSERT_EQ(d->CreateStream(u"\2OlePres000", kCreate, 0, 0, &pres), S_OK);
    const char damaged[] = "KRPP\1\0\0\0\10\0\0\0\xff\xff\xff\x7f\xff\xff\xff\x7f\xff\xff\xff\xff";
    ULONG done = 0;
    // One less than the array's size, to leave out the terminator that the literal adds.
    pres->Write(damaged, sizeof damaged - 1, &done);
    pres->Release();
    ASSERT_EQ(kr_storage_to_bytes(d.get(), &bytes), S_OK);
    own<IUnknown> loaded = load(bytes, &status);
    // The damage costs the object its picture only. It still loads, and both drawing and measuring
    // then answer OLE_E_BLANK.
    ASSERT_TRUE(loaded);
    gdi_test::Canvas canvas(10, 10);
    const RECT box{0, 0, 10, 10};
    EXPECT_EQ(OleDraw(loaded.get(), DVASPECT_CONTENT, canvas.dc, &box), OLE_E_BLANK);
    SIZEL size{};
    EXPECT_EQ(ask<IViewObject2>(loaded.get(), IID_IViewObject2)->GetExtent(DVASPECT_CONTENT, -1, nullptr, &size),
              OLE_E_BLANK);
}

// A static picture made from an object keeps its picture and has nothing to run.
TEST_F(Handler, StaticPictureFromAnObject) {
    own<IStorage> storage = new_storage();
    kr_com_ptr<IUnknown> made;
    ASSERT_EQ(OleCreate(kThing, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage.get(), made.out_void()), S_OK);
    auto data = ask<IDataObject>(made.get(), IID_IDataObject);
    own<IStorage> s2 = new_storage();
    kr_com_ptr<IUnknown> still;
    ASSERT_EQ(OleCreateStaticFromData(data.get(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, s2.get(),
                                      still.out_void()),
              S_OK);
    const std::string bytes = saved_bytes(still.get());
    // Both objects go before the class is revoked, so the picture drawn below can come only from
    // the saved bytes.
    still.reset();
    made.reset();
    CoRevokeClassObject(cookie);  // no server at all now
    // Keeps TearDown from revoking the same registration a second time.
    cookie = 0;
    own<IUnknown> loaded = load(bytes);
    ASSERT_TRUE(loaded);
    CLSID clsid{};
    ask<IPersistStorage>(loaded.get(), IID_IPersistStorage)->GetClassID(&clsid);
    EXPECT_TRUE(clsid == CLSID_StaticMetafile);
    // Red is the server's default colour; this object was not changed before its picture was
    // taken.
    EXPECT_EQ(drawn_colour(loaded.get()), RGB(255, 0, 0));
    EXPECT_EQ(ask<IOleObject>(loaded.get(), IID_IOleObject)->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, HWND(),
                                                                    nullptr),
              OLE_E_STATIC);
}

// The package opener made a script that notes its arguments (their count, then the
// first) in a log; the log's path.
std::string set_noting_opener(const std::string& name) {
    const std::string log = tmp_path(name + ".log");
    const std::string opener = tmp_path(name + ".sh");
    // Writes "$#" and "$1" on a line each. A name split at its blanks would show as a count above
    // 1. The single quotes let the log's own path hold blanks.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << log << "'\n";
    // The script is started as a program, so it needs the execute bit.
    chmod(opener.c_str(), 0700);
    HKEY key;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Korvelin\\Package", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "Opener", 0, REG_SZ, reinterpret_cast<const BYTE*>(opener.c_str()), opener.size() + 1);
    RegCloseKey(key);
    return log;
}
// The copy the noting opener was started on (as its one argument), once it has noted it.
std::string opened_copy(const std::string& log) {
    std::string noted;
    // The verb returns without waiting for the opener, so this looks every 10 ms, 200 times at
    // most, which makes about two seconds. If nothing was noted by then, the count check fails and
    // the result is empty.
    for (int i = 0; i < 200 && (noted = file_bytes(log)).empty(); ++i) usleep(10000);
    std::istringstream lines(noted);
    std::string count, copy;
    std::getline(lines, count);
    std::getline(lines, copy);
    EXPECT_EQ(count, "1");
    return copy;
}

// Any file becomes a package holding its bytes; activation writes a private copy and
// starts the opener on it as one argument, without a shell.
TEST_F(Handler, PackageKeepsTheFileAndOpensAPrivateCopy) {
    // Blanks, a semicolon, a command substitution and a quote: each would change the command if
    // the name went through a shell.
    const std::string name = tmp_path("notes; $(touch x) it's.txt");
    std::ofstream(name, std::ios::binary) << "hello\nworld\n";
    own<IStorage> storage = new_storage();
    kr_com_ptr<IUnknown> made;
    const std::u16string wide = kr_wide(name.c_str());
    // With CLSID_NULL the caller names no class; the check after loading shows that the file
    // became a package.
    ASSERT_EQ(OleCreateFromFile(CLSID_NULL, wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                storage.get(), made.out_void()),
              S_OK);
    EXPECT_EQ(extent(made.get()).cx, 4000);
    const std::string bytes = saved_bytes(made.get());
    made.reset();
    own<IUnknown> loaded = load(bytes);
    ASSERT_TRUE(loaded);
    CLSID clsid{};
    ask<IPersistStorage>(loaded.get(), IID_IPersistStorage)->GetClassID(&clsid);
    EXPECT_TRUE(clsid == CLSID_Package);

    const std::string log = set_noting_opener("opener");
    auto ole = ask<IOleObject>(loaded.get(), IID_IOleObject);
    ASSERT_EQ(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, HWND(), nullptr), S_OK);
    const std::string copy = opened_copy(log);
    EXPECT_EQ(file_bytes(copy), "hello\nworld\n");
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the copy would fail the check
    // for a regular file.
    ASSERT_EQ(lstat(copy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Only the owner may read or write the copy.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The extension is kept, so an opener that goes by it still knows the type.
    EXPECT_EQ(copy.substr(copy.size() - 4), ".txt");
    EXPECT_NE(access(tmp_path("x").c_str(), F_OK), 0);
    unlink(copy.c_str());

    // An opener that cannot be started is a failure, not a success.
    HKEY key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvelin\\Package", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::string missing = tmp_path("no-such-opener");
    RegSetValueEx(key, "Opener", 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()), missing.size() + 1);
    RegCloseKey(key);
    // The opener runs on its own once started, yet a start that fails has to come back through the
    // verb's result.
    EXPECT_TRUE(FAILED(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, HWND(), nullptr)));
}

// A large file lies in a private file once packed: changing the file afterwards changes
// nothing of the package; its saved stream and the copy it opens hold the bytes it had.
TEST_F(Handler, ALargePackageKeepsTheFileAsItWasPacked) {
    const std::string name = tmp_path("large.dat");
    // Two megabytes and five bytes, so the length is no multiple of a buffer or sector size and
    // the last piece is a short one.
    std::string was(2 * 1024 * 1024 + 5, '\0');
    // Neighbouring bytes differ, so a lost or doubled one shows: i = 1 gives 7919 >> 5 = 247, and
    // i = 2 gives 494, kept as 238.
    for (size_t i = 0; i < was.size(); ++i) was[i] = static_cast<char>((i * 7919) >> 5);
    std::ofstream(name, std::ios::binary) << was;
    own<IStorage> storage = new_storage();
    kr_com_ptr<IUnknown> made;
    const std::u16string wide = kr_wide(name.c_str());
    ASSERT_EQ(OleCreateFromFile(CLSID_NULL, wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                storage.get(), made.out_void()),
              S_OK);
    // Cut to 13 bytes after packing. Had the package kept only the path, the save and the open
    // below would give these instead.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << "changed since";
    const std::string bytes = saved_bytes(made.get());
    ASSERT_GT(bytes.size(), was.size());
    // Finds the contents as one unbroken run, so this also depends on the storage laying a large
    // stream's sectors out in order.
    EXPECT_NE(bytes.find(was), std::string::npos);
    const std::string log = set_noting_opener("large-opener");
    ASSERT_EQ(ask<IOleObject>(made.get(), IID_IOleObject)->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, HWND(), nullptr),
              S_OK);
    const std::string copy = opened_copy(log);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of two megabytes.
    EXPECT_TRUE(file_bytes(copy) == was);
    struct stat st {};
    ASSERT_EQ(lstat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    unlink(copy.c_str());
}

TEST_F(Handler, PackageRefusesWhatIsNoPlainFile) {
    const std::string folder = tmp_path("a folder");
    const std::string fifo = tmp_path("a pipe");
    mkdir(folder.c_str(), 0700);
    // Opening a pipe that has no writer for reading would block, so the packer has to refuse it
    // without waiting on it.
    mkfifo(fifo.c_str(), 0600);
    for (const std::string& path : {folder, fifo, tmp_path("missing.txt")}) {
        own<IStorage> storage = new_storage();
        kr_com_ptr<IUnknown> made;
        const std::u16string wide = kr_wide(path.c_str());
        EXPECT_TRUE(FAILED(OleCreateFromFile(CLSID_NULL, wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                             storage.get(), made.out_void())))
            << path;
        // A refusal must also leave the out pointer null, or the container would hold an object
        // that was not made.
        EXPECT_FALSE(made) << path;
    }
}

// Package bytes whose counts do not add up are refused whole.
TEST_F(Handler, DamagedPackageIsRefused) {
    const std::string name = tmp_path("small.bin");
    std::ofstream(name, std::ios::binary) << "abc";
    own<IStorage> storage = new_storage();
    kr_com_ptr<IUnknown> made;
    const std::u16string wide = kr_wide(name.c_str());
    ASSERT_EQ(OleCreateFromFile(CLSID_NULL, wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                storage.get(), made.out_void()),
              S_OK);
    // The file's byte count made larger than the stream.
    IStream* contents = nullptr;
    // Exclusive opening works only if the object closed the stream after writing it, so this also
    // shows that the stream is not kept open.
    ASSERT_EQ(storage->OpenStream(kContents, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &contents), S_OK);
    contents->Seek(LARGE_INTEGER{16}, STREAM_SEEK_SET, nullptr);
    // The packed file has 3 bytes; a count of 200 claims far more than the stream holds.
    const uint8_t big = 200;
    ULONG done = 0;
    contents->Write(&big, 1, &done);
    contents->Release();
    auto ole = ask<IOleObject>(made.get(), IID_IOleObject);
    EXPECT_TRUE(FAILED(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, HWND(), nullptr)));
}

}  // namespace

namespace {

void set_class_value(const std::string& key_path, const std::string& value) {
    HKEY key;
    // ASSERT_EQ returns from this helper only, which is why it returns void; the calling test runs
    // on after a failure.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// The menu's first item, and a popup's items, as "text=id" ("-" a separator, "~" greyed).
std::string menu_text(HMENU menu) {
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // A text longer than 79 characters would be cut here, so the expected menus have to stay
        // below that.
        char text[80] = "";
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (!out.empty()) out += " | ";
        // Popups are taken first because GetMenuState packs a popup's item count into the high
        // byte: eight items would give 0x0800, which is the bit of MF_SEPARATOR.
        if (HMENU sub = GetSubMenu(menu, i)) {
            out += std::string(text) + " [" + menu_text(sub) + "]";
            continue;
        }
        if (state & MF_SEPARATOR) {
            out += "-";
            continue;
        }
        out += std::string((state & MF_GRAYED) ? "~" : "") + text + "=" + std::to_string(GetMenuItemID(menu, i));
    }
    return out;
}

}  // namespace

// The Edit menu's object entry: the verbs the object's class registers for a container's
// menu (0 and up, within the ids given), alone as one item or as a popup with Convert.
TEST_F(Handler, VerbMenuOffersTheClassVerbs) {
    const std::string name = tmp_path("verbs.txt");
    std::ofstream(name, std::ios::binary) << "text\n";
    own<IStorage> storage = new_storage();
    kr_com_ptr<IUnknown> made;
    const std::u16string wide = kr_wide(name.c_str());
    ASSERT_EQ(OleCreateFromFile(CLSID_NULL, wide.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                storage.get(), made.out_void()),
              S_OK);
    auto ole = ask<IOleObject>(made.get(), IID_IOleObject);
    const std::string verbs = "CLSID\\" + kr_guid_text(CLSID_Package) + "\\verb\\";
    // A verb value reads name, menu flags, attributes. Flag 1 greys the item, as with Print;
    // attribute 2 offers the verb on a container's menu, so Quiet with 0 is left out.
    struct row {
        const char* verb0;
        const char* verb1;
        const char* verb12;  // beyond the ten ids
        BOOL convert;
        const char* menu;
    };
    // A verb's id is the first id plus its number: Print, verb 1, gets 1270 + 1 = 1271, while Far,
    // verb 12, would need 1282, past the last id of 1279, and is dropped. Without Convert a lone
    // verb is joined to the object's name in one item; with it there is a popup even for one verb.
    const row rows[] = {
        {"", "", "", FALSE, "Package &Object=1270"},
        {"&Edit,0,2", "", "", FALSE, "&Edit Package &Object=1270"},
        {"&Edit,0,2", "&Print,1,2", "Far,0,2", TRUE,
         "Package &Object [&Edit=1270 | ~&Print=1271 | - | &Convert...=1281]"},
        {"&Edit,0,2", "Quiet,0,0", "", FALSE, "&Edit Package &Object=1270"},
        {"", "", "", TRUE, "Package &Object [&Open=1270 | - | &Convert...=1281]"},
    };
    // A negative number is for the object's own use, so this verb appears in none of the expected
    // menus.
    set_class_value(verbs + "-1", "Show,0,0");
    for (const row& r : rows) {
        // All three values are written for each row, since the registry keeps what the row before
        // left there.
        set_class_value(verbs + "0", r.verb0);
        set_class_value(verbs + "1", r.verb1);
        set_class_value(verbs + "12", r.verb12);
        HMENU menu = CreatePopupMenu();
        HMENU popup{};
        EXPECT_EQ(OleUIAddVerbMenu(ole.get(), nullptr, menu, 0, 1270, 1279, r.convert, 1281, &popup), TRUE) << r.menu;
        EXPECT_EQ(menu_text(menu), r.menu);
        // The popup is handed back only where one was made, which in these rows is where Convert
        // was asked for.
        EXPECT_EQ(popup ? 1 : 0, r.convert ? 1 : 0) << r.menu;
        DestroyMenu(menu);
    }
    // Without an object the entry is there, greyed.
    HMENU menu = CreatePopupMenu();
    // Stands where the entry goes. The expected text has no trace of it, so the call replaces the
    // item at that position instead of pushing it down.
    AppendMenu(menu, MF_STRING, 5, "old");
    // Convert is asked for but gives no popup when there is no object, and the caller may pass
    // null if it does not want the handle.
    EXPECT_EQ(OleUIAddVerbMenu(nullptr, nullptr, menu, 0, 1270, 1279, TRUE, 1281, nullptr), FALSE);
    EXPECT_EQ(menu_text(menu), "~&Object=1270");
    DestroyMenu(menu);
}
