// The ZRD drawing file: its layout, the writer and the reader.
//
// A file is a 320-byte head (319 bytes of text a person can read, then 0x1A), the
// version word, a directory of ten sections {offset, size} and the sections back to
// back: settings, layers, colours, references, settings strings, pages, page index, aux
// data, attribute database, application data. Every integer is little-endian. The
// reader distrusts the file: every count, offset and size is checked against the file
// and the memory it is read into before it is used.
#pragma once
#include <cstdint>

struct krd;

inline constexpr int32_t kZrdVersionBase = 13243546;  // the version word is version + this
inline constexpr int16_t kZrdVersion = 2000;
inline constexpr int kZrdHeadTextBytes = 319;
inline constexpr int kZrdVersionOffset = 320;
inline constexpr int kZrdDirectoryOffset = 324;
inline constexpr int kZrdSectionCount = 10;
inline constexpr int kZrdFirstSection = 404;
inline constexpr int kZrdColourBytes = 768;

enum zrd_section {
    ZRD_SETTINGS = 0,
    ZRD_LAYERS = 1,
    ZRD_COLOURS = 2,
    ZRD_REFERENCES = 3,
    ZRD_STRINGS = 4,
    ZRD_PAGES = 5,
    ZRD_PAGE_INDEX = 6,
    ZRD_AUX = 7,
    ZRD_ATTRDB = 8,
    ZRD_APPDATA = 9,
};

// Writes the current drawing to `file_name`; `drawing_name` is what the head's "File
// name is:" line shows (its folder and extension left out). 0; -98 when the file cannot
// be created; -99 when a write failed (the file is deleted and message 3104 shown).
int zrd_write(const char* file_name, const char* drawing_name);
// Writes bytes 0-323 (the head and the version word) of an open file. 0 or -99. The
// head of the automatic save's copy carries the line kZrdAutosaveMark after the version
// line, by which a copy is told from a drawing file of the user's.
int zrd_write_header(int32_t file, const char* drawing_name);
inline constexpr char kZrdAutosaveMark[] = "Automatic save copy\r\n";

// Reads a drawing file into the current drawing. 0; -96 when it was read but damaged
// pages were dropped (message 1556); -98 when it cannot be opened; -99 when it is
// damaged, of a version this program cannot read, or memory ran out (message 8847).
int zrd_read(const char* file_name, int keep_files);
// Reads the layer section at `offset` into the current drawing's tables. 0 or -99.
int zrd_read_layers(int32_t file, int32_t offset, int32_t size);
// 0 when the file's version (its word less `base`) lies in lowest..highest; -99 with
// message 3019 when not, -99 without message when the file cannot be read.
int zrd_check_version(const char* file_name, int32_t base, int lowest, int highest);
// Checks a page of records: repairs pen values out of range and counts the records.
// 0, or -99 when the page is dropped (used and count 0): a used size outside 1-30720,
// or a record whose length is not a multiple of 8 of at least its header, or does not
// fit what remains of the page.
int page_check(uint8_t* buffer, int16_t* used, int16_t* count);

// 1 when the last file read began with the maker's mark "M Q R".
int zrd_maker_mark();
// Clears the copy of an old file's section table.
void zrd_old_sections_clear();
// Frees what the drawing files keep for a drawing beside its store (aux bindings and
// file, application data, a kept attribute database section).
void zrd_drawing_free(krd* drawing);
