// Converting files in place: the converted file takes the original's place in one step,
// and every refusal or failure leaves the original, and anything else in its folder,
// exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "old_layout.h"
#include "symbol_convert.h"
#include "tesserix_core.h"

namespace {

namespace fs = std::filesystem;
using old_layout::bytes;

// A file that cannot be opened reads as empty bytes rather than raising an error, so a missing
// file and an empty one compare equal here.
bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Existing content is cut off first, and the stream closes when the function returns, so the bytes
// are in the file before a conversion is started on it.
void write_file(const fs::path& p, const bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A fresh folder per test inside the process's own temporary folder.
class ConvertFile : public ::testing::Test {
protected:
    // Set by SetUp from the test's name alone, so two tests of this fixture must not run at once
    // with the same name and base folder.
    fs::path dir;
    void SetUp() override {
        const char* base = std::getenv("TEST_TMPDIR");
        dir = fs::path(base ? base : "/tmp") /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by a run that was broken off would show up in names() and could occupy a
        // temporary name, so the folder is emptied before it is made.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        // A test may have taken away the write permission of the folder, and then nothing in it
        // could be deleted. The permission is therefore given back first. The error code keeps
        // both calls from throwing during teardown.
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    // The order of a directory iterator is unspecified, so the names are sorted before they are
    // compared. Lists expected by the tests must be in byte order, with capitals before small
    // letters: "STAIRS.SYM" before "box.s3d".
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    // Passes default-made units. The tests expect output written with 1024 and 1, so those have to
    // be the defaults of translator_units.
    translator_result convert(const fs::path& p, std::string* detail = nullptr) {
        return translator_convert_file(p.c_str(), translator_units{}, detail);
    }
};

// Only the last dot of the last path component starts an extension, and a dot that opens the name
// does not count: "a.b.sym" becomes "a.b.szz", while ".door" keeps its whole name and gains
// ".szz". The folder part stays as given.
TEST(TemporaryPath, ReplacesTheExtensionOfTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"door.sym", "door.szz"},
        {"/lib/BOX.S3D", "/lib/BOX.szz"},
        {"/lib/door", "/lib/door.szz"},            // no extension: one is added
        {"/lib/DOORX", "/lib/DOORX.szz"},          // never "DOszz" beside it
        {"/lib.v2/door", "/lib.v2/door.szz"},      // a dot in a folder is no extension
        {"/lib/.door", "/lib/.door.szz"},
        {"/lib/a.b.sym", "/lib/a.b.szz"},
        {"/lib/door.symbol", "/lib/door.szz"},
    };
    for (const auto& [path, temp] : cases) EXPECT_EQ(temporary_path(path), temp) << path;
}

TEST_F(ConvertFile, ReplacesTheFileAndLeavesNothingElse) {
    const struct {
        const char* name;
        bytes old, current;
    } files[] = {
        {"STAIRS.SYM", old_layout::stairs_old(), old_layout::stairs_current(1024, 1)},
        {"box.s3d", old_layout::box_old(), old_layout::box_current(1024, 1)},
        {"step", old_layout::step_old(), old_layout::step_current(1024, 1)},
    };
    // All three files share one folder, so each later conversion also runs beside files that are
    // already converted.
    for (const auto& f : files) {
        write_file(dir / f.name, f.old);
        ::chmod((dir / f.name).c_str(), 0640);
        std::string detail;
        EXPECT_EQ(convert(dir / f.name, &detail), TX_CONVERTED) << detail;
        EXPECT_EQ(read_file(dir / f.name), f.current) << f.name;
        // Mode 0640 is read and write for the owner and read for the group. The converted file is
        // expected to carry the mode of the original, not whatever a newly created file would get
        // from the umask.
        EXPECT_EQ(fs::status(dir / f.name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    // Any temporary file left behind by one of the three conversions would appear as an extra
    // name.
    EXPECT_EQ(names(), (std::vector<std::string>{"STAIRS.SYM", "box.s3d", "step"}));
}

TEST_F(ConvertFile, NameWithoutExtensionSparesItsNeighbour) {
    // The file "DOszz" is what "DOORX" less three characters and "szz" would name.
    write_file(dir / "DOORX", old_layout::step_old());
    const bytes neighbour = {'k', 'e', 'e', 'p'};
    write_file(dir / "DOszz", neighbour);
    EXPECT_EQ(convert(dir / "DOORX"), TX_CONVERTED);
    EXPECT_EQ(read_file(dir / "DOszz"), neighbour);
    EXPECT_EQ(read_file(dir / "DOORX"), old_layout::step_current(1024, 1));
}

// Whatever already holds the temporary name, be it a file, a link to a file or a link to nowhere,
// makes the conversion refuse, and neither that entry's content nor the original may change.
TEST_F(ConvertFile, ExistingTemporaryNameIsNeitherUsedNorFollowed) {
    const bytes old = old_layout::step_old();
    const bytes other = {'o', 't', 'h', 'e', 'r'};
    write_file(dir / "STEP.SYM", old);
    write_file(dir / "STEP.szz", other);
    std::string detail;
    EXPECT_EQ(convert(dir / "STEP.SYM", &detail), TX_NOT_CONVERTED);
    EXPECT_NE(detail.find("STEP.szz exists already"), std::string::npos) << detail;
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old);
    EXPECT_EQ(read_file(dir / "STEP.szz"), other);

    // A link planted under the temporary name, to a file or to nowhere.
    fs::remove(dir / "STEP.szz");
    write_file(dir / "target", other);
    // Opening the link for writing would reach "target", so its unchanged bytes show that the link
    // was not written through.
    fs::create_symlink(dir / "target", dir / "STEP.szz");
    EXPECT_EQ(convert(dir / "STEP.SYM"), TX_NOT_CONVERTED);
    EXPECT_EQ(read_file(dir / "target"), other);
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old);
    fs::remove(dir / "STEP.szz");
    // Creating a file through a dangling link would make the link's target. The check below looks
    // for that target by its own name.
    fs::create_symlink(dir / "made-by-link", dir / "STEP.szz");
    EXPECT_EQ(convert(dir / "STEP.SYM"), TX_NOT_CONVERTED);
    EXPECT_FALSE(fs::exists(dir / "made-by-link"));
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old);
}

TEST_F(ConvertFile, RefusedFilesStayAsTheyWere) {
    bytes truncated = old_layout::stairs_old();
    // The cut takes bytes from the end only, so the file still starts as a symbol file and fails
    // later, with TX_NOT_CONVERTED and not TX_NOT_SYMBOL_FILE.
    truncated.resize(truncated.size() - 7);
    bytes garbage(300);
    // The bytes wrap modulo 256 and begin 11, 48, 85, so the first one is not the 'V' a symbol
    // file starts with.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    const struct {
        const char* name;
        bytes content;
        translator_result result;
    } cases[] = {
        {"CUT.SYM", truncated, TX_NOT_CONVERTED},
        {"NOISE.SYM", garbage, TX_NOT_SYMBOL_FILE},
        {"DONE.SYM", old_layout::stairs_current(1024, 1), TX_ALREADY_CONVERTED},
        {"EMPTY.SYM", {}, TX_NOT_SYMBOL_FILE},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, c.content);
        // Writing the same bytes back would pass the content check, so the modification time is
        // compared as well.
        const auto before = fs::last_write_time(dir / c.name);
        EXPECT_EQ(convert(dir / c.name), c.result) << c.name;
        EXPECT_EQ(read_file(dir / c.name), c.content) << c.name;
        EXPECT_EQ(fs::last_write_time(dir / c.name), before) << c.name;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"CUT.SYM", "DONE.SYM", "EMPTY.SYM", "NOISE.SYM"}));
}

