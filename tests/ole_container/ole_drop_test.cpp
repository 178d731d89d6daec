// What a drag over a drawing window may do, and which dropped paths can become objects.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ole/ole_drop_target.h"

namespace {

TEST(OleDrop, TheKeyRuleGivesMoveCopyOrLink) {
    constexpr DWORD kCtrl = 8, kShift = 4;
    struct key_case {
        DWORD keys;
        bool link_possible;
        DWORD effect;
        int16_t kind;
    } cases[] = {
        {0, false, 2, 4},
        {0, true, 2, 4},
        {kShift, true, 2, 4},
        {kCtrl, true, 1, 4},
        {kCtrl | kShift, true, 4, 7},
        {kCtrl | kShift, false, 1, 4},  // only embeddable: a copy, never a link
    };
    for (const key_case& c : cases) {
        DWORD effect = 99;
        int16_t kind = 99;
        ole_drop_key_rule(c.keys, c.link_possible, &effect, &kind);
        EXPECT_EQ(effect, c.effect) << c.keys << " " << c.link_possible;
        EXPECT_EQ(kind, c.kind) << c.keys << " " << c.link_possible;
    }
}

TEST(OleDrop, OnlyPlainFilesCanBeDropped) {
    const std::filesystem::path dir = std::filesystem::path(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp") /
                                      ("ole_drop_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "notes.txt").string(), fifo = (dir / "pipe").string(),
                      link = (dir / "link.txt").string(), sock = (dir / "s").string();
    std::ofstream(file) << "text";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(file, link);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    const bool have_socket = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    struct path_case {
        std::string path;
        int32_t refusal;
    } cases[] = {
        {file, 0},
        {link, 0},
        {dir.string(), 13883},
        {fifo, 13884},
        {"/dev/null", 13884},
        {(dir / "missing.txt").string(), 13885},
        {"", 13885},
    };
    for (const path_case& c : cases) EXPECT_EQ(ole_drop_path_refusal(c.path), c.refusal) << c.path;
    if (have_socket) EXPECT_EQ(ole_drop_path_refusal(sock), 13884);
    if (fd >= 0) close(fd);
    std::filesystem::remove_all(dir);
}

}  // namespace
