// Lumerk, the message table: the text of every numbered message the system shows.
#pragma once
#include <cstdint>

// Longest text a message may hold, and the size of the buffer get_string fills.
inline constexpr int kMessageMaxText = 145;
inline constexpr int kMessageBufferSize = 160;

// The text of message `id` (only its low 16 bits count, so -1 is 65535) in one static
// buffer shared by every caller: copy it before the next call. An id without a text
// reads as its unsigned number followed by " - NO MSG". Never NULL.
extern "C" const char* get_string(int32_t id);
