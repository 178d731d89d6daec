// The optional libraries bound by name: binding on first use, required entries, the
// "Unable to load," message with the missing value, libraries found only in the program's
// folder, and previews named after the whole drawing name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/binder.h"
#include "exchange/dxf_translator.h"
#include "symbols/preview.h"

namespace fs = std::filesystem;

std::vector<std::string> g_boxes;

// Takes the place of the frame's error box for this program: boxes are recorded.
int error_box(const char* text) {
    g_boxes.push_back(text ? text : "");
    return 1;
}

namespace {

std::string fixture(const std::string& lib) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/')) + "/binder_fixture/lib" + lib + ".so";
}

class Binder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kr-binder-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        program_ = base_ + "/prog";
        work_ = base_ + "/work";
        fs::create_directories(program_);
        fs::create_directories(work_);
        const char* old = getenv("KR_PROGRAM_DIR");
        old_program_ = old ? old : "";
        setenv("KR_PROGRAM_DIR", program_.c_str(), 1);
        old_cwd_ = fs::current_path();
        fs::current_path(work_);
        g_boxes.clear();
    }
    void TearDown() override {
        optlib_free_all();
        fs::current_path(old_cwd_);
        setenv("KR_PROGRAM_DIR", old_program_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    void install(const std::string& lib, const std::string& folder) {
        fs::copy_file(fixture(lib), folder + "/lib" + lib + ".so", fs::copy_options::overwrite_existing);
    }
    std::string base_, program_, work_, old_program_;
    fs::path old_cwd_;
};

TEST_F(Binder, MissingLibrariesSayUnableToLoadAndAnswerTheirMissingValue) {
    struct Case {
        const char* what;
        int32_t (*call)();
        int32_t missing;
        const char* box;
    };
    const Case cases[] = {
        {"DWG import", [] { return xzrdLoadDWG("plan.dwg"); }, -997, "Unable to load,DWGXZRD.DLL"},
        {"DWG export", [] { return xzrdSaveDWG("plan.dwg"); }, -997, "Unable to load,ZRDXDWG.DLL"},
        {"DWG export analysis",
         [] {
             int16_t aux = 0, styles = 0;
             return optlib_xzrdAnalyzeSave(&aux, &styles);
         },
         -997, "Unable to load,ZRDXDWG.DLL"},
        {"DWG import options",
         [] {
             optlib_xzrdSetLoadOptions(nullptr);
             return int32_t{-997};
         },
         -997, "Unable to load,DWGXZRD.DLL"},
        {"HP-GL import", [] { return optlib_ImportHpgl("plot.plt"); }, -24, "Unable to load,VESKARD.DLL"},
        {"HP-GL command", [] { return hpgl_get(); }, -24, "Unable to load,VESKARD.DLL"},
        {"3D tools", [] { return lib3d_box(); }, -24, "Unable to load,KR_3D.DLL"},
        {"Tarnet", [] { return tarnet_start(); }, -24, "Unable to load,KR3DTARNET.DLL"},
        {"raster", [] { return optlib_IMG_decompress_bitmap("a.pcx"); }, -24, "Unable to load,SNBD6W95.DLL"},
        {"scanned", [] { return optlib_scan_open("a.rlc", -32768, nullptr); }, 0, "Unable to load,TORVEX.DLL"},
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        EXPECT_EQ(c.call(), c.missing) << c.what;
        ASSERT_EQ(g_boxes.size(), 1u) << c.what;
        EXPECT_EQ(g_boxes[0], c.box) << c.what;
        // Not found stays unloaded: the next call tries again and says so again.
        EXPECT_EQ(c.call(), c.missing) << c.what;
        EXPECT_EQ(g_boxes.size(), 2u) << c.what;
    }
    EXPECT_EQ(optlib_IMG_bitmap_info(1, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Binder, OnlyTheRequiredEntriesDecideTheBinding) {
    install("snbd6w95", program_);
    install("torvex", program_);
    install("kr_3d", program_);
    // The raster library lacks its fast print entry, which is not required.
    EXPECT_EQ(optlib_IMG_decompress_bitmap("a.pcx"), 7);
    EXPECT_TRUE(optlib_is_bound(OPTLIB_SNBD6W95));
    EXPECT_EQ(optlib_IMG_delete_bitmap(7), 0);
    // An entry that is not there answers the missing value, without a message.
    EXPECT_EQ(optlib_IMG_rotate_bitmap(7, 9000), -24);
    EXPECT_TRUE(g_boxes.empty());

    // The scanned-image library lacks ScanFileTypes, which is required: it does not bind.
    EXPECT_EQ(optlib_scan_open("a.rlc", -32768, nullptr), 0);
    EXPECT_FALSE(optlib_is_bound(OPTLIB_TORVEX));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Unable to load,TORVEX.DLL");

    g_boxes.clear();
    EXPECT_EQ(lib3d_add_vertex(), 11);
    EXPECT_EQ(lib3d_delete_vertex(), 12);
    EXPECT_EQ(lib3d_torus(), -24);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Binder, TheFirstUseBindsTheLibraryOnceAndTheEndFreesIt) {
    install("kr_3d", program_);
    EXPECT_EQ(lib3d_add_vertex(), 11);
    // Later calls use the bound library: it is not looked for again.
    fs::remove(program_ + "/libkr_3d.so");
    EXPECT_EQ(lib3d_delete_vertex(), 12);
    EXPECT_TRUE(g_boxes.empty());
    optlib_free_all();
    EXPECT_FALSE(optlib_is_bound(OPTLIB_KR3D));
    EXPECT_EQ(lib3d_add_vertex(), -24);
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(Binder, LibrariesBesideTheWorkOrADrawingAreNeverLoaded) {
    // A library planted in the current folder or a drawing's folder stays unused.
    install("kr_3d", work_);
    fs::create_directories(work_ + "/plans");
    install("kr_3d", work_ + "/plans");
    EXPECT_EQ(lib3d_add_vertex(), -24);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Unable to load,KR_3D.DLL");
    EXPECT_FALSE(optlib_is_bound(OPTLIB_KR3D));
}

TEST_F(Binder, ExitAsksTheTarnetAddOnOnlyWhenItWasStarted) {
    EXPECT_EQ(tarnet_exit(), 0);
    EXPECT_FALSE(optlib_is_bound(OPTLIB_KR3DTARNET));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Binder, AnExistingDrawingsPreviewFollowsItsNameOnTheDisk) {
    // The save names the drawing plan.ZRD; the file on the disk is plan.zrd.
    std::ofstream(work_ + "/plan.zrd") << "x";
    char out[260];
    preview_file_name((work_ + "/plan.ZRD").c_str(), 0, out, sizeof out);
    EXPECT_EQ(std::string(out), work_ + "/plan.zrd.dib");
}

TEST(Preview, EachDrawingNameHasAPreviewOfItsOwn) {
    struct Case {
        const char* drawing;
        int16_t mode_3d;
        const char* preview;
    };
    const Case cases[] = {
        {"/plans/plan.zrd", 0, "/plans/plan.zrd.dib"},
        {"/plans/plan.dwg", 0, "/plans/plan.dwg.dib"},  // not the same file as plan.zrd's
        {"/plans/plan.zrd", 1, "/plans/plan.zrd.d3b"},
        {"/plans/plan.ZRD", 0, "/plans/plan.ZRD.dib"},
        {"/plans/plan.dxf", 0, ""},  // only drawings get previews
        {"/plans/.zrd", 0, ""},
        {"/plans.zrd/plan", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        char out[260];
        preview_file_name(c.drawing, c.mode_3d, out, sizeof out);
        EXPECT_STREQ(out, c.preview) << c.drawing;
    }
    char small[12];
    preview_file_name("/plans/plan.zrd", 0, small, sizeof small);
    EXPECT_STREQ(small, "");  // too long for the buffer: none rather than a cut name
}

}  // namespace
