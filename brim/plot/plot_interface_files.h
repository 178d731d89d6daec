// Plain file access for macros: open and close through the file layer, and a line read
// from a text stream with the carriage return of a CR LF ending dropped.
#pragma once
#include <cstdint>
#include <cstdio>

extern "C" {
// access 1 create or empty, 2 existing for reading, 3 open or create for reading and
// writing, else the file layer's own open code; share 1 none, 2 others read, 3 others
// write, 4 both, else none; report KRO_ON explains a failure to the user. The handle, or
// KRO_ERROR.
int32_t KroOpen(char* name, int16_t access, int16_t share, int16_t report);
int16_t KroClose(int32_t file);
// One line into `buffer` (size bytes, ended by a zero); null at the end of the stream.
char* KroFgets(char* buffer, int32_t size, FILE* stream);
}
