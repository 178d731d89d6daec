// The stored bytes of an embedded or linked object and its live form: binding the bytes
// to an object, saving an object to bytes, its picture, and releasing it.
#pragma once
#include <cstdint>
#include <vector>

#include "ole/ole_container.h"

// True when the bytes begin like a compound file.
bool ole_bytes_look_compound(const std::vector<uint8_t>& bytes);
// Binds the entry's bytes: kOleLive with entry->object set, or why not.
ole_state ole_entry_bind(ole_entry* entry);
// Saves the entry's live object into fresh bytes; false (nothing changed) on failure.
bool ole_entry_save(ole_entry* entry);
// Takes the entry's picture from its live object (left as it was when there is none).
void ole_entry_refresh_picture(ole_entry* entry);
// Releases the live object, if any.
void ole_entry_release(ole_entry* entry);
