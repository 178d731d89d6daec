// Drag and drop through the runtime: targets registered on windows, a drag run from the
// script's mouse, file drops from the window layer, and the values the links dialogs
// name objects by.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "../script/script_fixture.h"
#include "kr/input.h"
#include "win/ole.h"
#include "win/oledlg.h"

namespace {

std::vector<std::string> g_log;

// A target that logs the protocol and answers with a fixed effect.
struct logging_target final : kr_com_object<IDropTarget> {
    std::string name;
    DWORD answer = DROPEFFECT_COPY;
    std::vector<std::string> dropped;  // the paths a drop offered
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDropTarget) return E_NOINTERFACE;
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT DragEnter(IDataObject*, DWORD keys, POINTL, DWORD* effect) override {
        g_log.push_back(name + " enter keys " + std::to_string(keys));
        *effect &= answer;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
        if (g_log.empty() || g_log.back() != name + " over") g_log.push_back(name + " over");
        *effect &= answer;
        return S_OK;
    }
    HRESULT DragLeave() override {
        g_log.push_back(name + " leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        g_log.push_back(name + " drop");
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (SUCCEEDED(data->GetData(&f, &m))) {
            const char* p = static_cast<const char*>(GlobalLock(m.hGlobal));
            for (const char* at = p; *at != '\0'; at += std::strlen(at) + 1) dropped.push_back(at);
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        *effect &= answer;
        return S_OK;
    }
};

// The usual source: the drop happens when the left button comes up, Escape cancels.
struct button_source final : kr_com_object<IDropSource> {
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

HRESULT g_drag_result = E_FAIL;
DWORD g_drag_effect = 99;

// The source window starts a drag when the left button goes down on it.
LRESULT CALLBACK source_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_LBUTTONDOWN) {
        IDataObject* data = nullptr;
        kr_data_cache_create(&data);
        auto* source = new button_source;
        source->AddRef();
        g_drag_result = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &g_drag_effect);
        source->Release();
        data->Release();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
}

class DragDrop : public ScriptRun {
protected:
    logging_target* left = nullptr;
    logging_target* right = nullptr;
    HWND source_, target_a_, target_b_, plain_;
    void SetUp() override {
        ScriptRun::SetUp();
        g_log.clear();
        g_drag_result = E_FAIL;
        g_drag_effect = 99;
        WNDCLASS wc{};
        wc.lpfnWndProc = source_proc;
        wc.lpszClassName = "TestDragSource";
        RegisterClass(&wc);
        left = new logging_target;
        left->name = "a";
        left->AddRef();
        right = new logging_target;
        right->name = "b";
        right->answer = DROPEFFECT_NONE;
        right->AddRef();
    }
    void TearDown() override {
        left->Release();
        right->Release();
        ScriptRun::TearDown();
        UnregisterClass("TestDragSource", HINSTANCE());
    }
    // In the frame's client area: the source at 0, 0, target a at 200, 0 (with a child
    // window that has no target of its own), target b at 400, 0; each 100 x 100.
    void make_windows() {
        make_frame();
        SetWindowPos(frame_, HWND(), 0, 0, 640, 480, SWP_NOZORDER);
        ShowWindow(frame_, SW_SHOW);
        source_ = CreateWindow("TestDragSource", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame_, HMENU(1),
                               HINSTANCE(), nullptr);
        target_a_ = CreateWindow("TestDragSource", "", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, frame_, HMENU(2),
                                 HINSTANCE(), nullptr);
        plain_ = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, target_a_, HMENU(3), HINSTANCE(),
                              nullptr);
        target_b_ = CreateWindow("TestDragSource", "", WS_CHILD | WS_VISIBLE, 400, 0, 100, 100, frame_, HMENU(4),
                                 HINSTANCE(), nullptr);
        kr::driver_set_view(source_);
        ASSERT_EQ(RegisterDragDrop(target_a_, left), S_OK);
        ASSERT_EQ(RegisterDragDrop(target_b_, right), S_OK);
    }
    void revoke() {
        RevokeDragDrop(target_a_);
        RevokeDragDrop(target_b_);
    }
};

TEST_F(DragDrop, TargetsAreRegisteredOncePerWindow) {
    ASSERT_EQ(start(""), 0);
    make_windows();
    EXPECT_EQ(RegisterDragDrop(target_a_, right), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragDrop(HWND(), left), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RegisterDragDrop(source_, nullptr), E_INVALIDARG);
    EXPECT_TRUE(kr_ole_drop_registered(plain_));  // through its parent
    EXPECT_FALSE(kr_ole_drop_registered(source_));
    EXPECT_EQ(RevokeDragDrop(target_a_), S_OK);
    EXPECT_EQ(RevokeDragDrop(target_a_), DRAGDROP_E_NOTREGISTERED);
    EXPECT_FALSE(kr_ole_drop_registered(plain_));
    EXPECT_EQ(left->refs, 1u);  // the registry let its reference go
    revoke();
}

