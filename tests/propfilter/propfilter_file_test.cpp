// Filter files of the property filter: what is written is read back, the object type
// switches live under their file keys, layers are numbered by the layer, and keys keep 15
// characters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "attributes/propfilter_file.h"
#include "kro_constants.h"

namespace fs = std::filesystem;

namespace {

class FilterFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kr-propfilter-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/walls.sel";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_, path_;
};

TEST_F(FilterFile, WhatIsWrittenIsReadBack) {
    KRO_PROPERTY_FILTER* f = propfilter_current();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(+f->prop_filter_add, KRO_TRUE);
    EXPECT_EQ(+f->prop_color, KRO_FALSE);
    f->prop_color = KRO_TRUE;
    f->prop_color_buttons.field[11] = KRO_TRUE;  // colour 12
    f->prop_line_style_inv = KRO_TRUE;
    f->prop_line_style_list.field[3] = KRO_TRUE;
    f->prop_layer = KRO_TRUE;
    f->prop_layer_count = 2;
    f->prop_layer_list.field[0] = 1;  // layer 2
    f->prop_layer_list.field[1] = 4;  // layer 5
    f->prop_2D_obj = KRO_TRUE;
    f->prop_2D_obj_types.field[0] = KRO_TRUE;  // line sets
    f->prop_3D_obj_types.field[2] = KRO_TRUE;  // faces
    f->prop_weight = KRO_TRUE;
    f->prop_weight_count = 1;
    f->prop_weight_list.field[0] = 7;
    f->prop_key = KRO_TRUE;
    propfilter_keys() = {"DOOR-01", "A-KEY-OF-SIXTEEN"};
    ASSERT_EQ(propfilter_write_keys(path_.c_str()), 0);

    const std::string written = text();
    // The line-set switch is stored under the key "Assoc Objects", the face switch under
    // "Face"; layers by their numbers.
    EXPECT_NE(written.find("Assoc Objects"), std::string::npos) << written;
    EXPECT_EQ(written.find("Linesets"), std::string::npos) << written;
    EXPECT_NE(written.find("Layer_2"), std::string::npos) << written;
    EXPECT_NE(written.find("Layer_5"), std::string::npos) << written;
    EXPECT_NE(written.find("Version=1.0.0"), std::string::npos) << written;

    // A fresh filter read from the file.
    *f = KRO_PROPERTY_FILTER{};
    f->prop_filter_add = KRO_FALSE;
    propfilter_keys().clear();
    ASSERT_EQ(propfilter_load(path_.c_str()), 0);
    EXPECT_EQ(+f->prop_filter_add, KRO_FALSE);  // not in the file: left as it was
    EXPECT_EQ(+f->prop_color, KRO_TRUE);
    EXPECT_EQ(+f->prop_color_inv, KRO_FALSE);
    EXPECT_EQ(+f->prop_color_buttons.field[11], KRO_TRUE);
    EXPECT_EQ(+f->prop_color_buttons.field[10], KRO_FALSE);
    EXPECT_EQ(+f->prop_line_style_inv, KRO_TRUE);
    EXPECT_EQ(+f->prop_line_style_list.field[3], KRO_TRUE);
    ASSERT_EQ(+f->prop_layer_count, 2);
    EXPECT_EQ(+f->prop_layer_list.field[0], 1);
    EXPECT_EQ(+f->prop_layer_list.field[1], 4);
    EXPECT_EQ(+f->prop_2D_obj_types.field[0], KRO_TRUE);
    EXPECT_EQ(+f->prop_2D_obj_types.field[8], KRO_FALSE);
    EXPECT_EQ(+f->prop_3D_obj_types.field[2], KRO_TRUE);
    ASSERT_EQ(+f->prop_weight_count, 1);
    EXPECT_EQ(+f->prop_weight_list.field[0], 7);
    ASSERT_EQ(+f->prop_key_count, 2);
    ASSERT_EQ(propfilter_keys().size(), 2u);
    EXPECT_EQ(propfilter_keys()[0], "DOOR-01");
    EXPECT_EQ(propfilter_keys()[1], "A-KEY-OF-SIXTEE");  // 15 characters kept
}

TEST_F(FilterFile, SwitchesAreOnOnlyWhenTheirValueIsOn) {
    std::ofstream(path_) << "[Color]\nColorFiltering=on\nColorInverse=yes\nColor_3 = On \n"
                         << "[Key]\nKeyCount=3\nKey_0=A\nKey_2=C\n";
    ASSERT_EQ(propfilter_load(path_.c_str()), 0);
    const KRO_PROPERTY_FILTER* f = propfilter_current();
    EXPECT_EQ(+f->prop_color, KRO_TRUE);
    EXPECT_EQ(+f->prop_color_inv, KRO_FALSE);
    EXPECT_EQ(+f->prop_color_buttons.field[2], KRO_TRUE);
    EXPECT_EQ(+f->prop_layer, KRO_FALSE);  // a missing section reads as off
    // Three slots, filled until a key is missing.
    ASSERT_EQ(propfilter_keys().size(), 3u);
    EXPECT_EQ(propfilter_keys()[0], "A");
    EXPECT_EQ(propfilter_keys()[1], "");
    EXPECT_EQ(propfilter_keys()[2], "");
}

TEST_F(FilterFile, AFileThatCannotBeMadeIsAnError) {
    EXPECT_EQ(propfilter_write_keys((dir_ + "/no/such/folder/x.sel").c_str()), KRO_ERROR);
}

}  // namespace
