// Drawing passwords: the stored form of a password, the question when a drawing that
// has one is opened, and the head of a drawing file read to find it.
#pragma once
#include <cstdint>

// ---- The drawing password -----------------------------------------------------------------
inline constexpr int kPasswordHashSize = 13;     // the hash function's result
inline constexpr int kPasswordStoredSize = 8;    // characters 6-13 of it are kept
inline constexpr int kPasswordMaxLength = 8;
// The traditional DES-based crypt of the password (at most 8 characters count) with a
// two-character salt: a static 13-character text, valid until the next call.
const char* password_hash(const char* password, const char* salt);
// The 8 characters a drawing stores for a password, with its terminating zero.
void password_stored_form(const char* password, char out[kPasswordStoredSize + 1]);
// Asks for the password of the drawing whose head lies in the shared I/O buffer (the
// first `head_size` bytes of `file_name`), until it is given or the user cancels; sets
// the reload-symbols request. 0 accepted or no password; -99 cancelled.
int drawing_password_check(int16_t version, int16_t reload_symbols);
// For tests: the prompt's buffer of the typed text, which is wiped once it is hashed.
const char* password_typed_buffer();
// The head of a drawing file read into the shared I/O buffer (at most 20480 bytes): the
// bytes read, or -1 when the file cannot be opened.
int32_t drawing_head_read(const char* file_name);
