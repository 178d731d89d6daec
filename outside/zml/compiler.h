// The compiler: macro source to a program, every fault reported with its place.
#pragma once
#include <string>
#include <vector>

#include "lexer.h"
#include "program.h"
#include "registry.h"

namespace zml {

struct CompileResult {
    Program program;
    std::vector<Diagnostic> diagnostics;  // in the order found
    bool ok = false;                      // no error (warnings allowed)
};

// Compiles `text`, the file `name`, against what `registry` holds.
CompileResult compile(const std::string& text, const std::string& name, const Registry& registry,
                      const IncludeReader& reader);

// "file:line:col: text" for a diagnostic of `files`.
std::string format_diagnostic(const Diagnostic& d, const std::vector<std::string>& files);

// The largest number of errors one compile reports.
constexpr size_t kMaxErrors = 100;

}  // namespace zml
