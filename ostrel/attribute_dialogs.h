// The symbol attribute dialogs: the definitions of a symbol's text attributes, and the
// values of one placed symbol. Both edit caller-owned records and hand the placing of an
// attribute back to the caller with DLG_ROW_BUTTON.
#pragma once
#include <cstdint>
#include <string>

#include "kro_records.h"
#include "symbol_attr_sets.h"
#include "win32.h"

// KRO_ATTRIBUTE_DISPLAY, one attribute definition of a symbol, is the developer
// interface's record; its flag bits:

inline constexpr int16_t ATTR_DISPLAY = 1, ATTR_PROMPT = 2, ATTR_EDIT = 4, ATTR_CHECK = 8;


// The text of a value type check: an empty text when `text` suits `type`, else the
// message that refuses it. Shared by both dialogs.
const char* attr_value_type_error(int16_t type, const std::string& text);

// Whether a value cell takes typing in an edit mode of the values dialog: 1 when the
// definition prompts, 2 when it may be edited, 3 when both, any other mode always.
bool attr_value_editable(int16_t mode, int16_t flags);

extern "C" int32_t CDlgAssignAttributes(attr_display_set* set, const char* symbol, int16_t* current,
                                        int16_t existing, int16_t flag, HWND parent);
extern "C" int32_t CDlgEditAttributes(const attr_display_set* definitions, uint8_t* values, const char* symbol,
                                      int16_t* current, int16_t mode, int16_t flag, HWND parent);
