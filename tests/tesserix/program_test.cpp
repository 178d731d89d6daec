// The tesserix program as a user runs it: the files it is given, its messages, its exit
// status, and the files it leaves.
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

// Runs the built tesserix as a child process and checks what a user would notice. A test writes
// old-layout files into its own folder, starts the program through run, then compares the exit
// status, the output streams and the files left behind with what old_layout gives for the units in
// use. Status 0 means success, 1 that a file was not converted, and 2 that the command line was
// refused with the files unchanged.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using old_layout::bytes;

// A file that cannot be opened reads as no bytes, not as an error, so a missing file looks the
// same as an empty one to the comparisons.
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

// Status stays -1 when the program could not be started or was ended by a signal, which no
// expected status matches.
struct run_result {
    int status = -1;
    std::string out, err;
};

class Program : public ::testing::Test {
protected:
    fs::path dir;
    // The folder is named after the test alone, so it is emptied first in case an interrupted run
    // left files there.
    void SetUp() override {
        const char* base = std::getenv("TEST_TMPDIR");
        dir = fs::path(base ? base : "/tmp") /
              (std::string("program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs tesserix in the test's folder with the arguments.
    run_result run(const std::vector<std::string>& args) {
        const std::string program = std::string(KR_PROGRAM_DIR) + "/tesserix";
        // Output goes to files, not pipes, so a long message cannot block the child while the
        // parent sits in waitpid. Both are read and removed before run returns.
        const std::string out = (dir / ".out").string(), err = (dir / ".err").string();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the child changes folder, so a bare name such as -dash.sym is found in dir while
        // the test process stays where it was.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        run_result r;
        pid_t pid;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = read_text(out);
        r.err = read_text(err);
        fs::remove(out);
        fs::remove(err);
        return r;
    }
    std::string path(const char* name) const { return (dir / name).string(); }
};

// A single file gets a sentence of its own; 1024 and 1 are the units used when no option is given.
TEST_F(Program, ConvertsOneFile) {
    write_file(dir / "STAIRS.SYM", old_layout::stairs_old());
    const run_result r = run({path("STAIRS.SYM")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "file " + path("STAIRS.SYM") + " has been converted, please select another\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir / "STAIRS.SYM"), old_layout::stairs_current(1024, 1));
}

TEST_F(Program, ConvertsSeveralAndListsThem) {
    const bytes noise = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0};
    bytes cut = old_layout::box_old();
    // Half a file ends inside an object record, which must be reported and leave the file as it
    // was.
    cut.resize(cut.size() / 2);
    write_file(dir / "STAIRS.SYM", old_layout::stairs_old());
    write_file(dir / "NOISE.SYM", noise);
    write_file(dir / "STEP.SYM", old_layout::step_old());
    write_file(dir / "CUT.S3D", cut);
    write_file(dir / "BOX.S3D", old_layout::box_old());
    // Values are given both ways, after a space and after an equals sign; millimeter is unit 5, as
    // the expected bytes below show.
    const run_result r = run({"--smallest-unit", "254", "--design-unit=millimeter", path("STAIRS.SYM"),
                              path("NOISE.SYM"), path("STEP.SYM"), path("MISSING.SYM"), path("CUT.S3D"),
                              path("BOX.S3D")});
    // Three of the six files convert, yet the status is 1. Successes are listed on standard output
    // in the order given, and each refusal goes to standard error.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Symbol files Converted:\n   " + path("STAIRS.SYM") + "\n   " + path("STEP.SYM") + "\n   " +
                         path("BOX.S3D") + "\n");
    const std::string err = r.err;
    EXPECT_NE(err.find("file " + path("NOISE.SYM") + " is not a symbol file, please reselect\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("file " + path("MISSING.SYM") + " not found, please reselect\n"), std::string::npos) << err;
    // The match stops before the byte number, so the test does not depend on where the cut falls.
    EXPECT_NE(err.find("file " + path("CUT.S3D") + " was NOT converted, please try another\n   (an object record at "
                                                   "byte"),
              std::string::npos)
        << err;
    EXPECT_EQ(read_file(dir / "STAIRS.SYM"), old_layout::stairs_current(254, 5));
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old_layout::step_current(254, 5));
    EXPECT_EQ(read_file(dir / "BOX.S3D"), old_layout::box_current(254, 5));
    EXPECT_EQ(read_file(dir / "NOISE.SYM"), noise);
    EXPECT_EQ(read_file(dir / "CUT.S3D"), cut);
    // Run again with the same units: every one of them is converted already.
    const run_result again = run({"--smallest-unit", "254", "--design-unit", "5", path("STEP.SYM")});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "file " + path("STEP.SYM") + " has already been converted, please reselect\n");
}

TEST_F(Program, SmallestUnitOutOfRangeConvertsNothing) {
    const bytes old = old_layout::step_old();
    write_file(dir / "STEP.SYM", old);
    // The accepted range ends at 100000: 0 and 100001 are refused, and 100000 converts below.
    for (const char* bad : {"0", "100001", "abc", "", "-5"}) {
        const run_result r = run({"--smallest-unit", bad, path("STEP.SYM")});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.err, "Invalid smallest unit, Please renter\n") << bad;
        EXPECT_EQ(read_file(dir / "STEP.SYM"), old);
    }
    const run_result r = run({"--smallest-unit=100000", "--design-unit", "unit", path("STEP.SYM")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old_layout::step_current(100000, 6));
}

TEST_F(Program, UsageMistakesChangeNothing) {
    const bytes old = old_layout::step_old();
    write_file(dir / "STEP.SYM", old);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--design-unit", "yard", path("STEP.SYM")},
        {"--frobnicate", path("STEP.SYM")},
    };
    for (const auto& args : cases) {
        const run_result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Usage: tesserix"), std::string::npos) << r.err;
        EXPECT_EQ(read_file(dir / "STEP.SYM"), old);
    }
    const run_result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 matches only at the very start, so help must open with the usage line,
    // on standard output.
    EXPECT_EQ(help.out.rfind("Usage: tesserix", 0), 0u);
    // After "--" a name that begins with a dash is a file.
    write_file(dir / "-dash.sym", old);
    const run_result dash = run({"--", "-dash.sym"});
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, "file -dash.sym has been converted, please select another\n");
    EXPECT_EQ(read_file(dir / "-dash.sym"), old_layout::step_current(1024, 1));
}

}  // namespace
