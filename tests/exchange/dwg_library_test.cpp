// A DWG translation calls the DWG libraries for every entry: the analyses, the options,
// the translation and the cancel of a prepared import, from the front ends, the setup
// dialogs and the batch. Stand-in libraries (tests/exchange_helper) note each call and
// keep the options they were handed; their results are chosen per case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "exchange/binder.h"
#include "files/trans_batch.h"
#include "files/trans_file.h"
#include "exchange/trans_options.h"
#include "exchange/trans_setup.h"
#include "kr/driver.h"
#include "kr/run.h"
#include "kr/script.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

struct RunEnded {
    int status;
};
void throw_run_end(int status) { throw RunEnded{status}; }

std::string fixture_file(const char* lib) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/')) + "/exchange_fixture/lib" + lib + ".so";
}

// An entry of a stand-in as the program would bind it; null when the library is absent.
template <typename F>
F standin_entry(optlib_id lib, const char* name, HMODULE* module) {
    *module = LoadLibrary(optlib_file_name(lib));
    return *module ? reinterpret_cast<F>(GetProcAddress(*module, name)) : nullptr;
}

// The calls a stand-in noted since its last reset.
std::string calls(optlib_id lib) {
    HMODULE m{};
    const auto f = standin_entry<const char* (*)()>(lib, "standin_calls", &m);
    const std::string text = f ? f() : "";
    if (m) FreeLibrary(m);
    return text;
}

void reset(optlib_id lib) {
    HMODULE m{};
    if (const auto f = standin_entry<void (*)()>(lib, "standin_reset", &m)) f();
    if (m) FreeLibrary(m);
}

template <class Record>
Record options(optlib_id lib) {
    HMODULE m{};
    Record r{};
    const auto f = standin_entry<const void* (*)(int)>(lib, "standin_options", &m);
    if (f) std::memcpy(&r, f(lib == OPTLIB_ZRDXDWG ? 1 : 0), sizeof r);
    if (m) FreeLibrary(m);
    return r;
}

// A drawing of one line; a program folder of its own holding the stand-ins (unless a case
// takes them away) and an options file; the error log read back.
class DwgLibrary : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        dir_ = ::testing::TempDir() + "dwg_library/";
        fs::remove_all(dir_);
        fs::create_directories(dir_ + "out");
        for (const char* lib : {"dwgxzrd", "zrdxdwg"})
            fs::copy_file(fixture_file(lib), dir_ + "lib" + lib + ".so");
        const char* old = std::getenv("KR_PROGRAM_DIR");
        old_program_ = old ? old : "";
        setenv("KR_PROGRAM_DIR", dir_.c_str(), 1);
        std::snprintf(app->program_folder, sizeof app->program_folder, "%s", dir_.c_str());
        std::ofstream(dir_ + "cad.trn") << "[DWG Save Option]\nRelVersion=13\nHiddenObject=0\nXrefObject=0\n"
                                           "[DWG Load Option]\nLayerType=2\nPaperSpaceOnly=1\nSymbolPath=4\n";
        std::ofstream(dir_ + "plan.dwg") << "AC1015 stand-in\n";
        app->error_log = std::fopen((dir_ + "log.txt").c_str(), "w");
        app->disp_trans_dialog = 0;
        kr::run_set_end_handler(throw_run_end);
        kr::message_box_log_clear();
        add_line(1, 0, 0, 1000, 1000);
        // What our own DXF translator was last handed: a DWG run must leave it alone.
        trans_translator_save = trans_save_options{};
        trans_translator_save.nVersion = 99;
        trans_translator_load = trans_load_options{};
        trans_translator_load.layer = 99;
        reset(OPTLIB_DWGXZRD);
        reset(OPTLIB_ZRDXDWG);
    }
    void TearDown() override {
        optlib_free_all();
        for (const char* v : {"KR_STANDIN_DWG_RESULT", "KR_STANDIN_DWG_ANALYZE_SAVE", "KR_STANDIN_DWG_AUX",
                              "KR_STANDIN_DWG_ANALYZE", "KR_STANDIN_DWG_LOAD"})
            unsetenv(v);
        setenv("KR_PROGRAM_DIR", old_program_.c_str(), 1);
        if (app->error_log) std::fclose(static_cast<FILE*>(app->error_log));
        app->error_log = nullptr;
        kr::run_set_end_handler(nullptr);
        DrawingTest::TearDown();
    }
    void answer(int button) {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = button;
        kr::script_queue_answer(a);
    }
    std::vector<std::string> log_lines() {
        std::fflush(static_cast<FILE*>(app->error_log));
        std::ifstream in(dir_ + "log.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string dir_, old_program_;
};

}  // namespace

