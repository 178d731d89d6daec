// Key-command sequences: typed characters looked up in section KeyCmd of the key file,
// and the popup keys of section KeyDef.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/app_record.h"
#include "input/point_input.h"

namespace {

TEST(KeyCommandTest, SequencesAndPopupKeys) {
    const std::string path = std::string(::testing::TempDir()) + "keys.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("[KeyCmd]\nab_=IDM_VIEW_REDRAW x\na=IDM_EXIT\nzz_=NOT_A_COMMAND\n[KeyDef]\nOPOS_KEY=q\nSPOS_KEY=w\n", f);
    std::fclose(f);
    key_defs_load(path.c_str());
    app->key_input_len = 3;
    struct Step {
        int16_t key;
        int16_t result, code;
    };
    const Step typed[][3] = {
        {{'a', -99, 0}, {'b', -99, 0}, {' ', 0, 570}},   // a, b, space -> "ab_"
        {{'a', -99, 0}, {13, 0, 1203}, {0, 0, 0}},       // a, Enter -> "a"
        {{'z', -99, 0}, {'z', -99, 0}, {' ', -99, 0}},   // a name that is no command
        {{'q', 0, 115}, {'w', 0, 116}, {'.', 0, 113}},   // the popup keys and the table
    };
    for (const auto& sequence : typed) {
        int16_t count = 0;
        for (const Step& s : sequence) {
            if (s.key == 0) break;
            int16_t code = -1;
            EXPECT_EQ(key_map_code(s.key, &code, &count), s.result) << "key " << s.key;
            if (s.result == 0) {
                EXPECT_EQ(code, s.code) << "key " << s.key;
            }
        }
    }
    std::remove(path.c_str());
}

}  // namespace
