// Object identifiers: page index and sequence number packed into one signed 32-bit id.
//
// Pages 0-2146 give p * 1000000 + s; pages 2147-4291 give 2146000000 - p * 1000000 - s,
// which keeps their ids inside the signed range (below -1000000). -999999 to -1 name
// objects still being built in an open-object slot; 0 names nothing. The functions are
// inline: every lookup of an object runs them.
#pragma once
#include <cstdint>
#include <cstdlib>

typedef int32_t object_id;

inline constexpr int kMaxPages = 4292;        // page indices 0-4291
inline constexpr int kFirstHighPage = 2147;   // first page of the negative id form
inline constexpr int32_t kIdSeqLimit = 999900;  // the id counter may not pass this

// The sequence part: |id mod 1000000|.
inline int objid_seq(object_id id) { return std::abs(id % 1000000); }

// The id of sequence `seq` on page `page` (taken as a 16-bit value).
inline object_id objid_make(int seq, int page) {
    const int64_t p = static_cast<int16_t>(page);
    // Worked out in 64 bits: p * 1000000 alone passes the 32-bit range on high pages.
    const int64_t id = p < kFirstHighPage ? p * 1000000 + seq : int64_t{2146000000} - p * 1000000 - seq;
    return static_cast<object_id>(id);
}

// The page of a stored id; -1 for 0, temporary ids and -1000000.
inline int objid_page(object_id id) {
    if (id > 0) return id / 1000000;
    if (id < -1000000) return 2146 - id / 1000000;
    return -1;
}

// True for the temporary ids -999999 to -1.
inline bool objid_is_temp(object_id id) { return id >= -999999 && id <= -1; }

// True for ids that name a stored record: positive, or below -1000000.
inline bool objid_is_stored(object_id id) { return id > 0 || id < -1000000; }