// An export asks the export library to analyse the drawing, hands it the options read
// from the options file (the setup not shown) and has it write the file; our DXF
// translator is not called.
TEST_F(DwgLibrary, AnExportHandsItsOptionsToTheExportLibrary) {
    EXPECT_EQ(trans_dwg_file((dir_ + "out/plan.dwg").c_str(), 1, nullptr), 0);
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "AnalyzeSave SetSaveOptions SaveDWG");
    EXPECT_EQ(calls(OPTLIB_DWGXZRD), "");
    const auto given = options<trans_save_options>(OPTLIB_ZRDXDWG);
    EXPECT_EQ(given.nVersion, 13);
    EXPECT_EQ(given.visible_only, KRO_TRUE);
    EXPECT_EQ(given.references, KRO_FALSE);
    EXPECT_EQ(std::string(given.szSysPath), dir_);
    EXPECT_EQ(trans_translator_save.nVersion, 99);
    EXPECT_TRUE(fs::exists(dir_ + "out/plan.dwg"));

    // A caller's record reaches the library whole, the system's fields taken from the
    // process-wide record.
    reset(OPTLIB_ZRDXDWG);
    KRO_FILE_DWG_SAVE_CONFIG record{};
    record.no_2d = KRO_TRUE;
    record.no_3d = KRO_FALSE;
    record.nVersion = 15;
    EXPECT_EQ(trans_dwg_file((dir_ + "out/given.dwg").c_str(), 1, &record), 0);
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "AnalyzeSave SetSaveOptions SaveDWG");
    const auto handed = options<trans_save_options>(OPTLIB_ZRDXDWG);
    EXPECT_EQ(handed.nVersion, 15);
    EXPECT_EQ(handed.no_2d, KRO_TRUE);
    EXPECT_EQ(handed.references, KRO_FALSE);
    EXPECT_EQ(trans_translator_save.nVersion, 99);
}

// The export library's analysis decides: a refusal ends the export at once without a
// message; aux objects it reports bring the question, whose No ends the export before any
// option is handed over.
TEST_F(DwgLibrary, TheExportLibrarysAnalysisIsHonoured) {
    setenv("KR_STANDIN_DWG_ANALYZE_SAVE", std::to_string(KRO_ERROR).c_str(), 1);
    EXPECT_EQ(trans_dwg_file((dir_ + "out/refused.dwg").c_str(), 1, nullptr), -99);
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "AnalyzeSave");
    EXPECT_TRUE(shown_boxes().empty());
    EXPECT_TRUE(kr::message_box_log().empty());
    EXPECT_TRUE(log_lines().empty());

    unsetenv("KR_STANDIN_DWG_ANALYZE_SAVE");
    setenv("KR_STANDIN_DWG_AUX", "1", 1);
    reset(OPTLIB_ZRDXDWG);
    answer(IDNO);
    EXPECT_EQ(trans_dwg_file((dir_ + "out/asked.dwg").c_str(), 1, nullptr), -99);
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "AnalyzeSave");
    ASSERT_EQ(kr::message_box_log().size(), 1u);
    EXPECT_NE(kr::message_box_log()[0].text.find("auxiliary objects"), std::string::npos);
    answer(IDYES);
    EXPECT_EQ(trans_dwg_file((dir_ + "out/asked.dwg").c_str(), 1, nullptr), 0);
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "AnalyzeSave AnalyzeSave SetSaveOptions SaveDWG");
    EXPECT_EQ(kr::message_box_log().size(), 2u);
}

