// Records, pages and layer tables of drawing files older than version 2000, turned into
// the current forms. The reader does not take old files whole (where their heads keep
// the settings and the page count is not known here); these steps serve the parts of
// them that are known: old records (symbol libraries of old versions carry them too),
// old pages and the old layer table.
#pragma once
#include <cstdint>

#include "store/object_header.h"

struct krd;

inline constexpr int kOldPageBytes = 2048;
inline constexpr int kOldHeaderShort = 56;  // 2D records
inline constexpr int kOldHeaderLong = 72;   // with the z values
inline constexpr int kOldLayerEntryBytes = 36;
inline constexpr int kOldLayerCount = 256;

// The current header of an old record (56 or 72 bytes, its length at byte 42), on the
// given layer and page kind. 0, or -99 when the old header length is neither.
int oldrec_convert_header(const uint8_t* old, object_header* out, int layer, int page_kind);
// The current data of an old record's data, by kind: line sets decoded from their vertex
// code words into offsets from the reference point, instances widened from 40 to 64
// bytes, other kinds copied. `out` holds `room` bytes; the data's length comes back.
// 0, or -99 when the data is cut short, does not fit, or its old layout is not known
// (3D line sets and faces).
int oldrec_convert_data(const object_header* header, const uint8_t* old_data, int old_length, uint8_t* out, int room,
                        int* new_length);
// One old record (header, data, as long as the length at byte 32 says) as a current
// record padded to 8 bytes in `out`. 0 or -99.
int obj_convert_old_record(const uint8_t* old, int old_length, int layer, int page_kind, uint8_t* out, int room,
                           int* new_length);
// Checks of an old page (versions 500 and 510-700): pen values out of range repaired in
// place. The free bytes of the page; 2048 (the whole page) when it is bad.
int oldpage_check_v500(int version, uint8_t* page, int used);
int oldpage_check_v600(uint8_t* page, int used);
// A checked old page's records as current records, back to back in `out`. 0, or -99 when
// a record cannot be converted or they do not fit.
int oldpage_convert_records(const uint8_t* page, int used, int layer, int page_kind, uint8_t* out, int room,
                            int* out_used, int* count);
// The 256 old layer entries of 36 bytes into the drawing's layer table.
void zrd_convert_layers(const uint8_t* old, krd* drawing);
