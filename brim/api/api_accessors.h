// Accessors of the current drawing record and the application, and message texts handed
// to macros as handles (see api_accessors.cpp).
#pragma once
#include <cstdint>

#include "kro_records.h"

// The text a live handle from KroGetMsg names, or nullptr for any other number.
const char* message_text_of(int32_t handle);

extern "C" {
void KroGetWorldExtents(KRO_WORLD_RECT* out);
void KroGetDBExtents(KRO_WORLD_RECT* out);
void KroSetSymSaveEnable(int16_t on);
int16_t KroGetSymReload();
void KroSetSymReload(int16_t on);
int16_t KroGetSymbolRedraw();
int16_t KroSetSymbolRedraw(int16_t mode);
int16_t KroGetTextRedraw();
int16_t KroSetTextRedraw(int16_t on);
void KroSetDirty(int16_t on);
int16_t KroGetSpace();
int16_t KroSetSpace(int16_t space);
void KroDbGetUserName(char* name);
int16_t KroDbSetUserName(const char* name);
// Answers "*" when the drawing has a database password and "" when not: the password
// itself is never handed out.
void KroDbGetUserPassword(char* password);
int16_t KroDbSetUserPassword(const char* password);
int16_t KroSetProgMode(int16_t mode);
int16_t KroGetProgMode();
int32_t KroGetWindowHandle();
int16_t KroGetActiveCommand();
int16_t KroGetHighlightColor();
int16_t KroSetHighlightColor(int16_t colour);
int16_t KroGetPaths(char* buffer, int16_t kind, int16_t index);
int16_t KroSetPaths(const char* path, int16_t kind, int16_t index);
void KroGetDbPath(char* buffer);
void KroGetNetworkID(char* id);
int16_t KroGetErrno();
int16_t KroGetKrErrno();
// A handle naming the text of a message (live for the next 31 texts asked for).
int32_t KroGetMsg(int16_t id);
int16_t KroGetCharSetSize();
void KroGetCharSet(char* out, int16_t n);
int16_t KroSetDrawNode(int16_t on);
int16_t KroGetDrawNode(int16_t* on);
int16_t KroBasicCopyString(int32_t text, uint32_t variable);
// Fills a macro's string variable (the number the engine passes for it) with a text;
// KRO_ERROR when the number names no variable of the running call.
int16_t macro_string_set(uint32_t variable, const char* text);
}