// An import asks the import library to analyse the file, hands it the options with the
// smallest units of the part the options choose (paper space here, which the file has),
// and has it read the file into a new drawing of the DWG type.
TEST_F(DwgLibrary, AnImportHandsItsOptionsToTheImportLibrary) {
    // An untouched drawing takes the imported one (a test has no frame for new windows).
    close_all_drawings();
    ASSERT_NE(open_drawing(0x100), nullptr);
    EXPECT_EQ(trans_dwg_file((dir_ + "plan.dwg").c_str(), 0, nullptr), 0);
    EXPECT_EQ(calls(OPTLIB_DWGXZRD), "AnalyzeDWG SetLoadOptions LoadDWG");
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "");
    const auto given = options<trans_load_options>(OPTLIB_DWGXZRD);
    EXPECT_EQ(given.layer, 2);
    EXPECT_EQ(given.symbol_lib, 3);
    EXPECT_EQ(given.nPaperSpace, 1);
    EXPECT_EQ(given.rec_smu, 32);
    EXPECT_EQ(given.max_smu, 128);
    EXPECT_EQ(std::string(given.szSysPath), dir_);
    EXPECT_EQ(trans_translator_load.layer, 99);
    EXPECT_EQ(cur_krd->file_type, 2);
    EXPECT_NE(std::string(cur_krd->file_name).find("dwg_library/plan"), std::string::npos) << cur_krd->file_name;
    EXPECT_TRUE(shown_boxes().empty());
}

