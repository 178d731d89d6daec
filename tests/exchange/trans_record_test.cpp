// The macro lines a successful DWG translation records: one line for each option field of
// the process-wide DWG record, then the call, exactly as a macro replays them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "core/recording.h"
#include "exchange/binder.h"
#include "files/trans_batch.h"
#include "files/trans_file.h"
#include "exchange/trans_options.h"
#include "shell/defdwg.h"
#include "core/file_layer.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "macro/recording.h"
#include "zrd/drawing_files.h"
#include "files/file_commands.h"
#include "store/ref_records.h"
#include "win32.h"

namespace {

// A recorded macro's text, its lines ended by a plain line feed (the file has CR LF).
std::string lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    std::erase(text, '\r');
    return text;
}

// Recording into a new macro file at `path`; false when it cannot be opened.
bool start_recording(const std::string& path) {
    std::fclose(std::fopen(path.c_str(), "w"));
    char name[1024];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    macro_rec.rec_file = kropen(name, kOpenReadWrite, kShareDenyNone, 0);
    macro_rec.recording = macro_rec.recording_on = macro_rec.rec_file != kNoFile ? 1 : 0;
    macro_rec.relative = macro_rec.verbose = 0;
    return macro_rec.rec_file != kNoFile;
}

class TransRecord : public ::testing::Test {
protected:
    void SetUp() override {
        kept_load_ = trans_dwg_load_options;
        kept_save_ = trans_dwg_save_options;
        path_ = ::testing::TempDir() + "trans_record.zml";
        ASSERT_TRUE(start_recording(path_));
    }
    void TearDown() override {
        if (macro_rec.rec_file != kNoFile) file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        macro_rec.recording = macro_rec.recording_on = 0;
        trans_dwg_load_options = kept_load_;
        trans_dwg_save_options = kept_save_;
        std::remove(path_.c_str());
    }
    // What was recorded, the file closed.
    std::string recorded() {
        file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        return lines_of(path_);
    }
    std::string path_;
    trans_load_options kept_load_{};
    trans_save_options kept_save_{};
};

constexpr int16_t kTrue = KRO_TRUE, kFalse = KRO_FALSE;


}  // namespace

TEST_F(TransRecord, ImportRecordsEveryFieldThenTheCall) {
    trans_load_options& o = trans_dwg_load_options;
    o.safe = kTrue;
    o.define_fontnames = kFalse;
    o.pline_width = 1;
    o.pline_arc = 2;
    o.pline_curves = kTrue;
    o.drawit = kFalse;
    o.layer = 3;
    o.recreate_syms = kTrue;
    std::memcpy(o.new_sym2D, ".sym", 5);
    std::memcpy(o.new_sym3D, ".s3d", 5);
    std::memcpy(o.cur_sym2D, ".SYMX", 5);  // all five characters, no end mark
    std::memcpy(o.cur_sym3D, ".s3d", 5);
    o.symbol_lib = 4;
    o.debug = kFalse;
    o.log = kTrue;
    o.mode = 2;
    o.rec_smu = 1000;
    o.max_smu = 64000;
    o.nPaperSpace = 1;
    trans_record_dwg_load("plans/Site \"A\".dwg");
    EXPECT_EQ(recorded(),
              "   dwg_load.safe = KRO_TRUE\n"
              "   dwg_load.define_fontnames = KRO_FALSE\n"
              "   dwg_load.pline_width = ZRD_PLINE_WIDTH_VECTOR\n"
              "   dwg_load.pline_arc = ZRD_PLINE_ARC_SEPAR\n"
              "   dwg_load.pline_curves = KRO_TRUE\n"
              "   dwg_load.drawit = KRO_FALSE\n"
              "   dwg_load.layer = ZRD_LAYER_NOT_FROZENHIDDEN\n"
              "   dwg_load.recreate_syms = KRO_TRUE\n"
              "   dwg_load.new_sym2D = \".sym\" + chr$(0)\n"
              "   dwg_load.new_sym3D = \".s3d\" + chr$(0)\n"
              "   dwg_load.cur_sym2D = \".SYMX\" + chr$(0)\n"
              "   dwg_load.cur_sym3D = \".s3d\" + chr$(0)\n"
              "   dwg_load.symbol_lib = 4\n"
              "   dwg_load.debug = KRO_FALSE\n"
              "   dwg_load.log = KRO_TRUE\n"
              "   dwg_load.mode = ZRD_FORCE3D_MODE\n"
              "   dwg_load.rec_smu = 1000\n"
              "   dwg_load.max_smu = 64000\n"
              "   dwg_load.nPaperSpace = ZRD_ONLY_PSPACE\n"
              "   i_ret = KroLoadFile(\"plans/Site \" + chr$(34) + \"A\" + chr$(34) + \".dwg\", KRO_FILE_DWG, dwg_load)\n");
}

