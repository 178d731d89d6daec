// An engine for the tests: registered with the macro language's tables, output
// captured, sources compiled from text or files and run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "strings_lib.h"
#include "zml/compiler.h"
#include "zml/engine.h"
#include "zml/zml.h"

namespace zmltest {

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

struct Harness {
    uint32_t engine = 0;
    std::string output;  // the printed lines, each ended by a line feed
    std::string reports;  // the compiler's reports, one a line
    std::filesystem::path dir;

    explicit Harness(bool registered = true) {
        ZmlCreate(&engine, nullptr);
        if (registered) {
            zml_constants(engine);
            zml_types(engine);
            zml_prototypes(engine);
        }
        ZmlSetOutput(engine, [](const char* line, void* user) {
            static_cast<Harness*>(user)->output += std::string(line) + "\n";
        }, this);
        dir = std::filesystem::temp_directory_path() /
              ("zmltest_" + std::to_string(::getpid()) + "_" + std::to_string(engine));
        std::filesystem::create_directories(dir);
    }
    ~Harness() {
        ZmlDestroy(engine);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    zml::Engine& e() { return *zml::find_engine(engine); }

    // Compiles a source file into NAME.zmx beside it: 0 or the engine's error.
    int32_t compile_file(const std::filesystem::path& source, std::filesystem::path& compiled) {
        compiled = source;
        compiled.replace_extension(".zmx");
        reports.clear();
        return zml::compile_file(e(), source.string(), compiled.string(),
                                 [&](int, int, const std::string& text) { reports += text + "\n"; });
    }
    int32_t compile(const std::string& text, std::filesystem::path& compiled, const std::string& name = "t.zml") {
        const auto source = dir / name;
        write_text(source, text);
        return compile_file(source, compiled);
    }

    // Runs a compiled file on a new context; the context's handle stays in `context`.
    uint32_t context = 0;
    int32_t run(const std::filesystem::path& compiled) {
        if (context) ZmlDestroyContext(context);
        ZmlCreateContext(engine, &context);
        return ZmlRun(context, compiled.string().c_str(), "");
    }

    // Compile and run; "" when it compiled, else the reports.
    int32_t compile_and_run(const std::string& text) {
        std::filesystem::path zmx;
        if (compile(text, zmx) != 0) return -1;
        return run(zmx);
    }

    // "error N in PROC line L: TEXT" for the last failure of the run.
    std::string failure() {
        ZML_ERROR_INFO info{};
        if (ZmlErrorInfo(context, &info, sizeof info) != 0) return "no error";
        char proc[128], text[128];
        ZmlProcedureName(engine, info.module, info.procedure, proc);
        ZmlErrorText(info.error, text, sizeof text);
        return "error " + std::to_string(info.error) + " in " + proc + " line " + std::to_string(info.line) + ": " +
               text;
    }
};

}  // namespace zmltest
