// Binary DXF files: the same groups as the text form, each a group code (one byte, or two
// bytes in the files of later releases) and a value in the width its code calls for. They
// are turned into the text form and read by the one reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

// True when the data begins with the binary form's sentinel.
bool is_binary(const char* data, size_t size);

// The text form of a binary file, and for each of its lines the byte offset of the group
// it came from (so that a fault found in the text names the place in the file). False
// with `error` and `error_at` (a byte offset) when the groups cannot be read.
bool binary_to_text(const char* data, size_t size, std::string& text, std::vector<uint32_t>& line_offsets,
                    std::string& error, size_t& error_at);

// The binary form of a text file written by this system's writer (well formed, as it is
// made): two-byte codes when `wide` (R13 and later), else one byte with 255 announcing a
// two-byte code. False when a line is not a group this form can hold.
bool text_to_binary(const std::string& text, bool wide, std::string& out);
// The binary form of whole groups of such a text appended to `out` (without the
// sentinel that begins a file), so that a file can be made a piece at a time.
bool append_binary(std::string_view text, bool wide, std::string& out);

}  // namespace dxf