// Values outside the named ones are written as their numbers, which a macro reads the
// same; the other named values pick their own names.
TEST_F(TransRecord, ValuesWithoutANameAreWrittenAsNumbers) {
    trans_load_options& o = trans_dwg_load_options;
    o.pline_width = 0;
    o.pline_arc = 5;
    o.layer = -1;
    o.mode = 1;
    o.nPaperSpace = 0;
    trans_record_dwg_load("a.dwg");
    const std::string text = recorded();
    EXPECT_NE(text.find("   dwg_load.pline_width = ZRD_PLINE_WIDTH_NONE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   dwg_load.pline_arc = 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   dwg_load.layer = -1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   dwg_load.mode = ZRD_FORCE2D_MODE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   dwg_load.nPaperSpace = ZRD_IGNORE_PSPACE\n"), std::string::npos) << text;
}

TEST_F(TransRecord, ExportRecordsEveryFieldThenTheCall) {
    trans_save_options& o = trans_dwg_save_options;
    o.visible_only = kFalse;
    o.no_2d = kFalse;
    o.no_3d = kTrue;
    o.color_convert = kTrue;
    o.linestyle_convert = kFalse;
    o.reload_syms = kFalse;
    o.sym_ext = kTrue;
    std::snprintf(o.szSysPath, sizeof o.szSysPath, "/opt/korvelin/");
    o.debug = kFalse;
    o.log = kTrue;
    o.nVersion = 13;
    o.nPaperSpace = kFalse;
    trans_record_dwg_save("out/Plan.dwg");
    EXPECT_EQ(recorded(),
              "   dwg_save.visible_only = KRO_FALSE\n"
              "   dwg_save.no_2d = KRO_FALSE\n"
              "   dwg_save.no_3d = KRO_TRUE\n"
              "   dwg_save.color_convert = KRO_TRUE\n"
              "   dwg_save.linestyle_convert = KRO_FALSE\n"
              "   dwg_save.reload_syms = KRO_FALSE\n"
              "   dwg_save.sym_ext = KRO_TRUE\n"
              "   dwg_save.szSysPath = \"/opt/korvelin/\" + chr$(0)\n"
              "   dwg_save.debug = KRO_FALSE\n"
              "   dwg_save.log = KRO_TRUE\n"
              "   dwg_save.nVersion = 13\n"
              "   dwg_save.nPaperSpace = KRO_FALSE\n"
              "   i_ret = KroSaveFile(\"out/Plan.dwg\", KRO_FILE_DWG, dwg_save)\n");
}

TEST_F(TransRecord, NothingIsWrittenWhileRecordingIsOff) {
    macro_rec.recording = 0;
    trans_record_dwg_load("a.dwg");
    trans_record_dwg_save("a.dwg");
    EXPECT_EQ(recorded(), "");
}

// ---- The DWG export front end over a stand-in library --------------------------------------

namespace {

std::string standin_library() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/')) + "/exchange_fixture/libzrdxdwg.so";
}

