// Profile (INI) files come from users and other copies of the system: whatever the bytes,
// reading, writing back and reading again must agree, and a value written is read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/ini_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kr::ini::Doc doc = kr::ini::parse(text);
    std::string once = kr::ini::serialize(doc);
    kr::ini::Doc again = kr::ini::parse(once);
    if (kr::ini::serialize(again) != once) std::abort();
    if (kr::ini::section_names(again).size() != kr::ini::section_names(doc).size()) std::abort();

    // Change the document with names and a value taken from the input.
    std::string_view value = text.substr(0, text.size() < 24 ? text.size() : 24);
    std::string section = "Fuzz " + std::to_string(size % 7);
    if (!kr::ini::valid_value(value)) return 0;
    kr::ini::set_value(again, section, "Key", value);
    kr::ini::set_value(again, "fuzz 3", "Other", "1");
    kr::ini::delete_key(again, "FUZZ 3", "other");
    const kr::ini::Line* set = kr::ini::find_key(again, section, "KEY");
    if (set == nullptr) std::abort();
    kr::ini::Doc third = kr::ini::parse(kr::ini::serialize(again));
    const kr::ini::Line* read = kr::ini::find_key(third, section, "key");
    if (read == nullptr || read->value != set->value) std::abort();
    if (kr::ini::find_key(third, "Fuzz 3", "Other") != nullptr) std::abort();
    return 0;
}
