// The macro engine's entries that the strings library imports by export ordinal.
#pragma once
#include <cstdint>

// The entry with `ordinal` of the macro engine, or nullptr when it has none.
void* zml_engine_entry(uint16_t ordinal);
