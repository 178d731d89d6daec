// Sending drawings by mail: attachment names, the lists' limit, the words of the mail
// program, and the message written into an outbox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "files/mail.h"
#include "mapi/mapi.h"

namespace {

TEST(Mail, AttachmentNames) {
    struct Case {
        const char* file;
        bool macro;
        const char* want;
    } cases[] = {
        {"/home/me/plans/plan.zrd", false, "plan.zrd"}, {"Untitled1", false, "Untitled1.zrd"},
        {"Untitled12", false, "Unttld12.zrd"},          {"/m/walls.zml", true, "walls.zml"},
        {"/a/b;c.zrd", false, "b_c.zrd"},               {"", false, "drawing.zrd"},
        {"C:\\DWG\\OFFICE.ZRD", false, "OFFICE.zrd"},
    };
    for (const Case& c : cases) EXPECT_EQ(mail_attachment_name(c.file, c.macro), c.want) << c.file;
}

// The lists stop before the entry that would make them longer than the limit.
TEST(Mail, ListsKeepToTheirLimit) {
    std::string list;
    const std::string entry(100, 'n');
    int taken = 0;
    while (mail_list_append(&list, entry, 4095)) ++taken;
    EXPECT_EQ(taken, 40);  // 40 * 100 + 39 separators
    EXPECT_LE(list.size(), 4095u);
    EXPECT_FALSE(mail_list_append(&list, "x", 4039 - 1));
}

TEST(Mail, ProgramWords) {
    using words = std::vector<std::string>;
    EXPECT_EQ(mapi::command_words("xdg-email --attach", {"/t/a.zrd", "/t/b.zrd"}),
              (words{"xdg-email", "--attach", "/t/a.zrd", "--attach", "/t/b.zrd"}));
    EXPECT_EQ(mapi::command_words("mailer -s Drawings", {"/t/a b.zrd"}), (words{"mailer", "-s", "Drawings", "/t/a b.zrd"}));
    EXPECT_EQ(mapi::command_words("sendit", {"/t/$(x).zrd"}), (words{"sendit", "/t/$(x).zrd"}));
    EXPECT_TRUE(mapi::command_words("   ", {"/t/a.zrd"}).empty());
}

TEST(Mail, MessageCarriesEveryAttachment) {
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string file = folder + "/mail_attachment.bin";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 256; ++i) out.put(static_cast<char>(i));
    }
    std::vector<mapi::attachment> files;
    // 4,096 characters of attachment names in all.
    for (int i = 0; i < 32; ++i) files.push_back({file, std::string(123, static_cast<char>('a' + i % 26)) + ".zrd"});
    std::string why;
    const std::string message = mapi::mime_message(files, &why);
    ASSERT_FALSE(message.empty()) << why;
    EXPECT_NE(message.find("multipart/mixed"), std::string::npos);
    EXPECT_NE(message.find("base64"), std::string::npos);
    size_t parts = 0;
    for (size_t at = 0; (at = message.find("application/octet-stream", at)) != std::string::npos; ++at) ++parts;
    EXPECT_EQ(parts, files.size());
    files.push_back({folder + "/missing.zrd", "missing.zrd"});
    EXPECT_TRUE(mapi::mime_message(files, &why).empty());
    EXPECT_NE(why.find("missing.zrd"), std::string::npos);
    std::remove(file.c_str());
}

}  // namespace

namespace {

// Without an outbox the mail program gets copies of its own, kept in the user's folder
// after the send (it may read them later), each under its attachment name; it is started
// without a shell, so a name is never read as a command.
TEST(Mail, TheMailProgramGetsLastingCopies) {
    const std::string home = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/mail_home";
    std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str());
    const std::string program = home + "/mailer";
    {
        std::ofstream out(program);
        out << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; case \"$a\" in --*) ;; *) cat \"$a\" >/dev/null || exit 3;; esac; done > \"" << home
            << "/args\"\n";
    }
    std::system(("chmod 700 '" + program + "'").c_str());
    {
        std::ofstream ini(home + "/korvelin.ini");
        ini << "[Mail]\nMailOutbox=\nMailCommand=" << program << " --attach\n";
    }
    const std::string drawing = home + "/plan.zrd";
    { std::ofstream(drawing) << "drawing"; }
    setenv("KORVELIN_HOME", home.c_str(), 1);
    const std::string paths = drawing + ";" + drawing;
    EXPECT_EQ(MAPISendDocuments(0, ";", paths.c_str(), "plan.zrd;$(touch x).zrd", 0), MAPI_SUCCESS);
    std::ifstream args(home + "/args");
    std::vector<std::string> got;
    for (std::string line; std::getline(args, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "--attach");
    EXPECT_EQ(got[1].substr(got[1].size() - 9), "/plan.zrd");
    EXPECT_EQ(got[3].substr(got[3].size() - 15), "/$(touch x).zrd");
    EXPECT_EQ(got[1].compare(0, home.size() + 6, home + "/mail/"), 0);
    std::ifstream copy(got[1]);
    std::string content;
    std::getline(copy, content);
    EXPECT_EQ(content, "drawing");  // still there after the send
    unsetenv("KORVELIN_HOME");
    std::system(("rm -rf '" + home + "'").c_str());
}

}  // namespace

namespace {

// Send is live wherever a send can go: an outbox that is a folder the user may write
// into, or (with no outbox) a mail program that can be started, by path or along PATH.
TEST(Mail, SendIsLiveWhereASendCanGo) {
    const std::string home = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/mail_live";
    const std::string q = "'" + home;
    std::system(("rm -rf " + q + "' && mkdir -p " + q + "/outbox' " + q + "/shut' " + q + "/bin'").c_str());
    std::system(("chmod 500 '" + home + "/shut'").c_str());
    { std::ofstream(home + "/bin/mailer") << "#!/bin/sh\n"; }
    { std::ofstream(home + "/bin/plain") << "not a program\n"; }
    std::system(("chmod 700 '" + home + "/bin/mailer'").c_str());
    { std::ofstream(home + "/a-file") << "x"; }
    const std::string kept_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (home + "/bin").c_str(), 1);
    setenv("KORVELIN_HOME", home.c_str(), 1);
    struct row {
        const char* what;
        std::string settings;
        bool live;
    } rows[] = {
        {"an outbox folder", "MailOutbox=" + home + "/outbox", true},
        {"a missing outbox", "MailOutbox=" + home + "/missing\nMailCommand=mailer", false},
        {"an outbox that is a file", "MailOutbox=" + home + "/a-file", false},
        {"an outbox the user may not write into", "MailOutbox=" + home + "/shut", geteuid() == 0},
        {"a program along PATH", "MailCommand=mailer --attach", true},
        {"a program by its path", "MailCommand=" + home + "/bin/mailer", true},
        {"a program nowhere", "MailCommand=no-such-mailer --attach", false},
        {"a file that cannot be run", "MailCommand=plain", false},
        {"the desktop's program, not along PATH here", "", false},
    };
    for (const row& r : rows) {
        std::ofstream(home + "/korvelin.ini") << "[Mail]\n" << r.settings << "\n";
        EXPECT_EQ(mail_can_send(), r.live) << r.what;
    }
    setenv("PATH", kept_path.c_str(), 1);
    unsetenv("KORVELIN_HOME");
    std::system(("chmod 700 '" + home + "/shut' && rm -rf '" + home + "'").c_str());
}

}  // namespace
