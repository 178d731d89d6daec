// TrueType (outline) text objects: their layout, measures and text formats.
#pragma once
#include <cstddef>
#include <cstdint>


// The Rich Text Format and the plain text of a text frame's data (CADAUX subtype 5) as
// two global memory blocks: 0, or -99 with both null.
int32_t ttext_rtf_and_plain(const uint8_t* frame, int32_t length, HGLOBAL* rtf, HGLOBAL* text);
// Lays out a text of a type (KRO_TRUETYPE_RTF, or KRO_TRUETYPE_TEXT in the given font)
// and gives its width and height in drawing units: 0, or -99 with the error shown.
int32_t ttext_layout(int16_t type, const char* text, size_t length, const KRO_TRUETYPE_INFO* font, double size[2]);