// A drawing to export, the stand-in library in a program folder of its own, the options
// file there and the error log read back.
class DwgExport : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        dir_ = ::testing::TempDir() + "dwg_export/";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::copy_file(standin_library(), dir_ + "libzrdxdwg.so");
        const char* old = std::getenv("KR_PROGRAM_DIR");
        old_program_ = old ? old : "";
        setenv("KR_PROGRAM_DIR", dir_.c_str(), 1);
        std::snprintf(app->program_folder, sizeof app->program_folder, "%s", dir_.c_str());
        std::ofstream(dir_ + "cad.trn") << "[DWG Save Option]\nRelVersion=13\nXrefObject=0\n";
        app->error_log = std::fopen((dir_ + "log.txt").c_str(), "w");
        app->disp_trans_dialog = 0;
        add_line(1, 0, 0, 1000, 1000);
    }
    void TearDown() override {
        optlib_free_all();
        unsetenv("KR_STANDIN_DWG_RESULT");
        unsetenv("KR_STANDIN_DWG_ONLY");
        setenv("KR_PROGRAM_DIR", old_program_.c_str(), 1);
        if (app->error_log) std::fclose(static_cast<FILE*>(app->error_log));
        app->error_log = nullptr;
        if (macro_rec.rec_file != kNoFile) file_close(macro_rec.rec_file);
        macro_rec.rec_file = kNoFile;
        macro_rec.recording = macro_rec.recording_on = 0;
        DrawingTest::TearDown();
    }
    // The log's lines about saving.
    std::vector<std::string> saves() {
        std::fflush(static_cast<FILE*>(app->error_log));
        std::ifstream in(dir_ + "log.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.find("save to") != std::string::npos) lines.push_back(line);
        return lines;
    }
    // A drawing of one line saved as `name` in the test's folder.
    void save_drawing(const std::string& name) {
        std::snprintf(app->temp_folder, sizeof app->temp_folder, "%s", dir_.c_str());
        ASSERT_EQ(kr_tempload(""), KRO_OK);
        add_line(1, 0, 0, 1000, 0);
        const KRO_FILE_ZRD_SAVE_CONFIG replace{KRO_TRUE, KRO_FALSE};
        ASSERT_EQ(drawing_save_file((dir_ + name).c_str(), 0, &replace), 0);
        kr_tempdelete();
    }
    // The options ask for references; the drawing (plan.zrd) has two attached, site.zrd
    // active and yard.zrd as `yard_active` says; an "out" folder takes the exports.
    void attach_site_and_yard(int16_t yard_active) {
        std::ofstream(dir_ + "cad.trn") << "[DWG Save Option]\nXrefObject=1\n";
        save_drawing("site.zrd");
        save_drawing("yard.zrd");
        std::snprintf(cur_krd->file_name, sizeof cur_krd->file_name, "%splan.zrd", dir_.c_str());
        ASSERT_EQ(ref_table_init(2), 0);
        std::snprintf(cur_krd->ref_table[0].file_name, kRefNameSize, "site.zrd");
        std::snprintf(cur_krd->ref_table[1].file_name, kRefNameSize, "yard.zrd");
        cur_krd->ref_table[0].active = 1;
        cur_krd->ref_table[1].active = yard_active;
        cur_settings->ref_count = 2;
        std::filesystem::create_directories(dir_ + "out");
    }
    std::string dir_, old_program_;
};

}  // namespace

