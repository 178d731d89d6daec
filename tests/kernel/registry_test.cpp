// The registry, kept in an INI-form file of the per-user folder.
#include <sys/stat.h>

#include "scratch.h"

using Registry = Scratch;

namespace {
// Tests below also open this path in other letter case, while the file is expected to keep the
// spelling used here.
const char kKey[] = "Software\\M Q R\\KORVELIN\\10.0";
}

TEST_F(Registry, ValuesRoundTrip) {
    HKEY key;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // Each text could be mistaken for the file's own notation: outer blanks and quotes are dropped
    // by plain profile reads, and "dword:" marks a number. All must come back byte for byte as
    // REG_SZ. The last one, "sz:x", stays stored for the size checks further down.
    const char* texts[] = {"/home/u/.korvelin", "  blanks kept  ", "\"quoted\"", "dword:00000001", "", "sz:x"};
    for (const char* text : texts) {
        // The size passed counts the closing zero, so the empty string is stored as 1 byte and
        // must be reported as 1.
        ASSERT_EQ(RegSetValueEx(key, "IniPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(std::strlen(text) + 1)),
                  ERROR_SUCCESS);
        char buf[64];
        DWORD type = 0, size = sizeof buf;
        ASSERT_EQ(RegQueryValueEx(key, "INIPATH", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(size, std::strlen(text) + 1);
        EXPECT_STREQ(buf, text);
    }
    DWORD number = 1234567, got = 0, type = 0, size = sizeof got;
    ASSERT_EQ(RegSetValueEx(key, "WinLocTop", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueEx(key, "WinLocTop", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(got, number);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Reopened, the same; the file is an INI file with one section per key.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\m q r\\korvelin\\10.0", 0, KEY_READ, &key), ERROR_SUCCESS);
    char buf[4];
    // With no buffer the query only reports the size needed, and succeeds even though size comes
    // in as 0.
    size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "IniPath", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);  // "sz:x" is four characters and the zero
    // Two bytes cannot hold the five needed: the call fails, but size is still raised to 5 so a
    // caller can retry.
    size = 2;
    EXPECT_EQ(RegQueryValueEx(key, "IniPath", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(RegDeleteValue(key, "IniPath"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "IniPath"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, "IniPath", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // The section keeps the spelling given at creation, although the key was reopened in lower
    // case. The deleted value leaves no line, and 1234567 is written as eight hex digits,
    // 0012d687.
    EXPECT_EQ(get(home_ + "/registry.ini"), "[HKEY_LOCAL_MACHINE\\Software\\M Q R\\KORVELIN\\10.0]\nWinLocTop=dword:0012d687\n");
    EXPECT_EQ(GetPrivateProfileInt("HKEY_LOCAL_MACHINE\\Software\\M Q R\\KORVELIN\\10.0", "Missing", 3,
                                   (home_ + "/registry.ini").c_str()),
              3u);
}

TEST_F(Registry, KeysExistWithTheirSubkeys) {
    HKEY key;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A failed open must also null the handle.
    EXPECT_FALSE(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    HKEY parent, child;
    // Only the deepest key was created; its parents can be opened because a key lies below them.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\M Q R", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(parent, "korvelin\\10.0", 0, KEY_READ, &child), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // "M Q" is the beginning of "M Q R" but not a whole path component, so a plain prefix match
    // would wrongly find it.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\M Q", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    HKEY again;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &again, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    for (HKEY k : {parent, child, again}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);

    const DWORD v = 1;
    // child still holds the handle value closed above, which must be refused for writing too.
    EXPECT_EQ(RegSetValueEx(child, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_INVALID_HANDLE);
    RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_WRITE, &key);
    EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 2), ERROR_INVALID_PARAMETER);
    // A line break cannot be kept in a one-line value, so the text is refused.
    EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("a\nb"), 4), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

// The registry is the user's alone, like the folder it lies in, whatever the umask.
TEST_F(Registry, TheFileIsTheUsersAlone) {
    // A umask of 0 masks nothing, so the mode checked below comes from the creating code alone. It
    // is process-wide, hence put back before the ASSERT, which would leave the test on failure.
    const mode_t umask_kept = umask(0);
    HKEY key;
    const LONG made = RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    umask(umask_kept);
    ASSERT_EQ(made, ERROR_SUCCESS);
    RegCloseKey(key);
    struct stat st;
    ASSERT_EQ(stat((home_ + "/registry.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
