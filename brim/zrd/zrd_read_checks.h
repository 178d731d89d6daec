// What the reader checks beside the sections themselves: where each page of the page
// section lies when the index is damaged, the pages left out, an empty layer table and
// the object id counter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Where a page of the page section may lie. The index gives each page's size; the pages
// follow one another, so a page's place is the sum of the sizes before it (`forward`)
// and also the section's end less the sizes from it on (`backward`). A size that cannot
// be a page's (negative, or over a page's room) leaves the places it would decide
// unknown (-1); pages on the other side of it are still found.
struct zrd_page_place {
    int32_t code;      // layer << 16 | page kind
    int32_t size;      // as the index gives it
    int64_t forward;   // -1 when unknown
    int64_t backward;  // -1 when unknown
};
// The places of the pages 0..highest from the index (8 bytes a page).
std::vector<zrd_page_place> zrd_page_places(const uint8_t* index, int highest, int64_t section_offset,
                                            int64_t section_size);
// Reads `count` bytes at `position` of a file of `file_size` bytes; false when they do
// not all lie in the file or the read comes short.
bool zrd_read_exact(int32_t file, int64_t file_size, int64_t position, void* buffer, int64_t count);
// A stored page's class: a known page kind, a layer the store can name (0-999), and
// never the class of emptied pages.
bool zrd_page_class_ok(int layer, int kind);
// Empties every page entry in use before a file's pages are read (buffers kept).
void zrd_pages_reset();
// Whether an index size can be a page's.
bool zrd_page_size_ok(int32_t size);

// The pages left out by the read in progress.
void zrd_bad_pages_clear();
void zrd_bad_page(int page, int layer);
bool zrd_bad_pages_any();
// The message that reports them: the bad-page message and the pages with their layers.
std::string zrd_bad_pages_text();

// A file whose layer table counts no layers: the drawing keeps the default layers, and
// the user is told.
void zrd_layer_table_repair();
// Takes the object id counter into the limits of the store (1 to the counter's limit):
// a counter out of them is set above every sequence number the pages hold and the user
// is told.
void zrd_id_counter_check();
