// The stored bytes of an embedded or linked object and its live form: binding the bytes
// to an object, saving an object to bytes, its picture, and releasing it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ole/ole_container.h"

struct kr_storage_sink;

// An object whose compound file is at least this long is not kept as bytes beside its
// storage: the drawing's save writes it from the storage (ole_entry::bytes_in_storage).
inline constexpr uint64_t kOleBytesApart = uint64_t{1} << 20;

// True when the bytes begin like a compound file.
bool ole_bytes_look_compound(const std::vector<uint8_t>& bytes);
// Binds the entry's bytes: kOleLive with entry->object set, or why not.
ole_state ole_entry_bind(ole_entry* entry);
// Binds the entry to the object whose stored bytes are the `size` at `bytes` (the entry's
// own bytes left alone). `in_storage` tells whether they are now kept in the object's
// storage alone (entry->bytes_in_storage set); else they remain the caller's to keep.
ole_state ole_entry_bind_bytes(ole_entry* entry, const uint8_t* bytes, size_t size, bool* in_storage);
// The same for stored bytes that lie in an open file of the file layer (the drawing's aux
// work file), `size` from `offset`: the object's storage is made from a private copy of
// them, its large streams left where they lie there (kr_storage_from_file), so nothing
// of the size of the object is made in memory. False, nothing bound, when no storage can
// be made so (bytes that are no sound compound file, no room for the copy): the caller
// reads the bytes and binds those.
bool ole_entry_bind_file(ole_entry* entry, int32_t file, int64_t offset, size_t size, ole_state* state,
                         bool* in_storage);
// The entry's stored bytes into a sink, their length first: from its storage when they are
// kept there. False when they cannot be written (the sink may hold a part).
bool ole_entry_write_bytes(const ole_entry* entry, kr_storage_sink& sink);
// Saves the entry's live object into fresh bytes; false (nothing changed) on failure.
bool ole_entry_save(ole_entry* entry);
// Records the storage the entry's live object was made or loaded on (a reference is
// taken; the one recorded before is let go).
void ole_entry_keep_storage(ole_entry* entry, void* storage);
// Saves the entry's live object when its bytes may not hold it as it stands (it ran, was
// told of a change, or is a link); true when the bytes are current.
bool ole_entry_save_changed(ole_entry* entry);
// The extent of the entry's live object in hundredths of a millimetre: false without one.
bool ole_entry_extent(const ole_entry* entry, int32_t* width, int32_t* height);
// Takes the entry's picture from its live object (left as it was when there is none).
void ole_entry_refresh_picture(ole_entry* entry);
// Releases the live object, if any.
void ole_entry_release(ole_entry* entry);
// An object of the old form (subtype 4) brought into today's form at its first bind: the
// old stream read from `stream` (just to the object's end) into a compound file, which
// becomes the entry's bytes and is bound. 0 (the entry is then of today's form, bound or
// kept as a sound object nothing here serves), or -99 after a box under the caption "Ole
// convert ole1to2" when no storage can be made or the stream is no such object; the
// entry is then left unbound.
int16_t ole_object_convert_ole1(ole_entry* entry, aux_stream* stream);

// What an object is: 0 none (not bound), 1 a static picture or a link without a source,
// 2 an embedded object, 5 a link with a source.
int ole_entry_kind(const ole_entry* entry);
// Runs the object's verb (0 the default, -1 show, -2 open): true when it ran.
bool ole_entry_activate(ole_entry* entry, int32_t verb);
// The name the current drawing gives its objects' servers as their container: its file's
// name, or "Untitled" for a drawing never saved (a server's questions name it).
std::string ole_container_object_name();
// Replaces the object by a static picture of it (kind 1): true when done.
bool ole_entry_make_static(ole_entry* entry);

// The close question for one object (the close commands clear `ole_links_asked` first):
// a changed object asks whether to update it; the answer is kept for every embedded object
// of the close, a link is asked about by its source's name. KRO_OK, or KRO_ABORT on Cancel.
int32_t ole_entry_close_question(ole_entry* entry);
