// Lengths and drawing scales as texts: the interface's conversions, also used by the
// settings and the status bar.
#pragma once
#include <cstdint>

extern "C" int16_t KroStringtoDbu(char* text, int32_t* value);
extern "C" void KroDbutoString(int32_t value, char* text);
extern "C" void KroDwgScaletoString(double scale, char* text);
extern "C" int16_t KroStringtoDwgScale(char* text, double* result);
