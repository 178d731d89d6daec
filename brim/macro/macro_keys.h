// Macro keys: the key codes and names, and the key file "CAD.KEY" that binds keys to
// compiled macros.
#pragma once
#include <cstdint>
#include <cstdio>

// The code of a key name ("a".."z", "0".."9", "f1".."f12", "ins", "del", "home",
// "end") with the Ctrl or Shift box; 0 when the name is not a key.
int16_t macro_key_code(const char* name, int16_t ctrl, int16_t shift);
// The name written for a key code ("ctrlC", "shiftF2", "?", ...) into 16 bytes.
void macro_key_name(int16_t code, char* out);
// Reads the next binding of a key file: 0 with the code and the macro path (260 bytes),
// or -1 at the end of the file. Lines too short to hold a binding are passed over.
int32_t macro_key_read(FILE* file, int16_t* code, char* macro);
// Binds `code` to `macro` in the key file of `folder`: the file is written anew beside
// the old one ("CAD.K$0") and renamed over it, under the lock file "KEYLOCK.TMP", so a
// reader sees the old or the new file and a failure leaves the old one. 1 or 0.
int32_t macro_key_assign(const char* folder, int16_t code, const char* macro);
// The macro bound to `code` in the key file of `folder`: 1 and the path, or 0.
int32_t macro_key_find(const char* folder, int16_t code, char* macro);
