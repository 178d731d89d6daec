// The drawing password: the hash against the system's traditional crypt, the places of
// the flag and hash in files of each version, and the prompt's loop.
#include <dlfcn.h>

#include "core/settings_io.h"
#include "openclose_fixture.h"
#include "store/password.h"

namespace {

using crypt_fn = char* (*)(const char*, const char*);

// The C library's crypt where it has the traditional DES form, else null.
crypt_fn system_crypt() {
    static crypt_fn fn = [] {
        void* lib = dlopen("libcrypt.so.1", RTLD_NOW);
        return lib ? reinterpret_cast<crypt_fn>(dlsym(lib, "crypt")) : nullptr;
    }();
    return fn;
}

TEST(PasswordHash, KnownResults) {
    struct hash_case {
        const char* password;
        const char* salt;
        const char* hash;
    } cases[] = {
        {"secret", "se", "sefjKaLm7zybE"},
        {"Password1", "Pa", "PafgokWMoHSZE"},
        {"12345678", "12", "12yJ.Of/NQ.Pk"},
        {"12345678 and more", "12", "12yJ.Of/NQ.Pk"},  // only eight characters count
        {"./", "./", "./rZRkTYozKjE"},
        {"zz", "zz", "zzYo4aM7if7Z2"},
    };
    for (const hash_case& c : cases) EXPECT_STREQ(password_hash(c.password, c.salt), c.hash) << c.password;
}

TEST(PasswordHash, AgreesWithTheSystemCrypt) {
    crypt_fn oracle = system_crypt();
    if (oracle == nullptr) GTEST_SKIP() << "no libcrypt";
    const char* passwords[] = {"ab", "drawing", "Zq9/.xYz", "MixedCase", "pass w0rd", "0000000", "xy\x7f~"};
    for (const char* p : passwords) {
        const std::string salt(p, 2);  // the library reads a longer setting as more than a salt
        const char* want = oracle(p, salt.c_str());
        ASSERT_NE(want, nullptr);
        EXPECT_STREQ(password_hash(p, p), want) << p;
    }
}

// A one-character password is its own salt with a zero: the zero counts as the salt
// value 18 (the value of "G"), and the second result character repeats the first.
TEST(PasswordHash, OneCharacterPassword) {
    const std::string hash = password_hash("a", "a");
    ASSERT_EQ(hash.size(), 13u);
    EXPECT_EQ(hash.substr(0, 2), "aa");
    EXPECT_EQ(hash.substr(2), std::string("aGMwrmlI6E95E").substr(2));
    char stored[9];
    password_stored_form("a", stored);
    EXPECT_EQ(std::string(stored), hash.substr(5));
}

class Password : public OpenCloseTest {
protected:
    // A drawing file of the current drawing with a password (none when empty) and the
    // save-symbols flag.
    std::string file_with_password(const std::string& password, int16_t save_symbols = 0) {
        cur_settings->password_flag = password.empty() ? 0 : 1;
        std::memset(cur_settings->password_hash, 0, sizeof cur_settings->password_hash);
        if (!password.empty()) password_stored_form(password.c_str(), cur_settings->password_hash);
        cur_settings->symbol_save = save_symbols;
        const std::string path = at("LOCKED.ZRD");
        EXPECT_EQ(zrd_write(path.c_str(), "LOCKED"), 0);
        cur_settings->password_flag = 0;
        std::memset(cur_settings->password_hash, 0, sizeof cur_settings->password_hash);
        return path;
    }
    static void type_password(const std::string& text) {
        queue("dialog PASSWORD\n set 1152 \"" + text + "\"\n press 1\nend\n");
    }
};

TEST_F(Password, WrongThenRightPassword) {
    const std::string path = file_with_password("secret");
    ASSERT_GT(drawing_head_read(path.c_str()), 0);
    type_password("wrong");
    type_password("secret");
    EXPECT_EQ(drawing_password_check(2000, 0), 0);
    EXPECT_EQ(shown_boxes(), std::vector<std::string>{"Incorrect password"});
    // Nothing of what was typed stays behind.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(password_typed_buffer()[i], 0) << i;
}

TEST_F(Password, CancelAndAnEmptyPasswordEndTheOpen) {
    const std::string path = file_with_password("secret");
    ASSERT_GT(drawing_head_read(path.c_str()), 0);
    queue("dialog PASSWORD\n press 2\nend\n");
    EXPECT_EQ(drawing_password_check(2000, 0), -99);
    type_password("");
    EXPECT_EQ(drawing_password_check(2000, 0), -99);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(Password, OneCharacterAndEightCharacterLimit) {
    std::string path = file_with_password("a");
    ASSERT_GT(drawing_head_read(path.c_str()), 0);
    type_password("a");
    EXPECT_EQ(drawing_password_check(2000, 0), 0);

    // The edit takes eight characters: the ninth never arrives.
    path = file_with_password("abcdefgh");
    ASSERT_GT(drawing_head_read(path.c_str()), 0);
    type_password("abcdefghi");
    EXPECT_EQ(drawing_password_check(2000, 0), 0);
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(Password, NoPasswordAsksNothingAndSetsTheReloadRequest) {
    for (int16_t saved : {0, 1}) {
        const std::string path = file_with_password("", saved);
        ASSERT_GT(drawing_head_read(path.c_str()), 0);
        cur_krd->symbol_reload = 7;
        EXPECT_EQ(drawing_password_check(2000, 1), 0);
        EXPECT_EQ(cur_krd->symbol_reload, saved) << "save-symbols flag " << saved;
    }
}

// Older files keep the flag and the hash at fixed places; version 300 has none.
TEST_F(Password, PlacesByVersion) {
    char stored[9];
    password_stored_form("old", stored);
    struct version_case {
        int16_t version;
        int flag_at;
        int flag_width;
        int hash_at;
        bool asks;
    } cases[] = {
        {300, 4434, 1, 4436, false},
        {450, 4434, 1, 4436, true},
        {500, 4960, 2, 5171, true},
        {600, 200 + 4466, 2, 200 + 4677, true},  // the base word at 344 is 200
        {800, 200 + 4530, 2, 200 + 4741, true},
    };
    for (const version_case& c : cases) {
        bytes head(20480, 0);
        put32(head, 344, 200);
        head[c.flag_at] = 1;
        std::memcpy(head.data() + c.hash_at, stored, 8);
        const std::string path = at("OLD.ZRD");
        write_file(path, head);
        ASSERT_EQ(drawing_head_read(path.c_str()), 20480);
        if (c.asks) type_password("old");
        EXPECT_EQ(drawing_password_check(c.version, 0), 0) << c.version;
        EXPECT_EQ(kr::script_answers_queued(), 0u) << c.version;
    }
}

// A version-2000 file may place its settings beyond the head that is read first: the
// flag is looked for there too.
TEST_F(Password, SettingsBeyondTheHead) {
    char stored[9];
    password_stored_form("far", stored);
    bytes file(40000, 0);
    const int base = 30000;
    put32(file, 324, base);
    put16(file, base + 2376, 1);
    std::memcpy(file.data() + base + 2378, stored, 8);
    const std::string path = at("FAR.ZRD");
    write_file(path, file);
    ASSERT_EQ(drawing_head_read(path.c_str()), 20480);
    type_password("far");
    EXPECT_EQ(drawing_password_check(2000, 0), 0);
}

}  // namespace
