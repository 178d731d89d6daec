// Application-data blocks of the current drawing.
#include "store/app_data.h"

#include <cstring>

#include "core/api_address.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kro_constants.h"
#include "store/store.h"

namespace {

// Keeps named byte blocks in a singly linked list that hangs from the drawing record, and moves
// them between that list, callers' buffers and a file. Set and get cut the given name alike and
// then search by the link that points at the block, so the first block needs no case of its own.
// New blocks go to the tail, and saving walks from the head, so the list order survives a save and
// load. Loading appends to whatever the list already holds, without looking for equal names.
constexpr int32_t kOutOfMemory = -936;

// The name as it is stored and compared: cut to 11 characters.
void stored_name(const char* name, char out[kAppDataNameSize]) {
    // The zero fill ends the name and defines the unused bytes, which are later copied into the
    // block and written to the file whole.
    std::memset(out, 0, kAppDataNameSize);
    for (int i = 0; i < kAppDataNameSize - 1 && name[i] != '\0'; ++i) out[i] = name[i];
}

// Only a to z are folded, so bytes above 127 must match exactly. The walk ends at a shared zero or
// after the full field.
bool same_name(const char* a, const char* b) {
    for (int i = 0; i < kAppDataNameSize; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        const int fx = (x >= 'a' && x <= 'z') ? x - 32 : x, fy = (y >= 'a' && y <= 'z') ? y - 32 : y;
        if (fx != fy) return false;
        if (x == '\0') return true;
    }
    return true;
}

// The link that points at the block named `name` (or at the list's end when none is).
app_data_block** find_link(krd* drawing, const char* key) {
    // Returns the address of the link, so a caller can unlink or replace the block by writing
    // through it. Of two blocks with equal names the earlier one is found.
    app_data_block** link = &drawing->app_data;
    while (*link != nullptr && !same_name((*link)->name, key)) link = &(*link)->next;
    return link;
}

app_data_block* block_alloc(uint32_t length) {
    // The limit keeps head plus bytes within 31 bits, so neither the 32-bit sum nor the signed
    // length field can overflow.
    if (length > 0x7FFFFFFFu - sizeof(app_data_block)) return nullptr;
    return static_cast<app_data_block*>(mem_alloc(static_cast<uint32_t>(sizeof(app_data_block) + length)));
}

void append(krd* drawing, app_data_block* block) {
    app_data_block** link = &drawing->app_data;
    while (*link != nullptr) link = &(*link)->next;
    block->next = nullptr;
    *link = block;
}

void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
int32_t get_i32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Equal length overwrites in place, another length reallocates, and an unknown name appends a
// block. Length 0 removes a block that holds bytes, but makes an empty block when the name is not
// in the list.
extern "C" int32_t KroSetAppData(const char* name, const void* data, uint32_t length) {
    if (cur_krd == nullptr || name == nullptr) return KRO_ABORT;
    if (length > 0 && data == nullptr) return KRO_ERROR;
    if (!api_array_fits(data, length, 1)) return KRO_ERROR;
    char key[kAppDataNameSize];
    stored_name(name, key);
    app_data_block** link = find_link(cur_krd, key);
    app_data_block* block = *link;
    if (block != nullptr && static_cast<uint32_t>(block->length) == length) {
        if (length > 0) std::memmove(appdata_bytes(block), data, length);
    } else if (block != nullptr && length == 0) {
        *link = block->next;
        mem_free(block);
    } else if (block != nullptr) {
        if (length > 0x7FFFFFFFu - sizeof(app_data_block)) return kOutOfMemory;
        // Reallocation may move the block, so the link is rewritten, but only after the null test.
        auto* grown = static_cast<app_data_block*>(
            mem_realloc(block, static_cast<uint32_t>(sizeof(app_data_block) + length)));
        if (grown == nullptr) return kOutOfMemory;
        *link = grown;
        grown->length = static_cast<int32_t>(length);
        std::memcpy(appdata_bytes(grown), data, length);
    } else {
        block = block_alloc(length);
        if (block == nullptr) return kOutOfMemory;
        std::memcpy(block->name, key, kAppDataNameSize);
        block->length = static_cast<int32_t>(length);
        if (length > 0) std::memcpy(appdata_bytes(block), data, length);
        append(cur_krd, block);
    }
    // Null marks the drawing as modified without naming an object.
    obj_mark_modified(nullptr);
    return KRO_OK;
}

// The length is room on entry and the block's full size on return. With room 10 and a block of 25
// bytes, 10 are copied, the length becomes 25 and the result is KRO_WARNING.
extern "C" int32_t KroGetAppData(const char* name, void* buffer, int32_t* length) {
    if (cur_krd == nullptr) return KRO_ABORT;
    if (name == nullptr || length == nullptr) return KRO_ERROR;
    char key[kAppDataNameSize];
    stored_name(name, key);
    const app_data_block* block = *find_link(cur_krd, key);
    if (block == nullptr) return KRO_ERROR;
    const int32_t room = *length > 0 ? *length : 0;
    if (!api_array_fits(buffer, room, 1)) return KRO_ERROR;
    const int32_t copied = room < block->length ? room : block->length;
    if (copied > 0 && buffer != nullptr) std::memcpy(buffer, appdata_bytes(block), copied);
    *length = block->length;
    return room < block->length ? KRO_WARNING : KRO_OK;
}

int appdata_io(int save, int32_t file, int32_t position, int32_t* size) {
    if (cur_krd == nullptr) return -99;
    if (file_seek(file, position, 0) != static_cast<uint32_t>(position)) return -99;
    uint8_t head[kAppDataHeadSize];
    if (save) {
        int64_t total = 0;
        for (const app_data_block* b = cur_krd->app_data; b != nullptr; b = b->next) {
            // Loading does not read this word; it counts down the section size instead.
            put_i32(head, b->next != nullptr ? 1 : 0);
            std::memcpy(head + 4, b->name, kAppDataNameSize);
            put_i32(head + 16, b->length);
            if (file_write(file, head, sizeof head) != kAppDataHeadSize) return -99;
            if (b->length > 0 && file_write(file, appdata_bytes(b), static_cast<uint32_t>(b->length)) != b->length) return -99;
            total += kAppDataHeadSize + static_cast<int64_t>(b->length);
            if (total > 0x7FFFFFFF) return -99;
        }
        *size = static_cast<int32_t>(total);
        return 0;
    }
    int64_t remaining = *size;
    while (remaining > 0) {
        // The blocks must fill the section exactly: two blocks of 5 and 0 bytes take 45, and a
        // size of 50 would fail here with 5 left.
        if (remaining < kAppDataHeadSize) return -99;
        if (file_read(file, head, sizeof head) != kAppDataHeadSize) return -99;
        const int32_t length = get_i32(head + 16);
        // Checked before allocating, so a length from the file cannot reach past its section.
        if (length < 0 || length > remaining - kAppDataHeadSize) return -99;
        app_data_block* block = block_alloc(static_cast<uint32_t>(length));
        if (block == nullptr) return -99;
        std::memcpy(block->name, head + 4, kAppDataNameSize);
        block->name[kAppDataNameSize - 1] = '\0';
        block->length = length;
        if (length > 0 && file_read(file, appdata_bytes(block), static_cast<uint32_t>(length)) != length) {
            mem_free(block);
            return -99;
        }
        // Linked only once its bytes are read, so a block cut short never enters the list.
        append(cur_krd, block);
        remaining -= kAppDataHeadSize + static_cast<int64_t>(length);
    }
    return 0;
}

void appdata_free_drawing(krd* drawing) {
    if (drawing == nullptr) return;
    for (app_data_block* b = drawing->app_data; b != nullptr;) {
        app_data_block* next = b->next;
        mem_free(b);
        b = next;
    }
    drawing->app_data = nullptr;
}

void appdata_free() { appdata_free_drawing(cur_krd); }
