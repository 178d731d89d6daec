// The DDE library bound by name: the update commands' parameters reach its log; a link
// planted under the log's name is never written through, and the command says the
// library could not note it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/message_boxes.h"
#include "shell/dde.h"

namespace {

std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Dde : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/krddeXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home_ = folder;
        setenv("KORVELIN_HOME", folder, 1);
        dde_unload();
    }
    void TearDown() override {
        dde_unload();
        std::filesystem::remove_all(home_);
    }
    std::string home_;
};

TEST_F(Dde, UpdatesCarryTheirParameterIntoTheLog) {
    EXPECT_EQ(dde_item_update(407, 4711), 1);
    EXPECT_EQ(dde_item_update(408, 12), 1);
    const std::string log = read(home_ + "/dde.log");
    EXPECT_NE(log.find(" object 4711 changed in "), std::string::npos) << log;
    EXPECT_NE(log.find(" vertex of object 12 changed in "), std::string::npos) << log;
    struct stat st;
    ASSERT_EQ(stat((home_ + "/dde.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Dde, APlantedLinkIsNeverWrittenThrough) {
    const std::string victim = home_ + "/victim";
    std::ofstream(victim) << "not yours";
    ASSERT_EQ(symlink(victim.c_str(), (home_ + "/dde.log").c_str()), 0);
    EXPECT_EQ(dde_command(1833), -99);
    dde_notify(1264, nullptr);
    EXPECT_EQ(read(victim), "not yours");
}

}  // namespace