TEST_F(ConvertFile, WhatIsNoFileIsNotFoundOrNotOpened) {
    fs::create_directory(dir / "FOLDER.SYM");
    // A folder is reported like a missing file, and so is an empty path.
    EXPECT_EQ(convert(dir / "FOLDER.SYM"), TX_NOT_FOUND);
    EXPECT_EQ(convert(dir / "MISSING.SYM"), TX_NOT_FOUND);
    EXPECT_EQ(translator_convert_file("", translator_units{}, nullptr), TX_NOT_FOUND);
    // Opening a pipe for reading normally waits until some process opens it for writing. Nobody
    // does here, so a conversion that opened it in the plain way would hang this test.
    ASSERT_EQ(::mkfifo((dir / "PIPE.SYM").c_str(), 0600), 0);
    EXPECT_EQ(convert(dir / "PIPE.SYM"), TX_CANNOT_OPEN);
    // Permission bits do not stop the superuser from reading, so a file of mode 0 would still open
    // and the expected result would not hold.
    if (::geteuid() != 0) {
        write_file(dir / "LOCKED.SYM", old_layout::step_old());
        ::chmod((dir / "LOCKED.SYM").c_str(), 0);
        EXPECT_EQ(convert(dir / "LOCKED.SYM"), TX_CANNOT_OPEN);
    }
}

