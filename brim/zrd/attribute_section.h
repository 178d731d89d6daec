// A drawing file carries the attribute database of a drawing in single-database mode in
// a section of its own. The attribute area fills these entries when the library loads;
// until then a drawing has no such section: nothing is read or written and nothing
// matches.
#pragma once
#include <cstdint>

struct krd;

struct attribute_section_entries {
    // Copies the section between the drawing file and the database (direction 0 read,
    // 1 write) at `offset`, `size` bytes read or written: 0, or -99.
    int (*copy_with_drawing)(int direction, int32_t file, const char* name, int32_t offset, int32_t* size);
    // 1 when the current drawing keeps its database in its file.
    int (*single_matches)();
    // Forgets what was kept of a drawing's section.
    void (*forget_drawing)(const krd* drawing);
    // Deletes the database files made from the section of the drawing being closed.
    void (*delete_files)();
};
extern attribute_section_entries attribute_section;

// The entries with their answers for a drawing without a section.
int attribute_section_copy(int direction, int32_t file, const char* name, int32_t offset, int32_t* size);
int attribute_section_single();
void attribute_section_forget(const krd* drawing);
void attribute_section_delete_files();
