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
    std::vector<Diagnostic> diagnostics;  // warnings, and the first error if there is one
    bool ok = false;                      // no error (warnings allowed)
};

// Compiles `text`, the file `name` (which the reader names `identity`), against what
// `registry` holds. Compiling stops at the
// first error: what follows a fault is mostly the fault seen again, so only the first
// error (the one earliest in the source, of those found) is reported.
CompileResult compile(const std::string& text, const std::string& name, const Registry& registry,
                      const IncludeReader& reader, const std::string& identity = "");

// "file:line:col: text" for a diagnostic of `files`.
std::string format_diagnostic(const Diagnostic& d, const std::vector<std::string>& files);

// How deep expressions (parentheses, arguments, indexes, signs, NOT, powers) and blocks
// (if, for, while) may nest: the compiler descends one level of its own per level of the
// source, so an unbounded nesting would use up the stack.
constexpr int kMaxNesting = 256;

}  // namespace zml