TEST_F(ConvertFile, FolderThatCannotBeWrittenKeepsTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
    const bytes old = old_layout::step_old();
    write_file(dir / "STEP.SYM", old);
    // With read and search permission the file can still be found and read, but no new entry can
    // be made. The failure therefore falls on creating the temporary file, as the detail text must
    // say.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    std::string detail;
    EXPECT_EQ(convert(dir / "STEP.SYM", &detail), TX_NOT_CONVERTED);
    EXPECT_NE(detail.find("cannot create the temporary file"), std::string::npos) << detail;
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(read_file(dir / "STEP.SYM"), old);
    EXPECT_EQ(names(), std::vector<std::string>{"STEP.SYM"});
}

TEST(Texts, MessagesNameTheFile) {
    const std::pair<translator_result, const char*> cases[] = {
        {TX_CONVERTED, "file /s/A.SYM has been converted, please select another"},
        {TX_NOT_FOUND, "file /s/A.SYM not found, please reselect"},
        {TX_CANNOT_OPEN, "file /s/A.SYM cannot be opened, please reselect"},
        {TX_NO_MEMORY, "Memory can not be allocated for file /s/A.SYM, please reselect"},
        {TX_CANNOT_READ, "file /s/A.SYM cannot be read, please reselect"},
        {TX_NOT_SYMBOL_FILE, "file /s/A.SYM is not a symbol file, please reselect"},
        {TX_BAD_VERSION, "file /s/A.SYM is not a valid symbol file version, please reselect"},
        {TX_ALREADY_CONVERTED, "file /s/A.SYM has already been converted, please reselect"},
        {TX_NOT_PROPER, "file /s/A.SYM is not a proper symbol file, please reselect"},
        {TX_NOT_CONVERTED, "file /s/A.SYM was NOT converted, please try another"},
    };
    for (const auto& [result, text] : cases) EXPECT_EQ(translator_message(result, "/s/A.SYM"), text);
    // A path is put in as it is, never read as a format.
    EXPECT_EQ(translator_message(TX_NOT_FOUND, "/s/%s%n.sym"), "file /s/%s%n.sym not found, please reselect");
}

TEST(Texts, UnitsTypedByTheUser) {
    // Covers both ends of the range, 1 and 100000, and shows that blanks around the number and a
    // plus sign are accepted.
    const std::pair<const char*, int32_t> good[] = {{"1", 1}, {"100000", 100000}, {" 1024 ", 1024}, {"+5", 5}};
    for (const auto& [text, value] : good) {
        int32_t v = 0;
        EXPECT_TRUE(translator_smallest_unit_from_text(text, &v)) << text;
        EXPECT_EQ(v, value);
    }
    // The values just outside the range, 0 and 100001, stand beside text that is only partly a
    // number: "12abc" must not pass as 12. The run of twenty nines exceeds a 64-bit integer and
    // must be refused, not wrapped or clamped.
    for (const char* text : {"0", "100001", "-1", "", "abc", "12abc", "1e3", "99999999999999999999", "- 5"}) {
        // The starting value 7 shows that a refusal leaves the caller's variable untouched.
        int32_t v = 7;
        EXPECT_FALSE(translator_smallest_unit_from_text(text, &v)) << text;
        EXPECT_EQ(v, 7);
    }
    // The position in this array is the number of the unit, so it must follow the core's order and
    // hold kTxDesignUnits entries, or the loop would read past its end.
    const char* names[] = {"ft-in", "inch", "foot", "meter", "centimeter", "millimeter", "unit"};
    for (int i = 0; i < kTxDesignUnits; ++i) {
        EXPECT_STREQ(translator_design_unit_name(i), names[i]);
        EXPECT_EQ(translator_design_unit_from_text(names[i]), i);
        EXPECT_EQ(translator_design_unit_from_text(std::to_string(i).c_str()), i);
    }
    // Names match without regard to case. Valid numbers run from 0 to 6, so 7 is the first one
    // refused: -1 when looked up from text, a null pointer when asked for its name.
    EXPECT_EQ(translator_design_unit_from_text("MilliMeter"), 5);
    EXPECT_EQ(translator_design_unit_from_text("7"), -1);
    EXPECT_EQ(translator_design_unit_from_text("yard"), -1);
    EXPECT_EQ(translator_design_unit_name(7), nullptr);
}

}  // namespace
