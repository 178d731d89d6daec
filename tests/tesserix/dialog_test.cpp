// The translator's dialog as a person uses it, run headless from a script: the units
// panel, "Convert" on one file and on several, the refusals with their OK and Cancel,
// and the dialog kept open from one conversion to the next until it is cancelled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "old_layout.h"

// Each test puts sample files built by old_layout into the fixture's folder, passes a script to
// run(), and then checks three things: the exit status, the transcript lines kept by shown(), and
// the bytes of the files on disk. run() starts the real program as a child process and waits for
// it, so the files are final when the assertions read them. A failed status check prints the
// transcript and the child's stderr, both of which TearDown deletes with the folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using old_layout::bytes;

// A file that can't be opened gives an empty vector, not an error, so a missing output shows up as
// a failed comparison in the test.
bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string read_text(const fs::path& p) {
    const bytes b = read_file(p);
    return std::string(b.begin(), b.end());
}
void write_file(const fs::path& p, const bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
void write_text(const fs::path& p, const std::string& s) { write_file(p, bytes(s.begin(), s.end())); }

// The lines of the transcript that tell what the user saw: the boxes and the files chosen.
std::vector<std::string> shown(const std::string& transcript) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < transcript.size()) {
        size_t end = transcript.find('\n', at);
        // A last line without a newline still counts: its end is taken as the end of the text, and
        // the step to end + 1 then finishes the loop.
        if (end == std::string::npos) end = transcript.size();
        const std::string line = transcript.substr(at, end - at);
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        // The blank after each word keeps longer words with the same beginning out.
        if (line.rfind("box ", 0) == 0 || line.rfind("file ", 0) == 0 || line.rfind("error ", 0) == 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

class Dialog : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        const char* base = std::getenv("TEST_TMPDIR");
        // The test's own name is part of the folder name, so the tests of this fixture don't share
        // files.
        dir = fs::path(base ? base : "/tmp") /
              (std::string("dialog_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed before TearDown may have left its folder behind; old outputs in it
        // could otherwise pass for new ones.
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs "tesserix --dialog" headless in the test's folder with the script; answers the
    // exit status and leaves the transcript in `transcript`.
    int run(const std::string& script, std::string* transcript, const std::vector<std::string>& more = {}) {
        write_text(dir / "run.script", script);
        const std::string program = std::string(KR_PROGRAM_DIR) + "/tesserix";
        std::vector<std::string> args = {program, "--dialog", "--headless", "--script", (dir / "run.script").string(),
                                         "--transcript", (dir / "transcript.out").string()};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        // argv holds pointers into the strings of args, so args must be complete before this loop
        // and stay unchanged until the spawn. The same holds for env and env_text below.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text = {"KORVELIN_HOME=" + (dir / "home").string(), "TZ=UTC", "LC_ALL=C"};
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            // The caller's KORVELIN_HOME is dropped so that the test's own value is the only one,
            // and the two display variables are dropped so that the child can't reach a desktop
            // session through them.
            if (v.rfind("KORVELIN_HOME=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0)
                env_text.push_back(v);
        }
        std::vector<char*> env;
        for (std::string& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        const std::string err = (dir / "stderr.out").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child starts in the test's folder, which is why scripts can name files without a
        // path, such as "file STEP.SYM".
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The value stays -1 when the spawn fails, and a child ended by a signal gives -1 too, so
        // neither can be mistaken for exit status 0.
        int status = -1;
        pid_t pid;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0) {
            int raw = 0;
            waitpid(pid, &raw, 0);
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        *transcript = read_text(dir / "transcript.out");
        return status;
    }
    std::string path(const char* name) const { return (dir / name).string(); }
};

TEST_F(Dialog, ConvertsOneFileAndStaysOpen) {
    write_file(dir / "STAIRS.SYM", old_layout::stairs_old());
    write_file(dir / "STEP.SYM", old_layout::step_old());
    std::string transcript;
    const int status = run(R"(dialog TESSERIX
  expect text 458 "1024"
  expect text 1 "Convert"
  set 458 254
  check 455 1
  file STAIRS.SYM
  answer ok "has been converted"
  expect dialog TESSERIX
  check 456 1
  set 458 100000
  file STEP.SYM
  answer ok "has been converted"
  press 2
end
)",
                           &transcript);
    EXPECT_EQ(status, 0) << transcript << read_text(dir / "stderr.out");
    // The script gives bare names but the transcript is expected to hold full paths, hence path().
    // The whole list is compared, so one box too many or in another order fails the test.
    const std::vector<std::string> want = {
        "file \"" + path("STAIRS.SYM") + "\"",
        "box \"Tesserix\" \"file " + path("STAIRS.SYM") + " has been converted, please select another\" -> ok",
        "file \"" + path("STEP.SYM") + "\"",
        "box \"Tesserix\" \"file " + path("STEP.SYM") + " has been converted, please select another\" -> ok",
    };
    EXPECT_EQ(shown(transcript), want) << transcript;
    // The arguments are the two unit settings expected in the new header. The first conversion
    // must carry 254 and 5, the second 100000 and 6, which shows that changes made in the open
    // dialog apply to the next file.
    EXPECT_EQ(read_file(dir / "STAIRS.SYM"), old_layout::stairs_current(254, 5));
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old_layout::step_current(100000, 6));
}

// The values tried are 0, 100001 and a text that is no number. With 100000 accepted in the test
// above, 100001 pins the upper limit exactly.
TEST_F(Dialog, SmallestUnitOutOfRangeConvertsNothing) {
    const bytes old = old_layout::step_old();
    write_file(dir / "STEP.SYM", old);
    std::string transcript;
    const int status = run(R"(dialog TESSERIX
  set 458 0
  file STEP.SYM
  answer ok "Invalid smallest unit, Please renter"
  set 458 100001
  file STEP.SYM
  answer ok "Invalid smallest unit, Please renter"
  set 458 abc
  file STEP.SYM
  answer ok "Invalid smallest unit, Please renter"
  press 2
end
)",
                           &transcript);
    EXPECT_EQ(status, 0) << transcript << read_text(dir / "stderr.out");
    // Three attempts give one file line and one box line each, so six lines; a "has been
    // converted" box in addition would make more.
    EXPECT_EQ(shown(transcript).size(), 6u) << transcript;
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old);
}

TEST_F(Dialog, SeveralFilesAreListedAndCancelStopsTheRun) {
    // Ten bytes can't even hold the 22-byte header of an old file.
    const bytes noise = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0};
    write_file(dir / "STAIRS.SYM", old_layout::stairs_old());
    write_file(dir / "NOISE.SYM", noise);
    write_file(dir / "STEP.SYM", old_layout::step_old());
    write_file(dir / "BOX.S3D", old_layout::box_old());
    write_file(dir / "A.SYM", old_layout::step_old());
    write_file(dir / "C.SYM", old_layout::step_old());
    std::string transcript;
    // OK after a refusal goes on with the next file; the list names the converted ones.
    // Cancel after a refusal ends the run at once: the third file stays as it was and no
    // list is shown.
    const int status = run(R"(dialog TESSERIX
  file "\"STAIRS.SYM\" \"NOISE.SYM\" \"STEP.SYM\" \"BOX.S3D\""
  answer ok "is not a symbol file"
  answer ok "Symbol files Converted:"
  file "\"A.SYM\" \"NOISE.SYM\" \"C.SYM\""
  answer cancel "is not a symbol file"
  press 2
end
)",
                           &transcript);
    EXPECT_EQ(status, 0) << transcript << read_text(dir / "stderr.out");
    const std::vector<std::string> lines = shown(transcript);
    ASSERT_GE(lines.size(), 9u) << transcript;
    EXPECT_EQ(lines[4], "box \"Tesserix\" \"file " + path("NOISE.SYM") + " is not a symbol file, please reselect\" -> ok");
    // The transcript writes a line break inside a box as a backslash and an n, which keeps each
    // box on one line for shown().
    EXPECT_EQ(lines[5], "box \"Tesserix\" \"Symbol files Converted:\\n   " + path("STAIRS.SYM") + "\\n   " +
                            path("STEP.SYM") + "\\n   " + path("BOX.S3D") + "\" -> ok");
    EXPECT_EQ(lines.back(),
              "box \"Tesserix\" \"file " + path("NOISE.SYM") + " is not a symbol file, please reselect\" -> cancel");
    // The script sets no units, so 1024 and 1 are the values the dialog starts with.
    EXPECT_EQ(read_file(dir / "STAIRS.SYM"), old_layout::stairs_current(1024, 1));
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old_layout::step_current(1024, 1));
    EXPECT_EQ(read_file(dir / "BOX.S3D"), old_layout::box_current(1024, 1));
    // A.SYM comes before the refused file, so its conversion stands although the run was
    // cancelled; C.SYM comes after it and must keep its old bytes.
    EXPECT_EQ(read_file(dir / "A.SYM"), old_layout::step_current(1024, 1));
    EXPECT_EQ(read_file(dir / "NOISE.SYM"), noise);
    EXPECT_EQ(read_file(dir / "C.SYM"), old_layout::step_old());
}

