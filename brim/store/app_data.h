// Application-data blocks: named blocks of bytes that add-on libraries and macros keep
// with a drawing, and the symbol attributes in the block "AVLIST". They live in a list
// owned by the drawing record and travel as section 9 of the drawing file.
#pragma once
#include <cstdint>

struct krd;

inline constexpr int kAppDataNameSize = 12;  // at most 11 characters and the zero
inline constexpr int kAppDataHeadSize = 20;  // link word, name, length (in the file)

// One block. In memory the link is a native pointer; in the file it is a 4-byte word
// (0 in the last block), written field by field.
struct app_data_block {
    app_data_block* next;
    char name[kAppDataNameSize];
    int32_t length;
};

// The block's bytes, which follow its head in the same allocation.
inline uint8_t* appdata_bytes(app_data_block* block) { return reinterpret_cast<uint8_t*>(block + 1); }
inline const uint8_t* appdata_bytes(const app_data_block* block) {
    return reinterpret_cast<const uint8_t*>(block + 1);
}

// The developer interface (export ordinals 682 and 683), on the current drawing.
// Names are compared without regard to case, each cut to 11 characters.
extern "C" int32_t KroSetAppData(const char* name, const void* data, uint32_t length);
extern "C" int32_t KroGetAppData(const char* name, void* buffer, int32_t* length);

// Writes (save 1) or reads (save 0) section 9 of a drawing file at `position`; the
// section size comes back on save and is given on load. 0 or -99; a failed load keeps
// the blocks read before the failure.
int appdata_io(int save, int32_t file, int32_t position, int32_t* size);
// Frees every block of the current drawing.
void appdata_free();
// Frees every block of a drawing, current or not.
void appdata_free_drawing(krd* drawing);
