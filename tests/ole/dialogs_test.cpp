// The runtime's dialogs driven as a headless script drives them.
#include <cstring>
#include <fstream>
#include <vector>

#include "../frame/frame_fixture.h"
#include "ole/ole_startup.h"
#include "win/oledlg.h"

namespace {

using OleDialogs = FrameRun;

// Runs the runtime's insert-object, update-links and edit-links dialogs on scripted input and
// checks the codes they return and the state they leave. A test that shows a dialog calls start()
// once, then script() with the steps before the OleUI call they answer. The links tests pass a
// fake_links as the container and read from its vector what was done. Insert requests are built
// afresh for each scripted run, since the dialog answers in the same struct.
OLEUIINSERTOBJECT insert_request(char* file, UINT size) {
    OLEUIINSERTOBJECT r{};
    r.cbStruct = sizeof r;
    r.dwFlags = IOF_SELECTCREATENEW;
    r.lpszFile = file;
    r.cchFile = size;
    return r;
}

TEST_F(OleDialogs, InsertObjectGivesTheChosenClassOrFile) {
    start();
    const std::string drawing = dir_ + "/other.zrd";
    std::ofstream(drawing) << "x";
    char file[260] = "";

    // Item 2102 is the type list and button 1 accepts, so this takes the first class offered,
    // which is the drawing class.
    script("dialog INSERTOBJECT\n  select 2102 0\n  press 1\nend\n");
    OLEUIINSERTOBJECT r = insert_request(file, sizeof file);
    ASSERT_EQ(OleUIInsertObject(&r), OLEUI_OK);
    EXPECT_TRUE(r.dwFlags & IOF_SELECTCREATENEW);
    EXPECT_TRUE(r.clsid == CLSID_KorvelinDrawing);

    // A missing file keeps the dialog open with a message; then a real one is taken.
    script("dialog INSERTOBJECT\n  check 2101 1\n  set 2103 " + dir_ +
           "/missing.zrd\n  answer ok\n  press 1\n  set 2103 " + drawing + "\n  check 2104 1\n  press 1\nend\n");
    r = insert_request(file, sizeof file);
    ASSERT_EQ(OleUIInsertObject(&r), OLEUI_OK);
    EXPECT_TRUE(r.dwFlags & IOF_SELECTCREATEFROMFILE);
    EXPECT_TRUE(r.dwFlags & IOF_CHECKLINK);
    // The request went in with this flag set, so the dialog has to clear it when a file is chosen.
    EXPECT_FALSE(r.dwFlags & IOF_SELECTCREATENEW);
    EXPECT_EQ(std::string(file), drawing);
    EXPECT_EQ(last_box().text, "The file does not exist:\n" + dir_ + "/missing.zrd");

    // A folder is no file to make an object of, and the box says it is a folder.
    script("dialog INSERTOBJECT\n  check 2101 1\n  set 2103 " + dir_ + "\n  answer ok\n  press 1\n  press 2\nend\n");
    r = insert_request(file, sizeof file);
    EXPECT_EQ(OleUIInsertObject(&r), OLEUI_CANCEL);
    EXPECT_EQ(last_box().text, "This is a folder, not a file:\n" + dir_);

    // The excluded class is not offered: with no type to choose, the dialog starts on a
    // file (none given yet).
    const CLSID own = CLSID_KorvelinDrawing;
    script("dialog INSERTOBJECT\n  answer ok\n  press 1\n  press 2\nend\n");
    r = insert_request(file, sizeof file);
    r.cClsidExclude = 1;
    r.lpClsidExclude = &own;
    // An earlier run wrote the drawing's path here; it has to be empty again for the case of no
    // name given.
    file[0] = '\0';
    // Counted first, so that the box checked below is known to come from this run and not from an
    // earlier one.
    const size_t boxes = kr::message_box_log().size();
    EXPECT_EQ(OleUIInsertObject(&r), OLEUI_CANCEL);
    ASSERT_EQ(kr::message_box_log().size(), boxes + 1);
    EXPECT_EQ(last_box().text, "Type the name of the file to insert.");

    r = insert_request(file, sizeof file);
    r.cbStruct = 4;
    EXPECT_EQ(OleUIInsertObject(&r), OLEUI_ERR_CBSTRUCTINCORRECT);
    EXPECT_EQ(OleUIInsertObject(nullptr), OLEUI_ERR_STRUCTURENULL);
}

// Links as a container keeps them, with the calls the dialogs make.
struct fake_links : IOleUILinkContainer {
    struct link {
        std::string source;
        DWORD option;
        bool updates;
        int updated = 0;
        bool cancelled = false;
        int sources_set = 0;
    };
    // A link's value is its index plus one, which leaves 0 to mean both the start of a walk and
    // its end. Cancelled links stay in place, so the values of the others do not shift.
    std::vector<link> links;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Not counted: the tests keep the container on their stack, and a release must not delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // With two links the walk goes 0, 1, 2, 0; once the first is cancelled, 0 leads straight to 2.
    DWORD GetNextLink(DWORD value) override {
        for (DWORD v = value + 1; v <= links.size(); ++v)
            if (!links[v - 1].cancelled) return v;
        return 0;
    }
    HRESULT SetLinkUpdateOptions(DWORD v, DWORD option) override {
        links[v - 1].option = option;
        return S_OK;
    }
    HRESULT GetLinkUpdateOptions(DWORD v, DWORD* option) override {
        *option = links[v - 1].option;
        return S_OK;
    }
    HRESULT SetLinkSource(DWORD v, LPSTR name, ULONG, ULONG* eaten, BOOL) override {
        links[v - 1].source = name;
        ++links[v - 1].sources_set;
        *eaten = static_cast<ULONG>(std::strlen(name));
        return S_OK;
    }
    HRESULT GetLinkSource(DWORD v, LPSTR* name, ULONG* length, LPSTR* full, LPSTR* shortname, BOOL* available,
                          BOOL* selected) override {
        // The name goes out as a copy from the COM task allocator, terminator included, because
        // the caller has to free it with CoTaskMemFree.
        const std::string& s = links[v - 1].source;
        *name = static_cast<LPSTR>(CoTaskMemAlloc(s.size() + 1));
        std::memcpy(*name, s.c_str(), s.size() + 1);
        *length = static_cast<ULONG>(s.size());
        *full = nullptr;
        *shortname = nullptr;
        *available = TRUE;
        if (selected != nullptr) *selected = FALSE;
        return S_OK;
    }
    HRESULT OpenLinkSource(DWORD) override { return S_OK; }
    HRESULT UpdateLink(DWORD v, BOOL, BOOL) override {
        ++links[v - 1].updated;
        return links[v - 1].updates ? S_OK : E_FAIL;
    }
    HRESULT CancelLink(DWORD v) override {
        links[v - 1].cancelled = true;
        return S_OK;
    }
};

TEST_F(OleDialogs, UpdateLinksUpdatesTheAutomaticOnesAndTellsOfFailures) {
    fake_links f;
    f.links = {{"a.zrd", OLEUPDATE_ALWAYS, true}, {"b.zrd", OLEUPDATE_ONCALL, true}, {"c.zrd", OLEUPDATE_ALWAYS, true}};
    // The count given is 2 while three links are held. The second call below fails through the
    // third link, so the walk goes by GetNextLink and not by that count.
    EXPECT_TRUE(OleUIUpdateLinks(&f, HWND(), nullptr, 2));
    EXPECT_EQ(f.links[0].updated, 1);
    EXPECT_EQ(f.links[1].updated, 0);
    f.links[2].updates = false;
    EXPECT_FALSE(OleUIUpdateLinks(&f, HWND(), nullptr, 2));
    EXPECT_FALSE(OleUIUpdateLinks(nullptr, HWND(), nullptr, 0));
}

TEST_F(OleDialogs, EditLinksChangesUpdatesAndBreaksLinks) {
    start();
    fake_links f;
    f.links = {{"a.zrd", OLEUPDATE_ALWAYS, true}, {"b.zrd", OLEUPDATE_ONCALL, true}};
    std::string long_source(400, 'x');
    long_source = dir_ + "/" + long_source + ".zrd";
    // On the second link, 2301 and 2305 between them make it automatic and update it, then 2303
    // sets the source typed in 2307. On the first, 2304 breaks the link. Button 2 closes the
    // dialog with OLEUI_OK and the changes stay.
    script("dialog EDITLINKS\n  select 2300 1\n  click 2301\n  click 2305\n  set 2307 " + long_source +
           "\n  click 2303\n  select 2300 0\n  click 2304\n  press 2\nend\n");
    OLEUIEDITLINKS r{};
    r.cbStruct = sizeof r;
    r.lpOleUILinkContainer = &f;
    EXPECT_EQ(OleUIEditLinks(&r), OLEUI_OK);
    EXPECT_EQ(f.links[1].updated, 1);
    EXPECT_EQ(f.links[1].option, static_cast<DWORD>(OLEUPDATE_ALWAYS));
    // The new source is kept whole, however long.
    EXPECT_EQ(f.links[1].source, long_source);
    EXPECT_TRUE(f.links[0].cancelled);
    r.lpOleUILinkContainer = nullptr;
    EXPECT_EQ(OleUIEditLinks(&r), OLEUI_CSERR_LINKCNTRNULL);
}

// The selected link's whole source is shown, ready to be changed: Change Source with
// nothing typed sets the source it showed, however long, for the link chosen.
TEST_F(OleDialogs, EditLinksShowsTheSelectedLinksWholeSource) {
    start();
    fake_links f;
    const std::string long_source = dir_ + "/" + std::string(300, 'y') + ".zrd!2 10 10 0 0 100 100";
    f.links = {{"a.zrd", OLEUPDATE_ALWAYS, true}, {long_source, OLEUPDATE_ONCALL, true}};
    script("dialog EDITLINKS\n  select 2300 1\n  click 2303\n  select 2300 0\n  press 2\nend\n");
    OLEUIEDITLINKS r{};
    r.cbStruct = sizeof r;
    r.lpOleUILinkContainer = &f;
    EXPECT_EQ(OleUIEditLinks(&r), OLEUI_OK);
    // The second link's source ends equal to what it was, so its count is what proves that Change
    // Source reached the container; the 0 here shows that merely selecting a link sets nothing.
    EXPECT_EQ(f.links[0].sources_set, 0);
    EXPECT_EQ(f.links[1].sources_set, 1);
    EXPECT_EQ(f.links[1].source, long_source);
    EXPECT_EQ(f.links[1].option, static_cast<DWORD>(OLEUPDATE_ONCALL));
}

}  // namespace
