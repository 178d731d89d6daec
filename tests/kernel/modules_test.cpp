// Libraries by name and ordinal: bare names load from the program folder only.
#include "kr/modules.h"
#include "scratch.h"

namespace {

std::string fixture_library() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/')) + "/kernel_fixture/libkr_testmod.so";
}

class Modules : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        const char* old = getenv("KR_PROGRAM_DIR");
        old_program_dir_ = old ? old : "";
        program_ = at("prog");
        std::filesystem::create_directory(program_);
        std::filesystem::copy_file(fixture_library(), program_ + "/libkr_testmod.so");
        setenv("KR_PROGRAM_DIR", program_.c_str(), 1);
    }
    void TearDown() override {
        setenv("KR_PROGRAM_DIR", old_program_dir_.c_str(), 1);
        Scratch::TearDown();
    }
    std::string program_, old_program_dir_;
};

}  // namespace

TEST_F(Modules, BareNamesLoadFromTheProgramFolder) {
    HMODULE m = LoadLibrary("KR_TESTMOD.DLL");
    ASSERT_TRUE(m) << GetLastError();
    EXPECT_STREQ(kr::module_base_name(m), "KR_TESTMOD");
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(m, "testmod_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    auto twice = reinterpret_cast<int (*)(int)>(GetProcAddress(m, MAKEINTRESOURCE(2)));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    auto hidden = reinterpret_cast<int (*)()>(GetProcAddress(m, MAKEINTRESOURCE(5)));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden(), 7);
    EXPECT_EQ(GetProcAddress(m, "testmod_hidden"), reinterpret_cast<FARPROC>(hidden));  // named in the table
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCE(3)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // A library offers its own functions, not those of the libraries it uses.
    EXPECT_EQ(GetProcAddress(m, "malloc"), nullptr);

    char buf[MAX_PATH];
    DWORD n = GetModuleFileName(m, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), program_ + "/libkr_testmod.so");
    EXPECT_EQ(GetModuleHandle("kr_testmod"), m);

    // Reference counted: the second load is the same module, and it stays until the
    // last free.
    HMODULE again = LoadLibrary("kr_testmod");
    EXPECT_EQ(again, m);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_NE(GetProcAddress(m, "testmod_answer"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(GetProcAddress(m, "testmod_answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(m));
}

TEST_F(Modules, NamesThatAreNotBareAreRefused) {
    // Beside the current folder (where a drawing would lie) a library is never looked for.
    std::filesystem::copy_file(fixture_library(), at("libkr_beside.so"));
    std::filesystem::copy_file(fixture_library(), at("KR_BESIDE.DLL"));
    struct Case {
        const char* name;
        DWORD error;
    } cases[] = {
        {"KR_BESIDE.DLL", ERROR_MOD_NOT_FOUND},
        {"..\\prog\\KR_TESTMOD.DLL", ERROR_INVALID_NAME},
        {"prog/KR_TESTMOD.DLL", ERROR_INVALID_NAME},
        {"..", ERROR_INVALID_NAME},
        {"KR.TESTMOD.DLL", ERROR_INVALID_NAME},
        {"kr-testmod", ERROR_INVALID_NAME},
        {"libkr_testmod.so", ERROR_INVALID_NAME},
        {".DLL", ERROR_INVALID_NAME},
        {"", ERROR_INVALID_PARAMETER},
        {"MISSING.DLL", ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadLibrary(c.name)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // A path given in full is loaded as given.
    HMODULE m = LoadLibrary(at("libkr_beside.so").c_str());
    ASSERT_TRUE(m);
    EXPECT_STREQ(kr::module_base_name(m), "KR_BESIDE");
    FreeLibrary(m);
}

TEST_F(Modules, TheProgramAndTheLinkedLibraries) {
    HMODULE program = GetModuleHandle(nullptr);
    ASSERT_TRUE(program);
    EXPECT_EQ(GetModuleHandle("KORVELIN"), program);
    EXPECT_STREQ(kr::module_base_name(program), "KORVELIN");
    EXPECT_STREQ(kr::module_base_name(HMODULE()), "");
    char buf[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), program_ + "/korvelin");
    EXPECT_EQ(GetModuleFileName(nullptr, buf, 5), 5u);  // cut, and said so
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(buf, program_.substr(0, 4).c_str());

    // A library already loaded with the program is found; one that is not, is not.
    setenv("KR_PROGRAM_DIR", old_program_dir_.c_str(), 1);
    EXPECT_TRUE(GetModuleHandle("KRPLATFORM.DLL"));
    EXPECT_FALSE(GetModuleHandle("KR_TESTMOD"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // Lumerk from the program folder: its get_string is ordinal 1.
    HMODULE lumerk = LoadLibrary("LUMERK.DLL");
    ASSERT_TRUE(lumerk) << GetLastError();
    EXPECT_EQ(GetModuleHandle("lumerk"), lumerk);
    EXPECT_STREQ(kr::module_base_name(lumerk), "LUMERK");
    auto get_string = reinterpret_cast<const char* (*)(int32_t)>(GetProcAddress(lumerk, MAKEINTRESOURCE(1)));
    ASSERT_NE(get_string, nullptr);
    EXPECT_STREQ(get_string(1), "1 - NO MSG");
    EXPECT_EQ(GetProcAddress(lumerk, "get_string"), reinterpret_cast<FARPROC>(get_string));
    FreeLibrary(lumerk);
}