// Only a written file is logged as saved: no memory, an aborted or failed translation, an
// unreachable file and a result the front end does not know are failures, each with its
// message; a warning is a success that says so.
TEST_F(DwgExport, OnlyAWrittenFileIsLoggedAsSaved) {
    struct result_case {
        int32_t result;
        int32_t answer;
        const char* box;  // the start of the message shown, "" for none
    };
    const result_case cases[] = {{0, 0, ""},
                                 {KRO_WARNING, 0, "Warning, Translation problem(s) occurred."},
                                 {1000, -99, "Allocation error occurred."},
                                 {KRO_ABORT, -99, "Unable to save drawing file"},
                                 {KRO_ERROR, -99, "Unable to save drawing file"},
                                 {2025, -99, "Unable to access drawing file."},
                                 {7, -99, "Unable to save drawing file: 7"}};
    const int16_t type = cur_krd->file_type;
    for (const result_case& c : cases) {
        SCOPED_TRACE(c.result);
        setenv("KR_STANDIN_DWG_RESULT", std::to_string(c.result).c_str(), 1);
        shown_boxes().clear();
        const std::string target = dir_ + "plan.dwg";
        const size_t before = saves().size();
        EXPECT_EQ(trans_dwg_file(target.c_str(), 1, nullptr), c.answer);
        const std::vector<std::string> lines = saves();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.answer == 0 ? "Successful save to " + target : "** Failed save to " + target + " **");
        if (c.box[0] == '\0') {
            EXPECT_TRUE(shown_boxes().empty());
        } else {
            ASSERT_EQ(shown_boxes().size(), 1u);
            EXPECT_EQ(shown_boxes()[0].rfind(c.box, 0), 0u) << shown_boxes()[0];
        }
        // The drawing stays its own whatever happened.
        EXPECT_EQ(cur_krd->file_type, type);
    }
}

// While recording, a successful DWG export records the options and the call; a failed one
// records nothing. A caller's record is handed over without the options file.
TEST_F(DwgExport, ASuccessfulExportRecordsItsLines) {
    const std::string zml = dir_ + "rec.zml";
    ASSERT_TRUE(start_recording(zml));
    setenv("KR_STANDIN_DWG_RESULT", "-960", 1);
    EXPECT_EQ(trans_dwg_file("failed.dwg", 1, nullptr), -99);
    setenv("KR_STANDIN_DWG_RESULT", "0", 1);
    EXPECT_EQ(trans_dwg_file((dir_ + "plan.dwg").c_str(), 1, nullptr), 0);
    EXPECT_EQ(macro_rec.recording, 1);  // resumed after the translation
    KRO_FILE_DWG_SAVE_CONFIG given{};
    given.no_3d = KRO_TRUE;
    given.nVersion = 15;
    EXPECT_EQ(trans_dwg_file((dir_ + "given.dwg").c_str(), 1, &given), 0);
    // The record reached the DWG library, which keeps what it was handed.
    HMODULE library = LoadLibrary(optlib_file_name(OPTLIB_ZRDXDWG));
    ASSERT_TRUE(library);
    const auto handed = reinterpret_cast<const void* (*)(int)>(GetProcAddress(library, "standin_options"));
    ASSERT_NE(handed, nullptr);
    trans_save_options given_record{};
    std::memcpy(&given_record, handed(1), sizeof given_record);
    FreeLibrary(library);
    EXPECT_EQ(given_record.nVersion, 15);
    EXPECT_EQ(given_record.no_3d, KRO_TRUE);
    file_close(macro_rec.rec_file);
    macro_rec.rec_file = kNoFile;
    const std::string text = lines_of(zml);
    EXPECT_EQ(text.find("failed.dwg"), std::string::npos) << text;
    EXPECT_NE(text.find("   dwg_save.nVersion = 13\n   dwg_save.nPaperSpace = KRO_FALSE\n"
                        "   i_ret = KroSaveFile(\"" + dir_ + "plan.dwg\", KRO_FILE_DWG, dwg_save)\n"),
              std::string::npos)
        << text;
    // The values recorded are those of the process-wide record, also for a caller's record.
    EXPECT_NE(text.find("   i_ret = KroSaveFile(\"" + dir_ + "given.dwg\", KRO_FILE_DWG, dwg_save)\n"), std::string::npos)
        << text;
}

// An attached reference whose export fails without being refused is logged as failed and
// ends the reference export; the drawing's own export stays a success.
TEST_F(DwgExport, AReferenceThatFailsIsNotLoggedAsSaved) {
    attach_site_and_yard(1);
    cur_settings->ref_mode = 1;
    setenv("KR_STANDIN_DWG_RESULT", std::to_string(KRO_ABORT).c_str(), 1);
    setenv("KR_STANDIN_DWG_ONLY", "site", 1);
    EXPECT_EQ(trans_dwg_file((dir_ + "out/plan.dwg").c_str(), 1, nullptr), 0);
    EXPECT_EQ(saves(), (std::vector<std::string>{"Successful save to " + dir_ + "out/plan.dwg",
                                                 "** Failed save to " + dir_ + "out/site.dwg **"}));
    ref_table_init(-1);
}

