/*
 * Tests the layer that opens, reads, writes and closes files by open code and share mode, together
 * with its path helpers and message boxes. The file tests put a file in a scratch folder, open it
 * through kropen or text_fopen, and then check the returned value, app->kr_errno and the log of
 * boxes shown. A box or dialog holds up the call that shows it, so its reply has to be queued, by
 * answer or script_open_text, before that call is made. The sharing tests keep one handle open
 * with kShareDenyAll while a second open of the same file is tried. The global app record, cur_krd
 * and the box log are shared between tests, so the fixture resets the parts they rely on.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "core/app_record.h"
#include "core/file_layer.h"
#include "core/message_boxes.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "win32.h"

namespace {

// Carries the exit status out of a run that would have ended. It has no standard base class, so a
// test has to catch it by this very type.
struct RunEnded {
    int status;
};
void throw_run_end(int status) { throw RunEnded{status}; }

// A scratch folder with its own KORVELIN_HOME; boxes are answered from queued answers
// and an unanswered box throws instead of ending the test program.
class FileLayer : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and dir_ is taken
    // from it only afterwards. The box log and the app fields are global and would otherwise carry
    // over from the test before.
    void SetUp() override {
        char pattern[] = "/tmp/kr-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("KORVELIN_HOME", (dir_ + "/home").c_str(), 1);
        kr::run_set_end_handler(throw_run_end);
        kr::message_box_log_clear();
        app->macro_running = 0;
        app->kr_errno = 0;
    }
    // The throwing end handler stays set until the drawings are closed and the run is reset. An
    // answer still queued here means that fewer boxes came than the test expected, which fails it.
    // The folder goes last, after everything that may still use it.
    void TearDown() override {
        close_all_drawings();
        kr::run_reset();
        kr::run_set_end_handler(nullptr);
        EXPECT_EQ(kr::script_answers_queued(), 0u);
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Binary mode keeps line ends exactly as given, which the text stream test needs. The
    // temporary stream closes at the end of the statement, so the file is complete and no longer
    // open when the layer gets to it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // Queues one button id, such as IDOK or IDCANCEL, as the reply to a box that is still to come.
    // A call that shows two boxes needs two of these beforehand.
    static void answer(int button) {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = button;
        kr::script_queue_answer(a);
    }
    // Valid only once a box has been shown in the test: SetUp empties the log, and back() needs an
    // entry.
    static const kr::MessageBoxRecord& last_box() { return kr::message_box_log().back(); }
    std::string dir_;
};

TEST_F(FileLayer, OpenCodes) {
    write("plan.zrd", "abc");
    char name[260];

    // An existing file found whatever the case of its name; the name is left as given.
    std::snprintf(name, sizeof name, "%s/PLAN.ZRD", dir_.c_str());
    int32_t f = kropen(name, kOpenRead, kShareDenyWrite, 0);
    ASSERT_NE(f, kNoFile);
    // -998 is what a successful open leaves here, not an error; the read that follows sets the
    // field to 0.
    EXPECT_EQ(app->kr_errno, -998);
    // Zero-filled, so the three bytes read into these eight are followed by a terminator and can
    // be compared as a string.
    char buffer[8] = {};
    EXPECT_EQ(file_read(f, buffer, sizeof buffer), 3);  // fewer bytes at the end: no box
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(app->kr_errno, 0);
    file_close(f);

    // The append code never touches the disk.
    std::snprintf(name, sizeof name, "%s/new.txt", dir_.c_str());
    // The last argument asks for reporting, yet no answer is queued: a box here would throw, so
    // this also shows that the refusal is silent.
    EXPECT_EQ(kropen(name, kOpenAppend, kShareDenyNone, 1), kNoFile);
    EXPECT_EQ(app->kr_errno, 1);
    EXPECT_NE(access(path("new.txt").c_str(), F_OK), 0);
    EXPECT_NE(access(path("NEW.TXT").c_str(), F_OK), 0);

    // Create empties, read-write keeps.
    std::snprintf(name, sizeof name, "%s/plan.zrd", dir_.c_str());
    f = kropen(name, kOpenReadWrite, kShareDenyAll, 0);
    ASSERT_NE(f, kNoFile);
    // The file holds "abc", so its end is at 3. Writing "de" there makes five bytes, and
    // truncating to 4 leaves "abcd" with the position at 4, which the seek by 0 from the current
    // position reports. The next open reads those four bytes back.
    EXPECT_EQ(file_seek(f, 0, 2), 3u);
    file_write(f, "de", 2);
    file_truncate(f, 4);
    EXPECT_EQ(file_seek(f, 0, 1), 4u);
    file_close(f);
    std::snprintf(name, sizeof name, "%s/plan.zrd", dir_.c_str());
    f = kropen(name, kOpenRead, kShareDenyNone, 0);
    EXPECT_EQ(file_read(f, buffer, sizeof buffer), 4);
    file_close(f);
    std::snprintf(name, sizeof name, "%s/plan.zrd", dir_.c_str());
    f = kropen(name, kOpenCreate, kShareDenyAll, 0);
    EXPECT_EQ(file_seek(f, 0, 2), 0u);
    file_close(f);

    // Any other code gives no access and no creation: the system refuses it.
    std::snprintf(name, sizeof name, "%s/plan.zrd", dir_.c_str());
    EXPECT_EQ(kropen(name, 0x0001, kShareDenyNone, 0), kNoFile);
}

// Names are found without regard to case, and a new file keeps the spelling it was given:
// opening or remaking a file by a name in another case never makes a second file beside it.
TEST_F(FileLayer, NamesKeepTheirSpellingAndAreFoundInAnyCase) {
    struct Case {
        const char* on_disk;  // nullptr: no file yet
        const char* opened;
        uint16_t code;
        const char* after;  // the one file there afterwards
    };
    const Case cases[] = {
        {nullptr, "macro.zml", kOpenCreate, "macro.zml"},
        {nullptr, "Lines.ZRD", kOpenReadWrite, "Lines.ZRD"},
        {"macro.zml", "MACRO.ZML", kOpenCreate, "macro.zml"},
        {"lines.zrd", "LINES.ZRD", kOpenReadWrite, "lines.zrd"},
        {"LINES.ZRD", "lines.zrd", kOpenRead, "LINES.ZRD"},
        {"Door.Sym", "DOOR.SYM", kOpenRead, "Door.Sym"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        const std::string sub = dir_ + "/case";
        // Each case starts from an empty folder, because the check at the end compares the
        // complete listing.
        std::filesystem::remove_all(sub);
        std::filesystem::create_directory(sub);
        if (c.on_disk) {
            // Written with plain stdio, so the layer under test has no part in how the name is
            // spelled on disk.
            std::FILE* out = std::fopen((sub + "/" + c.on_disk).c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fputs("abc", out);
            std::fclose(out);
        }
        char name[260];
        std::snprintf(name, sizeof name, "%s/%s", sub.c_str(), c.opened);
        const int32_t f = kropen(name, c.code, kShareDenyAll, 0);
        ASSERT_NE(f, kNoFile);
        file_close(f);
        EXPECT_STREQ(std::strrchr(name, '/') + 1, c.opened);  // the caller's text untouched
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(sub)) names.push_back(e.path().filename().string());
        // Comparing the whole list catches a second file as well as a renamed one: "macro.zml"
        // remade as "MACRO.ZML" must leave just {"macro.zml"}, not both.
        EXPECT_EQ(names, std::vector<std::string>{c.after});
    }
}

TEST_F(FileLayer, FailedOpensAreExplained) {
    char name[260];
    std::snprintf(name, sizeof name, "%s/missing.zrd", dir_.c_str());
    answer(IDOK);
    EXPECT_EQ(kropen(name, kOpenRead, kShareDenyNone, 1), kNoFile);
    // 2 is the Windows code for a file that is not found; the 3 further down is the one for a path
    // whose folder does not exist.
    EXPECT_EQ(app->kr_errno, 2);
    EXPECT_EQ(last_box().text, "Cannot find file:" + std::string(name));
    EXPECT_EQ(last_box().caption, "KORVELIN");
    EXPECT_EQ(last_box().type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
    EXPECT_NE(std::string(name).find("/missing.zrd"), std::string::npos);  // left as given

    // Reporting off: nothing shown, the code is kept for the caller.
    const size_t boxes = kr::message_box_log().size();
    std::snprintf(name, sizeof name, "%s/nofolder/x.zrd", dir_.c_str());
    EXPECT_EQ(kropen(name, kOpenRead, kShareDenyNone, 0), kNoFile);
    EXPECT_EQ(app->kr_errno, 3);
    EXPECT_EQ(kr::message_box_log().size(), boxes);
}

TEST_F(FileLayer, SharingViolationOffersRetry) {
    write("held.zrd", "x");
    char name[260];
    std::snprintf(name, sizeof name, "%s/held.zrd", dir_.c_str());
    // The holder's kShareDenyAll is what makes the later opens fail, although they deny nothing
    // themselves. It must stay open until the retry cases are done.
    int32_t holder = kropen(name, kOpenRead, kShareDenyAll, 0);
    ASSERT_NE(holder, kNoFile);

    std::snprintf(name, sizeof name, "%s/held.zrd", dir_.c_str());
    answer(IDCANCEL);
    EXPECT_EQ(kropen(name, kOpenRead, kShareDenyNone, 1), kNoFile);
    EXPECT_EQ(app->kr_errno, 32);
    EXPECT_EQ(last_box().caption, "File Access Error");
    // The text is limited to 80 characters. With this short path it is 45 long, so the limit does
    // not cut anything here.
    EXPECT_EQ(last_box().text, ("Access denied: " + std::string(name) + " ").substr(0, 80));
    // The low four bits of a box type hold its set of buttons; the icon and default button bits
    // lie above them.
    EXPECT_EQ(last_box().type & 0xF, static_cast<UINT>(MB_RETRYCANCEL));

    // Retry waits in the OPENABORT dialog; its Cancel gives up.
    app->host_instance = GetModuleHandle(nullptr);
    std::string error;
    // The first script line answers the box with Retry and the rest drives the dialog: one wait of
    // 500 ms, in which the file is still held, then button 2, which is IDCANCEL.
    ASSERT_EQ(kr::script_open_text("answer retry\ndialog OPENABORT\n wait 500\n press 2\nend\n", &error), 0);
    EXPECT_EQ(kropen(name, kOpenRead, kShareDenyNone, 1), kNoFile);
    EXPECT_EQ(app->kr_errno, 32);

    // While a macro runs there is no question: the dialog waits at once.
    const size_t boxes = kr::message_box_log().size();
    app->macro_running = 1;
    // This script has no "answer" line, so a question would find no reply and end the run; the
    // unchanged box count confirms that none was asked.
    ASSERT_EQ(kr::script_open_text("dialog OPENABORT\n press 2\nend\n", &error), 0);
    EXPECT_EQ(kropen(name, kOpenRead, kShareDenyNone, 1), kNoFile);
    EXPECT_EQ(kr::message_box_log().size(), boxes);
    app->macro_running = 0;

    file_close(holder);
    // With the holder gone the same request succeeds at once. Nothing is queued, so a box would
    // throw.
    EXPECT_NE(kropen(name, kOpenRead, kShareDenyNone, 1), kNoFile);
}

// The OPENABORT dialog's probes: what item 408 showed at the times they ran, and the
// holder they let go of.
std::vector<std::string> g_waiting_texts;
// Global because a timer callback gets no pointer of the test's own through which the handle could
// be passed.
int32_t g_holder = kNoFile;

// A timer repeats until it is killed, so the probe kills its own first and runs once. The id comes
// as an argument because a timer set without a window gets its id from the system. The dialog is
// reached as the active window, so the probe is meaningful only while the dialog is up.
void CALLBACK note_waiting_text(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(HWND(), id);
    char text[64] = "";
    GetDlgItemText(GetActiveWindow(), 408, text, sizeof text);
    g_waiting_texts.push_back(text);
}

// Setting g_holder back to kNoFile lets the test see that the release really ran before the file
// was opened.
void CALLBACK release_holder(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(HWND(), id);
    file_close(g_holder);
    g_holder = kNoFile;
}

TEST_F(FileLayer, OpenAbortRetriesEveryHalfSecondUntilTheFileIsFree) {
    write("held.zrd", "x");
    char name[260];
    std::snprintf(name, sizeof name, "%s/held.zrd", dir_.c_str());
    g_holder = kropen(name, kOpenRead, kShareDenyAll, 0);
    ASSERT_NE(g_holder, kNoFile);
    app->host_instance = GetModuleHandle(nullptr);
    g_waiting_texts.clear();
    // The holder lets go after 1.2 s of the virtual clock; the dialog's tries at 0.5 s
    // and 1 s fail, the one at 1.5 s opens the file and ends the dialog. The colon of
    // "Waiting for file:" blinks with each try.
    SetTimer(HWND(), 0, 700, note_waiting_text);
    // The text is read at the moment of the release, after the try at 1 s and before the one at
    // 1.5 s.
    SetTimer(HWND(), 0, 1200, note_waiting_text);
    SetTimer(HWND(), 0, 1200, release_holder);
    std::string error;
    ASSERT_EQ(kr::script_open_text("answer retry \"held.zrd\"\n"
                                   "dialog OPENABORT\n wait 500\n wait 500\n wait 500\nend\n",
                                   &error),
              0)
        << error;
    std::snprintf(name, sizeof name, "%s/held.zrd", dir_.c_str());
    const int32_t file = kropen(name, kOpenRead, kShareDenyNone, 1);
    ASSERT_NE(file, kNoFile);
    EXPECT_EQ(app->kr_errno, -998);
    EXPECT_EQ(g_holder, kNoFile);
    // The probe at 0.7 s falls after one try, which has taken the colon away; the one at 1.2 s
    // falls after two, which have brought it back.
    EXPECT_EQ(g_waiting_texts, (std::vector<std::string>{"Waiting for file ", "Waiting for file:"}));
    file_close(file);
}

TEST_F(FileLayer, ClosedTextStreamReleasesItsFile) {
    char name[260];
    std::snprintf(name, sizeof name, "%s/log.txt", dir_.c_str());
    FILE* s = text_fopen(name, kOpenCreate, kShareDenyNone, 0);
    ASSERT_NE(s, nullptr);
    std::snprintf(name, sizeof name, "%s/log.txt", dir_.c_str());
    EXPECT_FALSE(DeleteFile(name));  // held against deleting while open
    // Closing the stream has to let go of the file beneath it too, or the delete below would be
    // refused like the one above.
    text_fclose(s);
    EXPECT_TRUE(DeleteFile(name));
}

TEST_F(FileLayer, LockOwnerIsNamedUnderTheDrawingsOwnName) {
    // A drawing must be open first, since the lines that follow write through cur_krd.
    ASSERT_NE(open_drawing(0x200), nullptr);
    cur_krd->file_type = 1;
    cur_krd->lock_show_owner = 1;
    struct Case {
        std::string file;  // the lock file
        std::string lock_text;
        bool cut;          // name and owner over 50 characters: cut from the left
    };
    const Case cases[] = {
        {"P.LCK", "abc 2026-01-05", false},
        {std::string(40, 'n') + ".LCK", "longowner123 x", true},
    };
    for (const Case& c : cases) {
        write(c.file, "x");
        std::strcpy(cur_krd->lock_text, c.lock_text.c_str());
        char name[300];
        std::snprintf(name, sizeof name, "%s/%s", dir_.c_str(), c.file.c_str());
        int32_t holder = kropen(name, kOpenRead, kShareDenyAll, 0);
        ASSERT_NE(holder, kNoFile);
        // The box names the drawing and not the lock file: the four characters of ".LCK" are
        // replaced by ".ZRD". The owner is the lock text up to its first blank, so "abc
        // 2026-01-05" gives "abc".
        const std::string drawing = std::string(name).substr(0, std::strlen(name) - 4) + ".ZRD";
        const std::string owner = c.lock_text.substr(0, c.lock_text.find(' '));
        // Guards the cases themselves, because the scratch folder's length counts too. With its 20
        // characters, the first case has 26 + 3 = 29 and fits, while the second has 65 + 12 = 77
        // and is cut.
        ASSERT_EQ(drawing.size() + owner.size() > 50, c.cut);
        answer(IDCANCEL);
        EXPECT_EQ(kropen(name, kOpenRead, kShareDenyNone, 1), kNoFile);
        // When cut, the mark "<<", the end of the drawing's name and the owner fill 50 characters
        // together. An owner of 12 leaves 48 - 12 = 36 for the name, taken from its right end so
        // that the file's own name survives. The cut form also drops the blanks after both colons.
        std::string expected = c.cut ? "Access denied:<<" + drawing.substr(drawing.size() - (48 - owner.size())) +
                                           "\nOwner:" + owner + " "
                                     : "Access denied: " + drawing + "\nOwner: " + owner + " ";
        EXPECT_EQ(last_box().text, expected.substr(0, 80));
        file_close(holder);
    }
}

TEST_F(FileLayer, DiskErrorBoxAndTextWrites) {
    // A write to a file opened for reading fails: the disk I/O box, kr_errno -941.
    write("r.bin", "x");
    char name[260];
    std::snprintf(name, sizeof name, "%s/r.bin", dir_.c_str());
    int32_t f = kropen(name, kOpenRead, kShareDenyNone, 0);
    answer(IDOK);
    EXPECT_EQ(file_write(f, "abc", 3), 0);
    EXPECT_EQ(app->kr_errno, -941);
    EXPECT_EQ(last_box().caption, "KORVELIN Disk I/O Error");
    // rfind with position 0 tests only the beginning of the text, since the error code that
    // follows is not fixed by the test.
    EXPECT_EQ(last_box().text.rfind("Unable to write the requested data of\n3 bytes - Error Code ", 0), 0u)
        << last_box().text;
    file_close(f);

    std::snprintf(name, sizeof name, "%s/t.txt", dir_.c_str());
    f = kropen(name, kOpenCreate, kShareDenyAll, 0);
    // The result counts the characters handed in, not the bytes stored: 4 are reported, while the
    // two added carriage returns make 6 on disk.
    EXPECT_EQ(file_write_text(f, "a\nb\n", 4), 4);
    EXPECT_EQ(file_write_text(f, std::string(1000, '\n').c_str(), 1000), -1);  // 2000 bytes needed
    // Refused by the count alone, whatever the text. Neither refused call leaves anything behind:
    // the file read back below holds only the first text.
    EXPECT_EQ(file_write_text(f, "x", 1001), -1);
    file_close(f);
    std::ifstream in(path("t.txt"), std::ios::binary);  // the spelling given
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "a\r\nb\r\n");
}

TEST_F(FileLayer, TextStreams) {
    write("list.txt", "one\r\ntwo\nthree-is-long\nlast");
    char name[260];
    std::snprintf(name, sizeof name, "%s/list.txt", dir_.c_str());
    FILE* s = text_fopen(name, kOpenRead, 0, 0);
    ASSERT_NE(s, nullptr);
    // Room for seven characters and the terminator. "three-is-long" therefore comes in two pieces:
    // "three-i" fills the buffer without reaching a line end, and "s-long" with its newline takes
    // exactly the seven places.
    char line[8];
    EXPECT_EQ(text_fgets(line, sizeof line, s), kLineRead);
    EXPECT_STREQ(line, "one\n");  // the carriage return is dropped
    EXPECT_EQ(text_fgets(line, sizeof line, s), kLineRead);
    EXPECT_STREQ(line, "two\n");
    EXPECT_EQ(text_fgets(line, sizeof line, s), kLineTooLong);  // told apart from the end
    EXPECT_STREQ(line, "three-i");
    EXPECT_EQ(text_fgets(line, sizeof line, s), kLineRead);
    EXPECT_STREQ(line, "s-long\n");
    // The unfinished "last" is reported as the end and not as a line, so a caller that loops while
    // it gets kLineRead does not see it.
    EXPECT_EQ(text_fgets(line, sizeof line, s), kLineEnd);  // a last line without a line end
    EXPECT_EQ(text_fgets(line, sizeof line, s), kLineEnd);
    text_fclose(s);

    // Opened to update, an existing file keeps its text.
    std::snprintf(name, sizeof name, "%s/list.txt", dir_.c_str());
    s = text_fopen(name, kOpenReadWrite, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text_fgets(line, sizeof line, s), kLineRead);
    EXPECT_STREQ(line, "one\n");
    text_fclose(s);
    std::snprintf(name, sizeof name, "%s/list.txt", dir_.c_str());
    EXPECT_EQ(text_fopen(name, 0x1234, 0, 0), nullptr);
}

TEST_F(FileLayer, PathsAndFolders) {
    char drive[260], folder[260], base[260], ext[260];
    // Only the last dot starts the extension, so "plan.v2.zrd" keeps "plan.v2" as its base. The
    // folder keeps both its leading and trailing backslash, and the extension keeps its dot, so
    // the four parts joined give the path again.
    split_path("C:\\work\\plans\\plan.v2.zrd", drive, folder, base, ext);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(folder, "\\work\\plans\\");
    EXPECT_STREQ(base, "plan.v2");
    EXPECT_STREQ(ext, ".zrd");
    split_path("plan", drive, folder, base, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(folder, "");
    EXPECT_STREQ(base, "plan");
    EXPECT_STREQ(ext, "");

    mkdir(path("sub").c_str(), 0700);
    write("sub/a.sym", "x");
    EXPECT_EQ(file_exists(path("sub/a.sym").c_str()), 1);
    EXPECT_EQ(file_exists(path("sub").c_str()), 0);  // a plain folder
    EXPECT_EQ(is_directory(path("sub").c_str()), 1);
    // The sense is reversed from file_exists: 0 means the file is there. It is found here although
    // the case differs.
    EXPECT_EQ(file_missing_in_dir(path("sub").c_str(), "A.SYM"), 0);
    EXPECT_EQ(file_missing_in_dir(path("sub").c_str(), "b.sym"), 1);

    struct Case {
        std::string in;
        int16_t mode;
        int16_t result;
        std::string out;
    };
    const std::string sub = path("sub");
    const Case cases[] = {
        {sub + "\\", 0, 0, sub},
        {sub, 1, 0, sub + "\\"},
        {sub + "/", 1, 0, sub + "\\"},  // the trailing separator is made a backslash
        {sub + "\\", 2, 0, sub + "\\"},  // only checks
        {path("none"), 0, -99, path("none")},
        {".", 1, 0, ".\\"},
        {".\\", 0, 0, "."},
        {"C:", 1, 0, "C:\\"},  // a bare drive is made its root, mode 0 forced
        {"C:\\", 0, 0, "C:\\"},
    };
    // The path is changed in place, so each case works on a copy in a buffer with room for an
    // added separator. Mode 0 takes a trailing separator off, mode 1 puts one on, and a missing
    // folder gives -99 with the text unchanged.
    for (const Case& c : cases) {
        char p[260];
        std::strcpy(p, c.in.c_str());
        EXPECT_EQ(dir_normalize(p, c.mode), c.result) << c.in;
        EXPECT_EQ(std::string(p), c.out) << c.in << " mode " << c.mode;
    }
    std::string too_long(300, 'a');
    char big[400];
    std::strcpy(big, too_long.c_str());
    // 300 characters are more than the 260 a path buffer holds here; the result is the same -99 as
    // for a missing folder.
    EXPECT_EQ(dir_normalize(big, 0), -99);

    // The symbol folders are searched in order, skipping those switched off.
    ASSERT_NE(open_drawing(0x300), nullptr);
    std::memset(app->symbol_folders, 0, sizeof app->symbol_folders);
    std::strcpy(app->symbol_folders[0], path("none").c_str());
    // Two entries name the same folder, so switching off only the first of them would still let
    // the file be found; both are turned off below.
    std::strcpy(app->symbol_folders[1], sub.c_str());
    std::strcpy(app->symbol_folders[2], sub.c_str());
    for (int i = 0; i < 16; ++i) cur_settings->symbol_folder_search[i] = 1;
    char found[260] = "";
    EXPECT_EQ(symbol_file_search(found, "a.sym"), 1);
    // The result is the folder that holds the file, without the file's name.
    EXPECT_STREQ(found, sub.c_str());
    cur_settings->symbol_folder_search[1] = 0;
    cur_settings->symbol_folder_search[2] = 0;
    EXPECT_EQ(symbol_file_search(found, "a.sym"), 0);

    int16_t y, mo, d, h, mi, s;
    local_time_parts(&y, &mo, &d, &h, &mi, &s);
    EXPECT_GE(y, 2026);
}

TEST_F(FileLayer, MessageBoxes) {
    ASSERT_NE(open_drawing(0x400), nullptr);
    answer(IDOK);
    // 300 characters go in and 256 are shown: a long message is cut, not refused.
    error_box(std::string(300, 'e').c_str());
    EXPECT_EQ(last_box().text.size(), 256u);
    EXPECT_EQ(last_box().type, static_cast<UINT>(MB_OK | MB_ICONHAND | MB_TASKMODAL));
    EXPECT_FALSE(last_box().owner);

    // While this flag is set, error_box adds a line of its own to whatever message it is given.
    cur_krd->drawing_full = 1;
    answer(IDOK);
    error_box("Saving failed");
    EXPECT_EQ(last_box().text, "Saving failed\nDrawing is full");

    answer(IDOK);
    answer(IDOK);
    // Shows two boxes, hence the two answers queued before it. The second still carries the added
    // line, and the flag is cleared by the time the call returns.
    dwg_full_warn();
    const auto& log = kr::message_box_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].text, "Drawing is full");
    EXPECT_EQ(log.back().text, "Recommend - break into pieces\nDrawing is full");
    EXPECT_EQ(cur_krd->drawing_full, 0);

    answer(IDNO);
    // A second argument of 0 makes No the default through MB_DEFBUTTON2; with 1 the type has no
    // default bits, which leaves the first button, Yes.
    EXPECT_FALSE(yes_no_box("Go on?", 0));
    EXPECT_EQ(last_box().type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    answer(IDYES);
    EXPECT_TRUE(yes_no_box("Go on?", 1));
    EXPECT_EQ(last_box().type, static_cast<UINT>(MB_YESNO));
    answer(IDCANCEL);
    EXPECT_EQ(yes_no_cancel_box("Save?", IDYES), IDCANCEL);
    EXPECT_EQ(last_box().type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL));

    answer(IDOK);
    // The formatted text would be 202 characters long and is cut to 127, so the "-7" at its end is
    // lost.
    EXPECT_EQ(msg_box_printf("%s-%d", std::string(200, 'm').c_str(), 7), 0);
    EXPECT_EQ(last_box().text.size(), 127u);
    EXPECT_EQ(last_box().type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(FileLayer, AnUnansweredBoxEndsTheRun) {
    try {
        error_box("nobody answers");
        // Reached only if error_box comes back without an answer; normally the end handler's
        // exception leaves the block before this, with status 2.
        FAIL() << "the box returned";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 2);
    }
}

}  // namespace
