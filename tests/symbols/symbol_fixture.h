// A drawing and a folder for symbol files, and helpers to make groups and look at masters.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "core/app_record.h"
#include "core/settings_record.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"

// Gives a symbol test an open drawing with layer 1 active and a temporary folder of its own for
// symbol files. The folder is made after the base set-up and removed, with whatever the test wrote
// into it, after the base tear-down. The static helpers work on the current drawing, so ids taken
// before reopen belong to the drawing it closed.
class SymbolTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // mkdtemp fills in the X's in place, so this has to be a writable array, copied to dir_
        // only after the call.
        char pattern[] = "/tmp/kr-sym-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        cur_settings->active_layer = 1;
    }
    void TearDown() override {
        DrawingTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    // A fresh drawing in place of the current one.
    void reopen() {
        close_all_drawings();
        ASSERT_NE(open_drawing(0x100), nullptr);
        cur_settings->active_layer = 1;
        shown_boxes().clear();
    }
    std::vector<uint8_t> file_bytes(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::vector<object_id> members(object_id master) {
        object_header* r = nullptr;
        // An id that cannot be located gives an empty list, just like a master without members.
        if (obj_locate(master, &r) != 0) return {};
        const int32_t* ids = nullptr;
        const int n = obj_member_list(r, &ids);
        std::vector<object_id> out(static_cast<size_t>(n));
        // Copies four bytes per id, so object_id must stay four bytes wide.
        if (n > 0) std::memcpy(out.data(), ids, 4 * static_cast<size_t>(n));
        return out;
    }
    static object_id make_group(const std::vector<object_id>& objects) { return grp_make(objects, 0, 0); }
    static object_id place(object_id master, int32_t x, int32_t y) {
        return sym_insert_instance(master, x, y, 1.0, 1.0, 0.0, 0);
    }
    std::string dir_;
};
