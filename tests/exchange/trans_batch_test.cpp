// Batch translation of a folder of files, each in a temporary drawing, one log line each.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "files/trans_batch.h"
#include "core/file_layer.h"
#include "kro_constants.h"
#include "zrd/drawing_files.h"

namespace {

namespace fs = std::filesystem;

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string lines_dxf(int n, int x0) {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i)
        s += "0\nLINE\n8\nWALLS\n10\n" + std::to_string(x0 + i) + "\n20\n0\n11\n" + std::to_string(x0 + i) + "\n21\n50\n";
    return s + "0\nENDSEC\n0\nEOF\n";
}

// Live 2D objects of the current drawing.
int object_count() {
    int n = 0;
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    while (obj_walk_next(&r, 0) == 0) ++n;
    walk_filter_all(0);
    return n;
}

class DxfBatch : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        dir_ = ::testing::TempDir() + "batch_in";
        out_ = ::testing::TempDir() + "batch_out";
        fs::remove_all(dir_);
        fs::remove_all(out_);
        fs::create_directories(dir_);
        fs::create_directories(out_);
        const std::string program = ::testing::TempDir() + "batch_program/";
        fs::create_directories(program);
        std::snprintf(app->program_folder, sizeof app->program_folder, "%s", program.c_str());
        write_file(program + "cad.trn", "[DXF Load Option]\n[DXF Save Option]\n");
        // The temporary drawings' work files in this process's own folder: the system's
        // temporary folder is shared with test processes running beside this one.
        std::snprintf(app->temp_folder, sizeof app->temp_folder, "%s", ::testing::TempDir().c_str());
        log_path_ = ::testing::TempDir() + "batch.log";
        app->error_log = std::fopen(log_path_.c_str(), "w");
    }
    void TearDown() override {
        if (app->error_log != nullptr) std::fclose(static_cast<FILE*>(app->error_log));
        app->error_log = nullptr;
        DrawingTest::TearDown();
    }
    std::vector<std::string> log_lines() {
        std::fflush(static_cast<FILE*>(app->error_log));
        std::ifstream in(log_path_);
        std::vector<std::string> lines;
        // The batch's own lines; the translator reports on lines of its own.
        for (std::string line; std::getline(in, line);)
            if (line.find(" save to ") != std::string::npos || line.find(" open of ") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    std::string dir_, out_, log_path_;
};

// Several files in one folder, a damaged one and a missing one among them: the others
// are still translated, and the log names each file with its result. The open drawing,
// the program mode and the recent-drawings list are left as they were.
TEST_F(DxfBatch, FolderOfFilesIntoDrawingsAndBack) {
    write_file(dir_ + "/a.dxf", lines_dxf(3, 0));
    write_file(dir_ + "/b.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx1\n0\nENDSEC\n0\nEOF\n");
    write_file(dir_ + "/Mixed Case.DXF", lines_dxf(5, 100));
    add_lineset(1, {{0, 0}, {10, 10}});
    krd* open = cur_krd;
    const int before = object_count();
    app->max_def_dwg = 4;
    app->mode_3d = 0;

    EXPECT_EQ(dxf_batch_translate(dir_, dir_, {"a.dxf", "b.dxf", "gone.dxf", "Mixed Case.DXF"}, false), 0);
    const std::vector<std::string> want = {
        "Successful ZRD save to " + dir_ + "/a.zrd",
        "** Failed open of " + dir_ + "/b.dxf **",
        "** Failed open of " + dir_ + "/gone.dxf **",
        "Successful ZRD save to " + dir_ + "/Mixed Case.zrd",
    };
    EXPECT_EQ(log_lines(), want);
    EXPECT_FALSE(file_exists((dir_ + "/b.zrd").c_str()));
    EXPECT_EQ(cur_krd, open);
    EXPECT_EQ(object_count(), before);
    EXPECT_EQ(app->max_def_dwg, 4);
    EXPECT_EQ(app->mode_3d, 0);
    EXPECT_TRUE(shown_boxes().empty());

    // Each written drawing holds what its file held.
    const struct {
        const char* name;
        int objects;
    } drawings[] = {{"/a.zrd", 3}, {"/Mixed Case.zrd", 5}};
    for (const auto& d : drawings) {
        ASSERT_EQ(kr_tempload((dir_ + d.name).c_str()), KRO_OK) << d.name;
        EXPECT_EQ(object_count(), d.objects) << d.name;
        kr_tempdelete();
    }

    // And back into DXF files in another folder, read again with the same counts.
    EXPECT_EQ(dxf_batch_translate(dir_, out_, {"a.zrd", "Mixed Case.zrd"}, true), 0);
    const std::vector<std::string> all = log_lines();
    const std::vector<std::string> tail(all.begin() + 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Successful save to " + out_ + "/a.dxf",
                                              "Successful save to " + out_ + "/Mixed Case.dxf"}));
    for (const auto& d : drawings) {
        const std::string dxf = out_ + std::string(d.name).replace(std::string(d.name).size() - 4, 4, ".dxf");
        ASSERT_EQ(kr_tempload(""), KRO_OK);
        EXPECT_EQ(trans_dxf_load(dxf.c_str()), KRO_OK) << dxf;
        EXPECT_EQ(object_count(), d.objects) << dxf;
        kr_tempdelete();
    }
    EXPECT_EQ(cur_krd, open);
}

