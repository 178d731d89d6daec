// The compiled macro-recording templates, sorted by id.
#pragma once
#include <cstdint>

struct MacroTemplate {
    uint16_t id;
    const char* text;
};

extern const MacroTemplate kMacroTemplates[];
extern const unsigned kMacroTemplateCount;
