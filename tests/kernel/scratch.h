// A scratch folder per test, with its own KORVELIN_HOME, removed afterwards; and small
// helpers to look at files behind the kernel's back.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32.h"

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kr-kernel-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        dir_ = base_ + "/work";
        home_ = base_ + "/home";
        std::filesystem::create_directory(dir_);
        setenv("KORVELIN_HOME", home_.c_str(), 1);
        char cwd[4096];
        old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_TRUE(SetCurrentDirectory(dir_.c_str()));
    }
    void TearDown() override {
        SetCurrentDirectory(old_cwd_.c_str());
        std::error_code ec;
        // Read-only bits left by a test must not stop the clean-up.
        for (auto& e : std::filesystem::recursive_directory_iterator(base_, ec))
            if (!e.is_symlink()) chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
        std::filesystem::remove_all(base_, ec);
    }

    // Linux path of a name in the scratch folder.
    std::string at(const std::string& name) const { return dir_ + "/" + name; }

    static void put(const std::string& path, const std::string& text) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << text;
    }
    static std::string get(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    // Names in a folder, sorted.
    static std::string listing(const std::string& folder) {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (auto& n : names) out += n + " ";
        return out;
    }

    std::string base_, dir_, home_, old_cwd_;  // the scratch folder, the work folder in it, the home
};