// A drawing that cannot be opened stops the batch: nothing after it is translated.
TEST_F(DxfBatch, UnreadableDrawingStopsTheBatch) {
    write_file(dir_ + "/a.dxf", lines_dxf(2, 0));
    ASSERT_EQ(dxf_batch_translate(dir_, dir_, {"a.dxf"}, false), 0);
    EXPECT_EQ(dxf_batch_translate(dir_, out_, {"gone.zrd", "a.zrd"}, true), -99);
    EXPECT_EQ(log_lines().back(), "** Failed ZRD open of " + dir_ + "/gone.zrd **");
    EXPECT_FALSE(fs::exists(out_ + "/a.dxf"));
    EXPECT_NE(cur_krd, nullptr);
}

// DWG files have no library here: each one is said to be unloadable and logged as failed,
// and the batch goes on with the next file, in both directions.
TEST_F(DxfBatch, DwgFilesTakeTheMissingLibraryPath) {
    write_file(dir_ + "/plan.dwg", "AC1015 not readable here");
    write_file(dir_ + "/a.dxf", lines_dxf(2, 0));
    ASSERT_EQ(dxf_batch_translate(dir_, dir_, {"a.dxf"}, false), 0);
    EXPECT_EQ(batch_translate(dir_, out_, {"plan.dwg", "gone.dwg"}, false, true), 0);
    EXPECT_EQ(batch_translate(dir_, out_, {"a.zrd"}, true, true), 0);
    const std::vector<std::string> all = log_lines();
    const std::vector<std::string> tail(all.begin() + 1, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"** Failed open of " + dir_ + "/plan.dwg **",
                                              "** Failed open of " + dir_ + "/gone.dwg **",
                                              "** Failed save to " + out_ + "/a.dwg **"}));
    ASSERT_EQ(shown_boxes().size(), 2u);
    EXPECT_NE(shown_boxes()[0].find("DWGXZRD.DLL"), std::string::npos) << shown_boxes()[0];
    EXPECT_NE(shown_boxes()[1].find("ZRDXDWG.DLL"), std::string::npos) << shown_boxes()[1];
    EXPECT_FALSE(fs::exists(out_ + "/plan.zrd"));
    EXPECT_FALSE(fs::exists(out_ + "/a.dwg"));
}

// What the open dialog hands back: one full path, or a folder and names; a target name
// loses its last four characters to the new extension whatever they were.
TEST_F(DxfBatch, ChosenNamesAndTargetNames) {
    const char one[] = "/plans/house.dxf\0";
    std::string folder;
    std::vector<std::string> names;
    batch_split_selection(one, sizeof one, 7, &folder, &names);
    EXPECT_EQ(folder, "/plans");
    EXPECT_EQ(names, std::vector<std::string>{"house.dxf"});
    const char many[] = "/plans\0a.dxf\0b c.dxf\0\0";
    batch_split_selection(many, sizeof many, 7, &folder, &names);
    EXPECT_EQ(folder, "/plans");
    EXPECT_EQ(names, (std::vector<std::string>{"a.dxf", "b c.dxf"}));

    write_file(dir_ + "/short.dx", lines_dxf(1, 0));
    EXPECT_EQ(dxf_batch_translate(dir_, dir_, {"short.dx"}, false), 0);
    // The drawing store writes its names in capitals; the file layer finds them either way.
    EXPECT_TRUE(file_exists((dir_ + "/shor.zrd").c_str()));
}

}  // namespace
