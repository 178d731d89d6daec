// The attribute section of drawing files, answered by the attribute area.
#include "zrd/attribute_section.h"

attribute_section_entries attribute_section{};

int attribute_section_copy(int direction, int32_t file, const char* name, int32_t offset, int32_t* size) {
    if (attribute_section.copy_with_drawing == nullptr) {
        if (direction == 1) *size = 0;  // nothing written
        return 0;                       // and a section read is passed over
    }
    return attribute_section.copy_with_drawing(direction, file, name, offset, size);
}

int attribute_section_single() { return attribute_section.single_matches ? attribute_section.single_matches() : 0; }

void attribute_section_forget(const krd* drawing) {
    if (attribute_section.forget_drawing) attribute_section.forget_drawing(drawing);
}

void attribute_section_delete_files() {
    if (attribute_section.delete_files) attribute_section.delete_files();
}