TEST_F(DragDrop, ADragFollowsThePointerAndDropsOnTheTargetUnderIt) {
    struct row {
        const char* script;
        HRESULT result;
        DWORD effect;
        std::vector<std::string> log;
    } rows[] = {
        // Over a, over a's child (still a), on to b (which takes nothing), back to a: dropped there.
        {"down 50 50\nmove 250 50\nmove 220 20\nmove 450 50\nmove 250 50\nup 250 50\n", DRAGDROP_S_DROP,
         DROPEFFECT_COPY, {"a enter keys 1", "a over", "a leave", "b enter keys 1", "b leave", "a enter keys 1", "a drop"}},
        // Released over b, which takes nothing: no drop.
        {"down 50 50\nmove 450 50\nup 450 50\n", DRAGDROP_S_CANCEL, DROPEFFECT_NONE,
         {"b enter keys 1", "b leave"}},
        // Escape over a: cancelled, a is left.
        {"down 50 50\nmove 250 50\nkey ESC\nup 250 50\n", DRAGDROP_S_CANCEL, DROPEFFECT_NONE,
         {"a enter keys 1", "a leave"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script);
        g_log.clear();
        ASSERT_EQ(start(r.script), 0);
        make_windows();
        EXPECT_EQ(loop(), 0);
        EXPECT_EQ(g_drag_result, r.result);
        EXPECT_EQ(g_drag_effect, r.effect);
        EXPECT_EQ(g_log, r.log);
        revoke();
    }
}

TEST_F(DragDrop, FilesDroppedOnAWindowWithATargetGoToTheTarget) {
    ASSERT_EQ(start(""), 0);
    make_windows();
    DragAcceptFiles(frame_, TRUE);
    POINT on_a{250, 50}, on_child{220, 20};
    ClientToScreen(frame_, &on_a);
    ClientToScreen(frame_, &on_child);
    const std::vector<std::string> files = {"/tmp/one.txt", "/tmp/two words.zrd"};
    ASSERT_TRUE(kr::drop_files(files, on_child));
    EXPECT_EQ(left->dropped, files);
    // Always the drop after the enter, even when the target refused at the enter: it says why.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a enter keys 0", "a drop"}));
    g_log.clear();
    EXPECT_EQ(kr_ole_drop_files(target_b_, on_a, files.data(), files.size(), 0), DROPEFFECT_NONE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b enter keys 0", "b drop"}));
    EXPECT_EQ(kr_ole_drop_files(source_, on_a, files.data(), files.size(), 0), DROPEFFECT_NONE);
    revoke();
}

TEST(LinkValues, NameLiveObjectsOnlyAndAreNeverGivenTwice) {
    kr_com_ptr<ILockBytes> bytes;
    kr_com_ptr<IStorage> storage;
    ASSERT_EQ(CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, bytes.out()), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           storage.out()),
              S_OK);
    const std::string text = "package text";
    const std::string path = "/tmp/kr-link-values-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << text;
    const std::u16string wide = kr_wide(path.c_str());
    IUnknown* first = nullptr;
    ASSERT_EQ(OleCreateFromFile(CLSID_NULL, wide.c_str(), IID_IUnknown, 0, nullptr, nullptr, storage.get(),
                                reinterpret_cast<void**>(&first)),
              S_OK);
    std::remove(path.c_str());
    IOleObject* as_ole = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&as_ole)), S_OK);

    const DWORD value = kr_ole_link_value(first);
    EXPECT_NE(value, 0u);
    EXPECT_EQ(kr_ole_link_value(as_ole), value);  // the same object by any of its interfaces
    EXPECT_EQ(kr_ole_link_object(value), static_cast<IUnknown*>(as_ole));
    EXPECT_EQ(kr_ole_link_object(0), nullptr);
    EXPECT_EQ(kr_ole_link_value(nullptr), 0u);
    // An object the runtime did not make has no value.
    kr_com_ptr<IDataObject> other;
    ASSERT_EQ(kr_data_cache_create(other.out()), S_OK);
    EXPECT_EQ(kr_ole_link_value(other.get()), 0u);

    as_ole->Release();
    first->Release();
    // Gone: its value finds nothing, and is not given to the next object.
    EXPECT_EQ(kr_ole_link_object(value), nullptr);
}

}  // namespace
