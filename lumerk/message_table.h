// The compiled message table: ids ascending, each once.
#pragma once
#include <cstdint>

struct MessageEntry {
    uint16_t id;
    const char* text;
};

extern const MessageEntry kMessageTable[];
extern const unsigned kMessageCount;
