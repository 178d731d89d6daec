// Reading a drawing file's pages straight into their final place.
//
// A fresh page the size of a full one (the page buffer the store would give it is the
// largest) is not given a block of its own: such pages share one anonymous mapping made
// for the load, asked for huge pages, and runs of pages lying back to back in the file are
// read into it with one read each. The pages' memory is thus touched once, by the read
// itself, in a few large faults, instead of being cleared, faulted in 4 KiB at a time and
// copied. A page buffer in such a block is never grown (it already has the largest size)
// and freeing it is a no-op; the block goes when its drawing's pages go.
#pragma once
#include <cstdint>

struct krd;

// Reads ahead the pages of the index (8 bytes a page: class word, size) whose entry has no
// buffer yet and whose size makes a full-size page buffer, from the page section at
// `pages_offset` of the open file. What it could not read is left to the caller's own
// reading (zrd_page_read_ahead says which it read); it fails nothing.
void zrd_pages_read_ahead(int32_t file, int64_t pages_offset, const uint8_t* index, int highest);
// True when page `page` of the current drawing was filled by the last read-ahead.
bool zrd_page_read_ahead(int page);
// Gives back the shared page blocks of `drawing`; its page entries must no longer point
// into them (called where the store drops its page buffers).
void zrd_page_blocks_release(krd* drawing);
