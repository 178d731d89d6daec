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
#include <vector>

#include "zrd/zrd_read_checks.h"

struct krd;

// Reads ahead the pages whose entry has no buffer yet and whose size makes a full-size
// page buffer, each from its forward place (zrd_page_places) where that lies inside the page
// section at `section_offset`, of `section_size` bytes. What it could not read is left to
// the caller's own reading (zrd_page_read_ahead says which it read, and where from); it
// fails nothing and checks nothing.
void zrd_pages_read_ahead(int32_t file, const std::vector<zrd_page_place>& places, int64_t section_offset,
                          int64_t section_size);
// True when page `page` of the current drawing was filled by the last read-ahead from the
// file's bytes at `at`.
bool zrd_page_read_ahead(int page, int64_t at);
// Gives back the shared page blocks of `drawing`; its page entries must no longer point
// into them (called where the store drops its page buffers).
void zrd_page_blocks_release(krd* drawing);
