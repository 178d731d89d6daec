// The open and save file dialogs with the host's templates and a hook written as the
// Load File and Save File commands write theirs, answered by the script's `file` lines.
#include <cstring>

#include "../script/script_fixture.h"

namespace {

// Shows the open and save dialogs with scripted answers and checks what the caller gets back: the
// result, the name buffers, the offsets, the extended error and the transcript. A test loads its
// answers with start, shows the dialog, then reads ofn_ and what the hook recorded. The hook talks
// to the tests through the globals below; SetUp clears them, so a test sets its flags in its own
// body, before the dialog opens. A run that ends inside a dialog comes out as a RunEnded
// exception.
HINSTANCE host() { return HINSTANCE(GetModuleHandle(nullptr).v); }

// One entry per recorded hook event, in order of arrival. Tests compare the whole list, so another
// push_back in the hook changes their expected values.
std::vector<std::string> g_hook;
// Set by a test to have the next CDN_FILEOK refused. The hook clears it, so it must be set again
// before each refusal.
bool g_refuse_once;
bool g_restart;
bool g_attach;
// What the caller's buffer held when the hook was told CDN_FILEOK (NULs as '|').
std::string g_fileok_buffer;

// The hook serves the template's child window: hdlg is that child, and GetParent(hdlg) is the
// dialog itself, which takes the CDM_ messages and the IDCANCEL.
UINT_PTR CALLBACK open_hook(HWND hdlg, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_INITDIALOG: {
            auto* ofn = reinterpret_cast<OPENFILENAME*>(lparam);
            // Logs the type the dialog starts with, which is how a restart shows that it kept the
            // changed type.
            g_hook.push_back("init type " + std::to_string(ofn->nFilterIndex));
            CheckDlgButton(hdlg, 1040, BST_UNCHECKED);
            // The dialogs in these tests start with type 1 or 3, so control 1042 stays disabled
            // here.
            EnableWindow(GetDlgItem(hdlg, 1042), ofn->nFilterIndex == 8);
            return TRUE;
        }
        case WM_NOTIFY: {
            auto* n = reinterpret_cast<OFNOTIFY*>(lparam);
            switch (n->hdr.code) {
                case CDN_INITDONE:
                    g_hook.push_back(std::string("initdone from parent ") + (n->hdr.hwndFrom == GetParent(hdlg) ? "yes" : "no"));
                    break;
                case CDN_SELCHANGE: {
                    char path[MAX_PATH];
                    SendMessage(GetParent(hdlg), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
                    SetDlgItemText(hdlg, 1080, "Preview drawing is not available.");
                    // Only the last part is logged, slash included, so a file plan.zrd in whatever
                    // folder gives "selchange /plan.zrd". This relies on the dialog giving a full
                    // path, with at least one '/'.
                    g_hook.push_back(std::string("selchange ") + std::strrchr(path, '/'));
                    break;
                }
                case CDN_TYPECHANGE:
                    g_hook.push_back("typechange " + std::to_string(n->lpOFN->nFilterIndex));
                    g_restart = true;
                    // Posted, not sent: the dialog gets the cancel after this notification has
                    // returned. g_restart tells the caller that the hook, not the person, ended
                    // it.
                    PostMessage(GetParent(hdlg), WM_COMMAND, IDCANCEL, 0);
                    break;
                case CDN_FILEOK: {
                    g_hook.push_back("fileok");
                    const OPENFILENAME* o = n->lpOFN;
                    g_fileok_buffer.clear();
                    // A single path ends in two NULs because SetUp zeroed the buffer; several
                    // names come as folder, NUL, name, NUL, name, NUL, NUL. The loop stops at the
                    // first pair and turns a lone NUL into '|'. Testing i + 1 keeps the look at
                    // the second character inside nMaxFile.
                    for (DWORD i = 0; i + 1 < o->nMaxFile && !(o->lpstrFile[i] == '\0' && o->lpstrFile[i + 1] == '\0'); ++i)
                        g_fileok_buffer += o->lpstrFile[i] == '\0' ? '|' : o->lpstrFile[i];
                    if (g_refuse_once) {
                        g_refuse_once = false;
                        // A refusal needs both parts: the non-zero message result says no, and
                        // returning TRUE says that the result counts.
                        SetWindowLongPtr(hdlg, DWLP_MSGRESULT, 1);
                        return TRUE;
                    }
                    break;
                }
                default: break;
            }
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == 1040 && HIWORD(wparam) == BN_CLICKED) {
                // The flag follows the box only through its click notification, so a script's
                // `check` has to raise BN_CLICKED to be seen here.
                g_attach = IsDlgButtonChecked(hdlg, 1040) == BST_CHECKED;
                g_hook.push_back(std::string("attach ") + (g_attach ? "on" : "off"));
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Pairs of description and pattern. The last written NUL and the literal's own make the double NUL
// that ends the list. nFilterIndex counts the pairs from 1, so layers are 3.
const char kFilter[] = "Drawings (*.zrd)\0*.zrd\0DXF (*.dxf)\0*.dxf\0Layer (*.lyr)\0*.lyr\0";

class FileDialogs : public ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        g_hook.clear();
        g_refuse_once = g_restart = g_attach = false;
        g_fileok_buffer.clear();
        write("plan.zrd", "drawing");
        std::memset(file_, 0, sizeof file_);
        std::memset(title_, 0, sizeof title_);
        ofn_ = OPENFILENAME{};
        ofn_.lStructSize = sizeof ofn_;
        ofn_.hInstance = host();
        ofn_.lpstrFilter = kFilter;
        ofn_.nFilterIndex = 1;
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = sizeof title_;
        // ofn_ keeps pointers to dir_, file_ and title_, so these must stay in place and dir_ must
        // not be changed while a dialog uses them.
        ofn_.lpstrInitialDir = dir_.c_str();
        ofn_.lpstrDefExt = "zrd";
        // The hook and template flags go with lpfnHook, lpTemplateName and hInstance; a test that
        // drops one side must drop the other too.
        ofn_.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER |
                     OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        ofn_.lpfnHook = open_hook;
        ofn_.lpTemplateName = "FILEOPENEX";
    }
    // A call from inside a run; the run's status when it ended there.
    int open(BOOL* result) {
        // *result is written only when the call returns. When the run ends inside the dialog, the
        // caller's starting value stays and only the status tells.
        try {
            *result = GetOpenFileName(&ofn_);
            return 0;
        } catch (const RunEnded& e) {
            return e.status;
        }
    }
    char file_[MAX_PATH];
    char title_[64];
    OPENFILENAME ofn_;
};

TEST_F(FileDialogs, AnOpenDialogWithHookAndTemplateAnsweredByFile) {
    ASSERT_EQ(start("file plan.zrd\n"), 0);
    make_frame();
    ofn_.hwndOwner = frame_;
    BOOL result = FALSE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_TRUE(result);
    std::string expected = path("plan.zrd");
    EXPECT_EQ(std::string(file_), expected);
    // "plan.zrd" has 8 characters and "zrd" 3. For "/tmp/t/plan.zrd", 15 long, the name starts at
    // 7 and the extension at 12.
    EXPECT_EQ(ofn_.nFileOffset, expected.size() - 8);
    EXPECT_EQ(ofn_.nFileExtension, expected.size() - 3);
    EXPECT_STREQ(title_, "plan.zrd");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(g_hook, (std::vector<std::string>{"init type 1", "initdone from parent yes", "selchange /plan.zrd",
                                                "fileok"}));
    EXPECT_EQ(transcript(), "file \"" + expected + "\"\n");
    EXPECT_TRUE(IsWindowEnabled(frame_)) << "the owner is itself again";
}

TEST_F(FileDialogs, ABlockWorksTheTemplatesControlsAndEndsWithItsFile) {
    // The text set in control 1152 does not become the answer: the block's `file plan` decides,
    // and lpstrDefExt makes it plan.zrd.
    ASSERT_EQ(start("dialog FILEOPENEX\n check 1040 1\n set 1152 ignored\n file plan\nend\n"), 0);
    make_frame();
    BOOL result = FALSE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_TRUE(result);
    EXPECT_TRUE(g_attach) << "the template's check box was set through the hook's dialog";
    EXPECT_EQ(std::string(file_), path("plan.zrd")) << "the default extension is added";
    EXPECT_EQ(transcript(), "file \"" + path("plan.zrd") + "\"\n");
}

TEST_F(FileDialogs, TheListHoldsTheTypesFilesAndSelectingOneTellsTheHook) {
    write("other.zrd", "drawing");
    ASSERT_EQ(start("dialog FILEOPENEX\n select 1120 \"other.zrd\"\n select 1120 1\n file -\nend\n"), 0);
    make_frame();
    // Starts as TRUE so that the check for FALSE proves the cancel wrote it.
    BOOL result = TRUE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_FALSE(result);
    // Sorted, other.zrd before plan.zrd; each selection tells the hook without answering.
    EXPECT_EQ(g_hook, (std::vector<std::string>{"init type 1", "initdone from parent yes", "selchange /other.zrd",
                                                "selchange /plan.zrd"}));
}

TEST_F(FileDialogs, FilesOfAnotherTypeAreNotListed) {
    write("notes.txt", "text");
    ASSERT_EQ(start("dialog FILEOPENEX\n select 1120 \"notes.txt\"\n file -\nend\n"), 0);
    make_frame();
    BOOL result = TRUE;
    // The type's pattern is *.zrd, so the list has no notes.txt to select, and the run ends with
    // status 2 before `file -` is reached.
    EXPECT_EQ(open(&result), 2);
}

TEST_F(FileDialogs, AMissingFileIsRefusedAndTheDialogWaitsForAnother) {
    g_refuse_once = false;
    // One open call uses all three lines: the refused name, the answer to its box, and the name
    // that is taken.
    ASSERT_EQ(start("file nothing.zrd\nanswer ok \"File not found\"\nfile plan.zrd\n"), 0);
    make_frame();
    BOOL result = FALSE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_TRUE(result);
    std::string missing = path("nothing.zrd");
    EXPECT_EQ(transcript(), "file \"" + missing + "\"\nbox \"Open\" \"" + missing +
                                "\\nFile not found.\\nCheck the file name and try again.\" -> ok\nfile \"" +
                                path("plan.zrd") + "\"\n");
    // The hook may keep the dialog open too (CDN_FILEOK with a non-zero result).
    g_refuse_once = true;
    g_hook.clear();
    ASSERT_EQ(start("file plan.zrd\nfile -\n"), 0);
    ASSERT_EQ(open(&result), 0);
    EXPECT_FALSE(result);
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled is no error";
    // The refused answer is logged before the hook says no, and the cancel that follows never
    // reaches CDN_FILEOK, hence one.
    EXPECT_EQ(std::count(g_hook.begin(), g_hook.end(), "fileok"), 1);
    EXPECT_EQ(transcript(), "file \"" + path("plan.zrd") + "\"\nfile -\n");
}

TEST_F(FileDialogs, TheHookFindsTheChoiceInTheBufferWhenToldFileOk) {
    // A hook that converts what was chosen and keeps the dialog open reads the choice
    // from the caller's buffer at CDN_FILEOK: one path, or the folder and the names.
    write("other.zrd", "drawing");
    g_refuse_once = true;
    ofn_.Flags |= OFN_ALLOWMULTISELECT;
    ASSERT_EQ(start("file plan.zrd\nfile -\n"), 0);
    make_frame();
    BOOL result = TRUE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_EQ(g_fileok_buffer, path("plan.zrd"));
    g_refuse_once = true;
    // The outer quotes are the script's; the escaped ones reach the dialog and separate the two
    // names.
    ASSERT_EQ(start("file \"\\\"plan.zrd\\\" \\\"other.zrd\\\"\"\nfile -\n"), 0);
    ASSERT_EQ(open(&result), 0);
    EXPECT_EQ(g_fileok_buffer, dir_ + "|plan.zrd|other.zrd");
    EXPECT_EQ(ofn_.nFileExtension, 0);
    // The first name begins just past the NUL that ends the folder. With several names no single
    // extension is reported.
    EXPECT_EQ(ofn_.nFileOffset, dir_.size() + 1);
}

TEST_F(FileDialogs, ChangingTheTypeRestartsTheDialog) {
    // The hook ends the dialog on a type change; the command shows it again.
    ASSERT_EQ(start("dialog FILEOPENEX\n select 1136 2\nend\nfile -\n"), 0);
    BOOL result = TRUE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_FALSE(result);
    EXPECT_TRUE(g_restart);
    // The script counts the list's items from 0 and nFilterIndex counts from 1, so item 2 is type
    // 3. It stays in ofn_, so the second open starts with it.
    EXPECT_EQ(ofn_.nFilterIndex, 3u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(open(&result), 0);
    EXPECT_FALSE(result);
    // The log is not cleared between the two calls: the front is from the first dialog, the back
    // from the second.
    EXPECT_EQ(g_hook.front(), "init type 1");
    EXPECT_EQ(g_hook.back(), "initdone from parent yes");
    EXPECT_NE(std::find(g_hook.begin(), g_hook.end(), "init type 3"), g_hook.end());
}

TEST_F(FileDialogs, SavingAskBeforeReplacing) {
    ASSERT_EQ(start("file plan.zrd\nanswer no \"already exists\"\nfile plan.zrd\nanswer yes\n"), 0);
    // Assigned, not added to, so the hook and template flags from SetUp go away together with the
    // two pointers below.
    ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    ofn_.lpfnHook = nullptr;
    ofn_.lpTemplateName = nullptr;
    BOOL result = FALSE;
    try {
        result = GetSaveFileName(&ofn_);
    } catch (const RunEnded& e) {
        FAIL() << e.status;
    }
    EXPECT_TRUE(result);
    EXPECT_EQ(std::string(file_), path("plan.zrd"));
    std::string plan = path("plan.zrd");
    EXPECT_EQ(transcript(), "file \"" + plan + "\"\nbox \"Save As\" \"" + plan +
                                " already exists.\\nDo you want to replace it?\" -> no\nfile \"" + plan + "\"\nbox \"Save As\" \"" +
                                plan + " already exists.\\nDo you want to replace it?\" -> yes\n");
}

TEST_F(FileDialogs, WhatTheCallerGetsWrong) {
    ASSERT_EQ(start("file plan.zrd\n"), 0);
    char small[4];
    ofn_.lpstrFile = small;
    ofn_.nMaxFile = sizeof small;
    BOOL result = TRUE;
    ASSERT_EQ(open(&result), 0);
    EXPECT_FALSE(result);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed;
    // A buffer that is too small gets the needed size in its first two bytes, closing NUL
    // included. It is copied out because a char array need not be aligned for a WORD.
    std::memcpy(&needed, small, sizeof needed);
    EXPECT_EQ(needed, path("plan.zrd").size() + 1) << "the buffer tells the size it needs";

    OPENFILENAME bad = ofn_;
    bad.lStructSize = 12;
    // The script's one answer is used up and no try surrounds these calls, so both errors must
    // come before a dialog would ask.
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    bad = ofn_;
    bad.lpTemplateName = "NO_SUCH_TEMPLATE";
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_FINDRESFAILURE));
    // An unanswered file dialog ends the run.
    ASSERT_EQ(start(""), 0);
    // The full buffer goes back first, so that the missing answer is what ends this run.
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = sizeof file_;
    EXPECT_EQ(open(&result), 2);
    EXPECT_EQ(transcript(), "error \"unanswered file dialog \\\"Open\\\"\"\n");
}

}  // namespace
