// krrc: compiles a resource script into C++ source.
//
//   krrc --module NAME -o OUT.cpp [--depfile OUT.d] [-I DIR]... [--preinclude HEADER]... SCRIPT.rc
//
// OUT.cpp defines the module's resource table and registers it under NAME when the
// module loads. OUT.d lists every file read, for the build to track. Errors go to
// stderr as "file:line: error: message"; nothing is written then.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "krrc.h"

namespace {

int usage() {
    std::cerr << "usage: krrc --module NAME -o OUT.cpp [--depfile OUT.d] [-I DIR]... [--preinclude HEADER]... SCRIPT.rc\n";
    return 2;
}

// Writes `text` to `path` through a temporary file, so that a failed run leaves no
// half-written output behind.
bool write_file(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << text;
        if (!f.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

std::string depfile_path(const std::string& p) {
    std::string out;
    for (char c : p) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    krrc::Options options;
    std::string module, out, depfile, script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--module") {
            if (!value(module)) return usage();
        } else if (a == "-o") {
            if (!value(out)) return usage();
        } else if (a == "--depfile") {
            if (!value(depfile)) return usage();
        } else if (a == "-I") {
            if (!value(v)) return usage();
            options.include_dirs.push_back(v);
        } else if (a.rfind("-I", 0) == 0 && a.size() > 2) {
            options.include_dirs.push_back(a.substr(2));
        } else if (a == "--preinclude") {
            if (!value(v)) return usage();
            options.preincludes.push_back(v);
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return usage();
        }
    }
    if (module.empty() || out.empty() || script.empty()) return usage();

    try {
        std::vector<std::string> files;
        krrc::Script s = krrc::compile_file(script, options, &files);
        std::string name = std::filesystem::path(script).filename().string();
        if (!write_file(out, krrc::emit_cpp(s, module, name))) {
            std::cerr << "krrc: cannot write " << out << "\n";
            return 1;
        }
        if (!depfile.empty()) {
            std::string d = depfile_path(std::filesystem::absolute(out).string()) + ":";
            for (const auto& f : files) d += " \\\n  " + depfile_path(f);
            d += "\n";
            if (!write_file(depfile, d)) {
                std::cerr << "krrc: cannot write " << depfile << "\n";
                return 1;
            }
        }
    } catch (const krrc::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