// A DWG export takes along the active references, and only while references are shown;
// the written file joins the recently used drawings.
TEST_F(DwgExport, ReferencesGoAlongOnlyWhenShownAndActive) {
    attach_site_and_yard(0);
    app->max_def_dwg = 4;  // the list without its menu (a test has no frame)
    defdwg_alloc();
    cur_settings->ref_mode = 0;
    EXPECT_EQ(trans_dwg_file((dir_ + "out/plan.dwg").c_str(), 1, nullptr), 0);
    EXPECT_EQ(saves(), std::vector<std::string>{"Successful save to " + dir_ + "out/plan.dwg"});
    cur_settings->ref_mode = 1;
    EXPECT_EQ(trans_dwg_file((dir_ + "out/plan2.dwg").c_str(), 1, nullptr), 0);
    const std::vector<std::string> all = saves();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()),
              (std::vector<std::string>{"Successful save to " + dir_ + "out/plan2.dwg",
                                        "Successful save to " + dir_ + "out/site.dwg"}));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "out/yard.dwg"));
    EXPECT_EQ(std::string(defdwg_entry(0)), dir_ + "out/plan2.dwg");
    ref_table_init(-1);
}

// A batch logs only a written file as saved: a refusal is logged and the next file follows;
// no memory or an aborted translation is logged and stops the batch.
TEST_F(DwgExport, ABatchLogsOnlyWrittenFilesAndStopsAtAFailure) {
    save_drawing("a.zrd");
    save_drawing("b.zrd");
    struct batch_case {
        int32_t result;
        int32_t answer;
        std::vector<std::string> lines;
    };
    const std::string out = dir_ + "out/";
    const batch_case cases[] = {
        {KRO_WARNING, 0, {"Successful save to " + out + "a.dwg", "Successful save to " + out + "b.dwg"}},
        {KRO_ERROR, 0, {"** Failed save to " + out + "a.dwg **", "** Failed save to " + out + "b.dwg **"}},
        {1000, -99, {"** Failed save to " + out + "a.dwg **"}},
        {KRO_ABORT, -99, {"** Failed save to " + out + "a.dwg **"}}};
    std::filesystem::create_directories(out);
    for (const batch_case& c : cases) {
        SCOPED_TRACE(c.result);
        setenv("KR_STANDIN_DWG_RESULT", std::to_string(c.result).c_str(), 1);
        const size_t before = saves().size();
        EXPECT_EQ(batch_translate(dir_, out, {"a.zrd", "b.zrd"}, true, true), c.answer);
        const std::vector<std::string> all = saves();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.lines);
    }
}

namespace {

class DxfImportOptions : public DrawingTest {};

}  // namespace

// With the setup dialog off, the options read from the options file still reach the
// translator, and the file is read into a new drawing of its own.
TEST_F(DxfImportOptions, TheOptionsFileReachesTheTranslatorWithoutTheDialog) {
    const std::string dir = ::testing::TempDir() + "dxf_import/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::snprintf(app->program_folder, sizeof app->program_folder, "%s", dir.c_str());
    std::ofstream(dir + "cad.trn") << "[DXF Load Option]\nLayerType=1\nPolylineArc=0\n";
    std::ofstream(dir + "plan.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
    app->disp_trans_dialog = 0;
    trans_translator_load = trans_load_options{};
    EXPECT_EQ(trans_dxf_file(0, (dir + "plan.dxf").c_str()), 0);
    EXPECT_EQ(trans_translator_load.layer, 1);
    EXPECT_EQ(trans_translator_load.pline_arc, 0);
    EXPECT_NE(std::string(cur_krd->file_name).find("dxf_import/plan"), std::string::npos) << cur_krd->file_name;
    EXPECT_EQ(cur_krd->file_type, 3);
    EXPECT_TRUE(shown_boxes().empty());
}
