// What a drag over a drawing window may do, and which dropped paths can become objects.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lumerk.h"
#include "ole/ole_drop_target.h"

namespace {

TEST(OleDrop, TheKeyRuleGivesMoveCopyOrLink) {
    // These are the MK_CONTROL and MK_SHIFT bits; the effects below are the DROPEFFECT values 1
    // copy, 2 move and 4 link. Kind 7 goes with a link alone, 4 with the other two.
    constexpr DWORD kCtrl = 8, kShift = 4;
    struct key_case {
        DWORD keys;
        bool link_possible;
        DWORD effect;
        int16_t kind;
    } cases[] = {
        {0, false, 2, 4},
        {0, true, 2, 4},
        {kShift, true, 2, 4},
        {kCtrl, true, 1, 4},
        {kCtrl | kShift, true, 4, 7},
        {kCtrl | kShift, false, 1, 4},  // only embeddable: a copy, never a link
    };
    for (const key_case& c : cases) {
        // 99 is no expected answer, so an output the rule leaves unwritten fails the checks.
        DWORD effect = 99;
        int16_t kind = 99;
        ole_drop_key_rule(c.keys, c.link_possible, &effect, &kind);
        EXPECT_EQ(effect, c.effect) << c.keys << " " << c.link_possible;
        EXPECT_EQ(kind, c.kind) << c.keys << " " << c.link_possible;
    }
}

TEST(OleDrop, OnlyPlainFilesCanBeDropped) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path dir = std::filesystem::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp") /
                                      ("ole_drop_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "notes.txt").string(), fifo = (dir / "pipe").string(),
                      link = (dir / "link.txt").string(), sock = (dir / "s").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // checked.
    std::ofstream(file) << "text";
    // Nothing ever writes to this pipe, so a check that opened it for plain reading would block
    // here instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(file, link);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    // Where no socket can be made or bound, its check further down is skipped and the other paths
    // are still tested.
    const bool have_socket = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    struct path_case {
        std::string path;
        int32_t refusal;
    } cases[] = {
        {file, 0},
        {link, 0},
        {dir.string(), 13883},
        {fifo, 13884},
        {"/dev/null", 13884},
        {(dir / "missing.txt").string(), 13885},
        {"", 13885},
    };
    // A symbolic link is judged by what it leads to, here a plain file. A folder gives 13883, a
    // pipe or device 13884, and a path that leads nowhere, the empty one included, 13885.
    for (const path_case& c : cases) EXPECT_EQ(ole_drop_path_refusal(c.path), c.refusal) << c.path;
    if (have_socket) EXPECT_EQ(ole_drop_path_refusal(sock), 13884);
    if (fd >= 0) close(fd);
    std::filesystem::remove_all(dir);
}

}  // namespace

#include "../store/drawing_fixture.h"
#include "ole/ole_container.h"

namespace {

// A data object offering dropped files only (as the desktop's drop does).
struct files_data : kr_com_object<IDataObject> {
    std::string list;  // paths, each ended by a zero, then one more zero
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IDataObject) return E_NOINTERFACE;
        *out = static_cast<IDataObject*>(this);
        // By COM's rule the caller gets a reference of its own and must release it.
        AddRef();
        return S_OK;
    }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        // The block holds the bare list, without the DROPFILES head that Windows puts before the
        // paths. A movable block has to be locked to get an address to copy to.
        medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, list.size());
        std::memcpy(GlobalLock(medium->hGlobal), list.data(), list.size());
        GlobalUnlock(medium->hGlobal);
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Must agree with GetData, since a target may ask here before it fetches anything.
    HRESULT QueryGetData(FORMATETC* format) override { return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

class OleDropTarget : public DrawingTest {};

// A folder or a pipe dropped on a drawing is refused with a message naming it, and leaves
// nothing in the drawing.
TEST_F(OleDropTarget, FoldersAndPipesAreRefusedWithAMessage) {
    const std::filesystem::path dir = std::filesystem::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp") /
                                      ("ole_drop_target_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "folder");
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct drop_case {
        std::string path;
        int32_t message;
    } cases[] = {{(dir / "folder").string(), 13883}, {fifo, 13884}};
    for (const drop_case& c : cases) {
        // Emptied for each case, so that the single box expected below comes from this case's drag
        // and drop.
        shown_boxes().clear();
        auto* data = new files_data;
        // The test's own reference keeps the object alive through both calls, whatever the target
        // releases; the Release at the end of the pass gives it back.
        data->AddRef();
        // The first zero ends the path and the second ends the list. They are added as counted
        // strings because a "\0" literal would append nothing.
        data->list = c.path + std::string(1, '\0') + std::string(1, '\0');
        IDropTarget* target = ole_drop_target_object();
        // Starts as a copy, so DROPEFFECT_NONE can only be there if the target wrote it.
        DWORD effect = DROPEFFECT_COPY;
        const POINTL at{10, 10};
        // A refusal while dragging is told by the effect alone; the call itself still succeeds.
        EXPECT_EQ(target->DragEnter(data, 0, at, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.path;
        // Set again because DragEnter left it at none, which would let the check after Drop pass
        // without Drop writing anything.
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(target->Drop(data, 0, at, &effect), E_FAIL);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        ASSERT_EQ(shown_boxes().size(), 1u) << c.path;
        // The box must carry both the path and the text of the case's message, so one general
        // refusal for folders and pipes would fail.
        EXPECT_NE(shown_boxes()[0].find(c.path), std::string::npos);
        EXPECT_NE(shown_boxes()[0].find(get_string(c.message)), std::string::npos);
        EXPECT_EQ(ole_entry_count(), 0);
        data->Release();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
