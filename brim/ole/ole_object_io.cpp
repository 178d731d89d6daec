// The stored bytes of an embedded or linked object and its live form.
#include "ole/ole_object_io.h"

#include <cstring>

namespace {
constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kCompoundHeader = 512;
}  // namespace

bool ole_bytes_look_compound(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= kCompoundHeader && std::memcmp(bytes.data(), kCompoundSignature, 8) == 0;
}

ole_state ole_entry_bind(ole_entry* entry) {
    if (entry == nullptr || entry->bytes.empty()) return kOleEmpty;
    if (!ole_bytes_look_compound(entry->bytes)) return kOleDamaged;
    // least form: no object runtime to bind to yet; the bytes are kept and written back.
    return kOleNoServer;
}

bool ole_entry_save(ole_entry* entry) {
    // least form: no object runtime; the bytes stay as they were read.
    return entry != nullptr && entry->object != nullptr && false;
}

// least form: no object runtime; nothing is ever bound, so nothing has an extent.
bool ole_entry_extent(const ole_entry*, int32_t*, int32_t*) { return false; }

void ole_entry_refresh_picture(ole_entry*) {}

void ole_entry_release(ole_entry* entry) {
    if (entry != nullptr) entry->object = nullptr;
}

int ole_entry_kind(const ole_entry* entry) {
    if (entry == nullptr || entry->state != kOleLive || entry->object == nullptr) return 0;
    // least form: no object runtime; nothing is ever bound.
    return 0;
}

// least form: no object runtime; nothing is ever bound, so nothing runs.
bool ole_entry_activate(ole_entry*, int32_t) { return false; }

// least form: no object runtime; nothing is ever bound, so nothing converts.
bool ole_entry_make_static(ole_entry*) { return false; }