TEST_F(Dialog, DamagedFileIsReportedWithItsReasonAndKept) {
    bytes cut = old_layout::box_old();
    // The sample is 568 bytes long, so 284 remain. The second record runs from byte 160 to 289 and
    // loses its last 6 bytes, while the header and the first record stay whole. The file is
    // therefore recognised as a symbol file and fails only inside a record.
    cut.resize(cut.size() / 2);
    write_file(dir / "CUT.S3D", cut);
    std::string transcript;
    const int status = run(R"(dialog TESSERIX
  select 1136 1
  file CUT.S3D
  answer ok "was NOT converted, please try another"
  shot dialog.png
  press 2
end
)",
                           &transcript);
    EXPECT_EQ(status, 0) << transcript << read_text(dir / "stderr.out");
    const std::vector<std::string> lines = shown(transcript);
    ASSERT_EQ(lines.size(), 2u) << transcript;
    // Only the beginning of the message is compared; the byte position and the words after it are
    // left open. A result of 0 from rfind means that the line starts with the expected text.
    EXPECT_EQ(lines[1].rfind("box \"Tesserix\" \"file " + path("CUT.S3D") +
                                 " was NOT converted, please try another\\n(an object record at byte",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(read_file(dir / "CUT.S3D"), cut);
    EXPECT_FALSE(fs::exists(dir / "CUT.szz"));
    // When the variable is set, the picture taken by the script is copied out before TearDown
    // removes the folder, replacing one from an earlier run.
    if (std::getenv("TESSERIX_KEEP_SHOT")) fs::copy_file(dir / "dialog.png", std::getenv("TESSERIX_KEEP_SHOT"),
                                                          fs::copy_options::overwrite_existing);
}

}  // namespace
