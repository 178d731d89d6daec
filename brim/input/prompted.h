// Prompted input of the developer interface: points, texts, numbers and yes/no answers
// through the same input engine as the interactive commands.
#pragma once
#include <cstdint>

#include "kro_records.h"

extern "C" {
int16_t KroGetPoint(const char* prompt, KRO_DD_POINT* point, int16_t* button_hit, int16_t* menu_hit);
int16_t KroGet3DPoint(const char* prompt, KRO_DDD_POINT* point, int16_t* button_hit, int16_t* menu_hit);
int16_t KroGetString(const char* prompt, int16_t length, const char* default_text, char* text);
int16_t KroGetResponse(const char* prompt, int16_t default_answer);
// The form macros call: the default answer is read from the macro's variable.
int16_t macro_KroGetResponse(const char* prompt, int16_t* default_answer);
int16_t KroGetDouble(const char* prompt, double low, double high, int16_t decimals, double* value);
int16_t KroGetLong(const char* prompt, int32_t low, int32_t high, int32_t* value);
int16_t KroGetDist(const char* prompt, int32_t low, int32_t high, int32_t* value);
int16_t KroGetShort(const char* prompt, int16_t low, int16_t high, int16_t* value);
}
