// Object identifiers: page index and sequence number packed into one signed 32-bit id.
//
// Pages 0-2146 give p * 1000000 + s; pages 2147-4291 give 2146000000 - p * 1000000 - s,
// which keeps their ids inside the signed range (below -1000000). -999999 to -1 name
// objects still being built in an open-object slot; 0 names nothing.
#pragma once
#include <cstdint>

typedef int32_t object_id;

inline constexpr int kMaxPages = 4292;        // page indices 0-4291
inline constexpr int kFirstHighPage = 2147;   // first page of the negative id form
inline constexpr int32_t kIdSeqLimit = 999900;  // the id counter may not pass this

// The sequence part: |id mod 1000000|.
int objid_seq(object_id id);
// The id of sequence `seq` on page `page` (taken as a 16-bit value).
object_id objid_make(int seq, int page);
// The page of a stored id; -1 for 0, temporary ids and -1000000.
int objid_page(object_id id);
// True for the temporary ids -999999 to -1.
bool objid_is_temp(object_id id);
// True for ids that name a stored record: positive, or below -1000000.
bool objid_is_stored(object_id id);
