// The translation options file: defaults, ranges, and what the save buttons keep.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "exchange/trans_options.h"
#include "core/drawing_records.h"
#include "kro_constants.h"

namespace {

// Creates or overwrites the named file in the test temp folder and returns its path. The unnamed
// stream is destroyed at the end of its statement, so the text is flushed and closed before a
// reader opens the file.
std::string options_file(const char* name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// Flags are KRO_TRUE and KRO_FALSE, as the translators and recorded macros read them.
TEST(TranslationOptions, EmptyFileGivesTheDefaults) {
    const std::string f = options_file("empty.trn", "");
    // The record starts zeroed, so a non-zero result such as pline_arc 2 or mode 1 has to come
    // from the reader.
    trans_load_options l{};
    trn_read_load(f.c_str(), kTrnDxfLoad, &l);
    EXPECT_EQ(l.safe, KRO_TRUE);
    EXPECT_EQ(l.drawit, KRO_FALSE);
    EXPECT_EQ(l.layer, 0);
    EXPECT_EQ(l.pline_width, 1);
    EXPECT_EQ(l.pline_arc, 2);
    EXPECT_EQ(l.pline_curves, KRO_TRUE);
    EXPECT_EQ(l.solids_2d, 1);
    EXPECT_EQ(l.recreate_syms, KRO_TRUE);
    EXPECT_EQ(l.symbol_lib, 0);
    EXPECT_EQ(l.mode, 1);
    EXPECT_STREQ(l.new_sym2D, ".sym");
    trans_save_options s{};
    trn_read_save(f.c_str(), kTrnDxfSave, &s);
    EXPECT_EQ(s.no_3d, KRO_TRUE);
    EXPECT_EQ(s.no_2d, KRO_FALSE);
    EXPECT_EQ(s.visible_only, KRO_FALSE);
    EXPECT_EQ(s.color_convert, KRO_TRUE);
    EXPECT_EQ(s.layer_tag, KRO_TRUE);
    EXPECT_EQ(s.references, KRO_TRUE);
    EXPECT_EQ(s.nVersion, 14);
    EXPECT_EQ(s.sym_ext, KRO_TRUE);
    EXPECT_EQ(s.nPrecision, 6);
    EXPECT_EQ(s.nType, 0);
}

TEST(TranslationOptions, OutOfRangeValuesFallBack) {
    // Each value here is replaced by the default an empty file gives, not carried through:
    // LayerType 5 reads as 0, RelVersion 9 as 14 and DecimalPlace 17 as 6.
    const std::string f = options_file("range.trn", "[DXF Load Option]\nLayerType=5\nSymbolPath=17\n"
                                                    "[DXF Save Option]\nRelVersion=9\nDecimalPlace=17\n");
    trans_load_options l{};
    trn_read_load(f.c_str(), kTrnDxfLoad, &l);
    EXPECT_EQ(l.layer, 0);
    EXPECT_EQ(l.symbol_lib, 0);
    trans_save_options s{};
    trn_read_save(f.c_str(), kTrnDxfSave, &s);
    EXPECT_EQ(s.nVersion, 14);
    EXPECT_EQ(s.nPrecision, 6);
}

// Every choice the export setup offers survives writing and reading: release 15, the
// binary type and the decimal places of a DXF export.
TEST(TranslationOptions, SavedChoicesReadBack) {
    const std::string f = options_file("saved.trn", "");
    trans_save_options s{};
    // Reading the empty file first fills the fields this test leaves alone with defaults before
    // the whole record is written.
    trn_read_save(f.c_str(), kTrnDxfSave, &s);
    // These choices differ from the defaults (15 against 14, 1 against 0, 3 against 6), so a value
    // lost on the way would show up as its default.
    s.nVersion = 15;
    s.nType = 1;
    s.nPrecision = 3;
    s.no_2d = KRO_TRUE;
    s.no_3d = KRO_FALSE;
    trn_write_save(f.c_str(), kTrnDxfSave, s);
    trans_save_options back{};
    trn_read_save(f.c_str(), kTrnDxfSave, &back);
    EXPECT_EQ(back.nVersion, 15);
    EXPECT_EQ(back.nType, 1);
    EXPECT_EQ(back.nPrecision, 3);
    EXPECT_EQ(back.no_2d, KRO_TRUE);
    trans_load_options l{};
    // The load options go into the file that already holds the saved save options. Again 3, 4 and
    // 2 differ from the defaults 0, 0 and 1.
    trn_read_load(f.c_str(), kTrnDxfLoad, &l);
    l.layer = 3;
    l.symbol_lib = 4;
    l.mode = 2;
    trn_write_load(f.c_str(), kTrnDxfLoad, l);
    trans_load_options lb{};
    trn_read_load(f.c_str(), kTrnDxfLoad, &lb);
    EXPECT_EQ(lb.layer, 3);
    EXPECT_EQ(lb.symbol_lib, 4);
    EXPECT_EQ(lb.mode, 2);
}


// The options a user saved (in the user's folder) are read before the program's own file,
// which stays as it was shipped.
TEST(TranslationOptions, TheUsersFileComesBeforeTheProgramsFile) {
    const std::string program = ::testing::TempDir() + "trn_program";
    const std::string home = ::testing::TempDir() + "trn_home";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(home);
    // A user's file left by an earlier run would be found first and break the first path check.
    std::filesystem::remove(home + "/cad.trn");
    std::ofstream(program + "/cad.trn") << "[DXF Save Option]\nDecimalPlace=2\n";
    const char* kept_home = std::getenv("KORVELIN_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards kept_home is
    // only tested for null.
    const std::string old_home = kept_home ? kept_home : "";
    const std::string old_program = app->program_folder;
    setenv("KORVELIN_HOME", home.c_str(), 1);
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", program.c_str());

    char path[kPathSize];
    trn_path(path, sizeof path);
    EXPECT_EQ(std::string(path), program + "/cad.trn");
    trans_save_options s{};
    trn_read_save(path, kTrnDxfSave, &s);
    // The program's file holds 2, so reading 4 back later proves the user's file was used.
    s.nPrecision = 4;
    // Saving takes its path from trn_user_path, while reading asks trn_path, which switches to the
    // user's folder once the file exists there.
    trn_user_path(path, sizeof path);
    trn_write_save(path, kTrnDxfSave, s);
    trn_path(path, sizeof path);
    EXPECT_EQ(std::string(path), home + "/cad.trn");
    trans_save_options back{};
    trn_read_save(path, kTrnDxfSave, &back);
    EXPECT_EQ(back.nPrecision, 4);
    std::ifstream shipped(program + "/cad.trn");
    std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[DXF Save Option]\nDecimalPlace=2\n");

    // A variable that was unset is removed again, not left as an empty string. The checks above
    // are EXPECTs, which don't return early, so a failed one still reaches this restoring code.
    if (kept_home) setenv("KORVELIN_HOME", old_home.c_str(), 1);
    else unsetenv("KORVELIN_HOME");
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", old_program.c_str());
}

}  // namespace