// What the import library answers is what the user is told: each analysis and load
// result its own message; a failed load leaves no drawing behind. A DXF file damaged
// just before does not lend its reason to a DWG failure.
TEST_F(DwgLibrary, TheImportLibrarysResultsAreHonoured) {
    std::ofstream(dir_ + "bad.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n";
    EXPECT_EQ(trans_dxf_file(0, (dir_ + "bad.dxf").c_str()), -99);
    shown_boxes().clear();
    struct result_case {
        const char* variable;
        int32_t result;
        int32_t answer;
        const char* box;  // "" for none
        const char* calls;
    };
    const result_case cases[] = {
        {"KR_STANDIN_DWG_ANALYZE", 2015, -99, "Invalid file version.", "AnalyzeDWG"},
        {"KR_STANDIN_DWG_ANALYZE", 2001, -99, "Unable to access drawing file.", "AnalyzeDWG"},
        {"KR_STANDIN_DWG_ANALYZE", 12, -99, "Translation error occurred: 12", "AnalyzeDWG"},
        {"KR_STANDIN_DWG_LOAD", KRO_WARNING, 0, "Warning, Translation problem(s) occurred.",
         "AnalyzeDWG SetLoadOptions LoadDWG"},
        {"KR_STANDIN_DWG_LOAD", KRO_ERROR, -99, "Translation error occurred", "AnalyzeDWG SetLoadOptions LoadDWG"},
        {"KR_STANDIN_DWG_LOAD", KRO_ABORT, -99, "Translation error occurred", "AnalyzeDWG SetLoadOptions LoadDWG"},
        {"KR_STANDIN_DWG_LOAD", 7, -99, "Translation error occurred: 7", "AnalyzeDWG SetLoadOptions LoadDWG"},
    };
    for (const result_case& c : cases) {
        SCOPED_TRACE(c.result);
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        reset(OPTLIB_DWGXZRD);
        shown_boxes().clear();
        setenv(c.variable, std::to_string(c.result).c_str(), 1);
        EXPECT_EQ(trans_dwg_file((dir_ + "plan.dwg").c_str(), 0, nullptr), c.answer);
        unsetenv(c.variable);
        EXPECT_EQ(calls(OPTLIB_DWGXZRD), c.calls);
        // (A failure closes the drawing made for the file; without a frame, the test's
        // window code then says it cannot make the empty one that replaces it.)
        ASSERT_GE(shown_boxes().size(), 1u);
        EXPECT_EQ(shown_boxes()[0], c.box);
        if (c.answer == 0) {
            EXPECT_EQ(cur_krd->file_type, 2);
        }
    }
}

// The setup dialogs of a DWG run hand their options to the DWG library on OK and tell
// it on Cancel that the prepared import will not take place; those of a DXF run call
// nothing of it.
TEST_F(DwgLibrary, TheSetupDialogsTalkToTheLibraryOfTheirRun) {
    const int32_t analysis[4] = {16, 64, 32, 128};
    trans_load_options load{};
    load.layer = 3;
    trans_setup_prepare_load(kRunDxf, KRO_FALSE, analysis, load);
    dwg_load_setup_Dlg(HWND(), WM_COMMAND, IDCANCEL, 0);
    trans_setup_prepare_load(kRunDwg, KRO_FALSE, analysis, load);
    dwg_load_setup_Dlg(HWND(), WM_COMMAND, IDCANCEL, 0);
    trans_setup_prepare_load(kRunDwgBatch, KRO_FALSE, analysis, load);
    dwg_load_setup_Dlg(HWND(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(calls(OPTLIB_DWGXZRD), "CancelLoad CancelLoad");

    trans_save_options save{};
    save.nVersion = 12;
    trans_setup_prepare_save(kRunDxf, KRO_FALSE, save);
    dwg_save_setup_Dlg(HWND(), WM_COMMAND, IDCANCEL, 0);
    trans_setup_prepare_save(kRunDwg, KRO_FALSE, save);
    dwg_save_setup_Dlg(HWND(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "SetSaveOptions");
    EXPECT_EQ(options<trans_save_options>(OPTLIB_ZRDXDWG).nVersion, 12);
    EXPECT_EQ(trans_translator_save.nVersion, 99);
}

// A batch hands each library the options of a batch run.
TEST_F(DwgLibrary, ABatchHandsTheBatchOptionsToTheLibraries) {
    EXPECT_EQ(batch_translate(dir_, dir_ + "out", {"plan.dwg"}, false, true), 0);
    EXPECT_EQ(calls(OPTLIB_DWGXZRD), "AnalyzeDWG SetLoadOptions LoadDWG");
    const auto load = options<trans_load_options>(OPTLIB_DWGXZRD);
    EXPECT_EQ(load.batch, KRO_TRUE);
    EXPECT_EQ(std::string(load.szSysPath), "BATCH");
    EXPECT_EQ(load.layer, 2);
    EXPECT_TRUE(fs::exists(dir_ + "out/plan.zrd"));

    EXPECT_EQ(batch_translate(dir_ + "out", dir_ + "out", {"plan.zrd"}, true, true), 0);
    EXPECT_EQ(calls(OPTLIB_ZRDXDWG), "AnalyzeSave SetSaveOptions SaveDWG");
    const auto save = options<trans_save_options>(OPTLIB_ZRDXDWG);
    EXPECT_EQ(save.batch, KRO_TRUE);
    EXPECT_EQ(save.nVersion, 13);
    EXPECT_EQ(log_lines().back(), "Successful save to " + dir_ + "out/plan.dwg");
    EXPECT_EQ(trans_translator_load.layer, 99);
    EXPECT_EQ(trans_translator_save.nVersion, 99);
}

// Without the libraries a DWG export says only that its library cannot be loaded: the
// analysis answers as refused, so nothing is asked, set up or logged; an import says so
// and fails as a translation error.
TEST_F(DwgLibrary, MissingLibrariesTakeTheUnableToLoadPath) {
    optlib_free_all();
    fs::remove(dir_ + "libdwgxzrd.so");
    fs::remove(dir_ + "libzrdxdwg.so");
    setenv("KR_STANDIN_DWG_AUX", "1", 1);
    EXPECT_EQ(trans_dwg_file((dir_ + "out/plan.dwg").c_str(), 1, nullptr), -99);
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Unable to load,ZRDXDWG.DLL"});
    EXPECT_TRUE(kr::message_box_log().empty());
    EXPECT_TRUE(log_lines().empty());
    EXPECT_FALSE(fs::exists(dir_ + "out/plan.dwg"));

    shown_boxes().clear();
    krd* before = cur_krd;
    EXPECT_EQ(trans_dwg_file((dir_ + "plan.dwg").c_str(), 0, nullptr), -99);
    EXPECT_EQ(shown_boxes(), (std::vector<std::string>{"Unable to load,DWGXZRD.DLL", "Translation error occurred"}));
    EXPECT_EQ(cur_krd, before);
}
