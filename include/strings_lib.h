// The strings library: macro binding tables and recording templates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" {

// Registers every named constant with the macro engine `engine` (engine ordinal 148):
// the four 32-bit entries, then the 16-bit ones, in table order. Returns the result of
// the last registration.
int32_t zml_constants(uint32_t engine);

// Registers the record types with the macro engine (engine ordinal 134), each after the
// types it contains, and keeps the type ids the engine answers.
void zml_types(uint32_t engine);

// Registers the prototype of every function macros may call (engine ordinal 102): its
// library file, export ordinal and the type codes of its result and arguments.
void zml_prototypes(uint32_t engine);

// The command id of an IDM_ name, compared without regard to case, in the low 16 bits;
// all ones in the low 16 bits when the name is not a command name.
int32_t get_idm_value(const char* name);

// The macro-recording template with the id in the low 16 bits of `id`, in one static
// buffer that the next call overwrites; "NO MSG\n" (and the buffer unchanged) when
// there is no such template. Never NULL.
const char* get_macro_string(int32_t id);

// Writes `text` into `out` so that, put between the double quotes of a string literal
// of a recorded macro (the "%s" of a template), it reads back as exactly `text` and
// cannot end the literal or the line: a double quote, a control character and DEL are
// written as chr$(n) joined to the literal with +. Returns the length written, or -1
// (and an empty `out`) when `text` is NULL or the result does not fit in `size` bytes.
int32_t macro_quote_text(const char* text, char* out, int32_t size);

}  // extern "C"

namespace kr {

// One value for a conversion of a recording template: int16_t for %hd, int32_t for
// %ld and %d, double for %lf, a text for %s. Any other type does not compile, so a
// 64-bit integer, an unsigned or a float never reaches a template unconverted.
struct MacroArg {
    enum class Kind : uint8_t { Short, Long, Double, Text };
    Kind kind;
    int32_t integer = 0;
    double real = 0;
    const char* text = nullptr;

    MacroArg(int16_t v) : kind(Kind::Short), integer(v) {}
    MacroArg(int32_t v) : kind(Kind::Long), integer(v) {}
    MacroArg(double v) : kind(Kind::Double), real(v) {}
    MacroArg(const char* v) : kind(Kind::Text), text(v) {}
    MacroArg(char* v) : kind(Kind::Text), text(v) {}
    template <typename T>
    MacroArg(T) = delete;
};

// Formats one recorded line from a template (get_macro_string) into `out`. Each
// conversion takes the next argument, which must be of its kind (see MacroArg); %lf
// writes six decimals with a point whatever the locale. Returns the length written,
// or -1 with an empty `out` when an argument is missing, left over or of another
// kind, a text is NULL, the template holds another conversion, or the line does not
// fit in `size` bytes.
int format_macro_line(char* out, size_t size, const char* templ, const MacroArg* args, size_t count);

inline int format_macro_line(char* out, size_t size, const char* templ, std::initializer_list<MacroArg> args) {
    return format_macro_line(out, size, templ, args.begin(), args.size());
}

}  // namespace kr
