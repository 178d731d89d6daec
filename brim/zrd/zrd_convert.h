// Drawing files older than version 2000 (versions 200 to 700), turned into the current
// forms: their heads step by step to the version-700 head, then its settings, layers and
// colours into the drawing; their fixed-size pages checked and their records converted
// to the current header and data (symbol libraries of old versions carry such records
// too). The heads' layouts are set out in docs/design.md ("Old drawing files").
#pragma once
#include <cstdint>

#include "store/object_header.h"

struct krd;

inline constexpr int kOldPageBytes = 2048;
inline constexpr int kOldHeaderShort = 56;  // 2D records
inline constexpr int kOldHeaderLong = 72;   // with the z values
inline constexpr int kOldLayerEntryBytes = 36;
inline constexpr int kOldLayerCount = 256;

// ---- Heads ---------------------------------------------------------------------------
inline constexpr int kOldHead200 = 422;     // the head of versions 200 to 350
inline constexpr int kOldTrailBytes = 44;   // after their layer data
inline constexpr int kOldHead400 = 12781;
inline constexpr int kOldHead500 = 14910;
inline constexpr int kOldHead510 = 15088;   // versions 510 and 600
inline constexpr int kOldHead700 = 15872;
inline constexpr int kOldSettingsBytes = 4633;
inline constexpr int kOldCounterBytes = 160;
inline constexpr int kOldPageSizeAt = 324;  // int16, heads before version 500

// Places in the heads (offsets from the file's start).
inline constexpr int kOld400Counters = 328, kOld400Settings = 488, kOld400Layers = 5121, kOld400Index = 12777;
inline constexpr int kOld400LayerBytes = 22;
inline constexpr int kOld500Counters = 328, kOld500Settings = 488, kOld500Layers = 5121, kOld500Index = 14906;
inline constexpr int kOldSectionTable = 328;  // 12 entries of 16 bytes, version 510 on
inline constexpr int kOld510Counters = 520, kOld510Settings = 680, kOld510Layers = 5313, kOld700Colours = 14529;
// The counters: the highest page index in use and the object id counter.
inline constexpr int kOldHighestPage = 0, kOldIdCounter = 4;
// Entries of the section table.
enum old_section_entry { OLD_SETTINGS = 1, OLD_LAYERS = 2, OLD_COLOURS = 3, OLD_FIRST_PAGE = 4,
                         OLD_PAGE_INDEX = 5, OLD_AUX = 6, OLD_ATTRDB = 7, OLD_APPDATA = 9 };

// Version 200, 300 or 301/350 files: their 422-byte head, settings block, layer data
// and trailing bytes read from `file` into a 400 head (kOldHead400 bytes). 0 or -99.
int zrd_convert_v200(int32_t file, int64_t file_size, uint8_t* head400);
int zrd_convert_v300(int32_t file, int64_t file_size, uint8_t* head400);
int zrd_convert_v301(int32_t file, int64_t file_size, uint8_t* head400);
// One head layout to the next: 400 to 500, 500 to 510, 510 to 700. `out` holds
// kOldHead700 bytes. 0 or -99.
int zrd_convert_v400(const uint8_t* head400, uint8_t* out);
int zrd_convert_v500(const uint8_t* head500, uint8_t* out);
int zrd_convert_v600(const uint8_t* head510, uint8_t* out);
// The 4633-byte settings block of a 700 head into the drawing's settings record (the
// highest page and the id counter come from the counters). 0 or -99.
int zrd_convert_settings(const uint8_t* old_settings);
// The eight references an old settings block keeps (from byte 2678: 128 bytes each, a
// name of 64 characters and two bits of state per layer; an empty name is no reference)
// as the drawing's reference table, with their windows and positions from the companion
// file `rfw_path` when it exists (128 bytes of eight windows, then 64 of eight positions).
// 0, or -99 when the table cannot be made (message 6608).
int zrd_convert_references(const uint8_t* old_settings, const char* rfw_path);
inline constexpr int kOldReferences = 2678, kOldReferenceBytes = 128, kOldReferenceCount = 8;
inline constexpr int kOldRfwBytes = 192;

// ---- Pages and records ----------------------------------------------------------------

// A page of a file older than version 500 (packed headers) in the version-500 form:
// each record's header unpacked to 56 or 72 bytes, its data by kind. The new used size
// comes back; -99 when a record cannot be unpacked or the result does not fit 2048 bytes.
int oldpage_convert_v400(const uint8_t* page, int used, uint8_t* out, int* out_used);
// A packed header (42 bytes, or 62 with z) as a 56- or 72-byte old header; its length.
int oldrec_unpack_header(const uint8_t* packed, uint8_t* out);

// The current header of an old record (56 or 72 bytes, its length at byte 42), on the
// given layer and page kind. 0, or -99 when the old header length is neither.
int oldrec_convert_header(const uint8_t* old, object_header* out, int layer, int page_kind);
// The current data of an old record's data, by kind: line sets decoded from their vertex
// code words into offsets from the reference point, instances widened from 40 to 64
// bytes, 3D line sets and faces from absolute 16-byte vertices into offsets, other kinds
// copied. `out` holds `room` bytes; the data's length comes back. 0, or -99 when the
// data is cut short or does not fit.
int oldrec_convert_data(const object_header* header, const uint8_t* old_data, int old_length, uint8_t* out, int room,
                        int* new_length);
// One old record (header, data, as long as the length at byte 32 says) as a current
// record padded to 8 bytes in `out`. 0 or -99.
int obj_convert_old_record(const uint8_t* old, int old_length, int layer, int page_kind, uint8_t* out, int room,
                           int* new_length);
// Checks of an old page (versions 500 and 510-700): pen values out of range repaired in
// place; version 500 and older also turn the characters of text records from the OEM
// code page into the Windows one. The free bytes of the page; 2048 (the whole page) when it is bad.
int oldpage_check_v500(int version, uint8_t* page, int used);
int oldpage_check_v600(uint8_t* page, int used);
// A checked old page's records as current records, back to back in `out`. 0, or -99 when
// a record cannot be converted or they do not fit.
int oldpage_convert_records(const uint8_t* page, int used, int layer, int page_kind, uint8_t* out, int room,
                            int* out_used, int* count);
// The 256 old layer entries of 36 bytes into the drawing's layer table.
void zrd_convert_layers(const uint8_t* old, krd* drawing);

// Reads a file of version 200 to 700 into the current drawing (whose page table exists):
// the head converted to the 700 head, then settings, references (with the companion
// ".RFW" file beside `file_name`), layers, colours, the pages (bad
// ones noted through zrd_bad_page) and the aux, attribute and application data. False
// when the file is damaged, of a version between these that never existed, or memory
// ran out.
bool zrd_read_old(const char* file_name, int32_t file, int64_t file_size, int version);
