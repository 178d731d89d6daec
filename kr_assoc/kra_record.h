// The stored record of an associative object ("kr_assoc" aux data) and the 14-byte handle
// that is the body of its kind-14 object: byte layout, reading and rewriting, and the
// local reference lists that handles name by number.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kro_records.h"

namespace kra {

inline constexpr int16_t kDone = 2;
inline constexpr int16_t kFailed = 3;
inline constexpr int32_t kVersion = 701;

// Record offsets.
inline constexpr int kRecType = 4;
inline constexpr int kRecExtents = 6;  // left, top, right, bottom
inline constexpr int kRecTotal = 22;
inline constexpr int kRecRefCount = 26;
inline constexpr int kRecFlags = 30;
inline constexpr int kRecHeader = 32;
inline constexpr int16_t kFlagSetup = 1;
inline constexpr int16_t kFlagModelSpace = 2;

// Chain header fields (record offsets).
inline constexpr int kChainOffsetX = 32;
inline constexpr int kChainOffsetY = 40;
inline constexpr int kChainAnchor = 48;
inline constexpr int kChainOrigin = 56;
inline constexpr int kChainDirection = 64;

// The body of a kind-14 object. Its reference list is a number that the library maps to
// a local selection list while the drawing is open.
#pragma pack(push, 1)
struct handle {
    int32_t size;
    int32_t aux_id;
    int32_t refs;
    int16_t type;
};
#pragma pack(pop)
static_assert(sizeof(handle) == 14);

inline handle handle_of(const void* body) {
    handle h;
    std::memcpy(&h, body, sizeof h);
    return h;
}
inline void handle_put(void* body, const handle& h) { std::memcpy(body, &h, sizeof h); }

// Little-endian fields of a byte block (the machines we build for are little-endian; the
// store checks it at start).
template <class T>
T get(const std::vector<uint8_t>& b, size_t at) {
    T v{};
    if (at + sizeof v <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
template <class T>
void put(std::vector<uint8_t>& b, size_t at, T v) {
    if (at + sizeof v > b.size()) b.resize(at + sizeof v);
    std::memcpy(b.data() + at, &v, sizeof v);
}
template <class T>
void append(std::vector<uint8_t>& b, T v) {
    put(b, b.size(), v);
}

// The record's extents in its fixed head.
void put_extents(std::vector<uint8_t>& r, const KRO_WORLD_RECT& box);

// Bytes of the type header that follows the fixed head: -1 for a type without one.
int header_bytes(int16_t type);
bool chain_type(int16_t type);

// The record of a handle, read whole: false when the aux data cannot be read or its size
// differs from the handle's.
bool read(const handle& h, std::vector<uint8_t>* record);
// Rewrites the record (its total-size field set first) and the handle's size.
bool write(void* body, handle* h, std::vector<uint8_t>* record);

// Where the setup block, the primitive list and the reference list begin; 0 when the
// record is too short for what its fields claim.
size_t setup_at(const std::vector<uint8_t>& r);
size_t prims_at(const std::vector<uint8_t>& r);
size_t refs_at(const std::vector<uint8_t>& r);

// ---- Setup blocks -------------------------------------------------------------------
// The stored setup block of a type made from a 318-byte dimension setup (lengths kept in
// paper units); `marker_size` in paper units.
std::vector<uint8_t> setup_block(int16_t type, const uint8_t* dim_setup, double marker_size);
// Copies a stored block back into a dimension setup (lengths in drawing units): false
// when the block cannot be read.
bool setup_from_block(int16_t type, const uint8_t* block, size_t size, int32_t version, uint8_t* dim_setup);
// The marker symbol named by a record's setup block ("" when none).
std::string marker_name(const std::vector<uint8_t>& r);
// Drawing units per paper unit at the current drawing scale.
double paper_factor();

// ---- Reference lists ----------------------------------------------------------------
// One reference: an object, whole (no vertex numbers) or some of its vertices (from 1).
struct ref_entry {
    int32_t id;
    std::vector<int16_t> vertices;
};

// A new local list for the object whose record is the aux data object `owner` (its
// number, 0 when none can be made), the list a number names, and its release. The list is
// registered for the store's notices: a referenced object removed, changed or replaced
// puts it on the dirty list.
int32_t refs_new(int32_t owner);
void refs_set_owner(int32_t number, int32_t owner);
void* refs_list(int32_t number);
void refs_free(int32_t number);
// Whether a number names a live list of the current drawing made for the record `owner`:
// a number read from a file names a list of the session that saved it, never one of these.
bool refs_owned(int32_t number, int32_t owner);
// The lists alive now.
int32_t refs_live();
// Adds a reference to a list; objects that no longer exist are left out.
void refs_add(int32_t number, const ref_entry& e);
// The vertices a list refers to one by one, where they were when last looked at.
struct ref_point {
    int32_t id;
    int16_t vertex;  // from 1
    KRO_DD_POINT at;
};
std::vector<ref_point> refs_points_seen(int32_t number);

// ---- Opening and closing walls ----------------------------------------------------------
// Whether a cut is under way (between KraInitOpenSegment and KraFinishOpenSegment).
bool open_segment_running();
// Points the list at the pieces a cut made of the line sets it measured (`stored`: the ids
// of the record's stored references, before the cut).
void open_segment_repair(int32_t number, const std::vector<int32_t>& stored);
// The stored reference list block of a list, vertex numbers included.
std::vector<uint8_t> refs_block(int32_t number);
// Stores a newly built record `r` (its head, type fields, setup and primitive blocks
// filled): appends the reference list's block, sets the total and makes it the drawing's
// aux data object, which then owns the list. kDone with the handle written to `out`;
// kFailed with the list freed.
int32_t record_store_new(std::vector<uint8_t>& r, int16_t type, int32_t number, void* out);
// The entries and the ids of a record's stored reference list block.
std::vector<ref_entry> refs_entries(const std::vector<uint8_t>& r);
std::vector<int32_t> refs_ids(const std::vector<uint8_t>& r);
// The record with its stored reference list replaced by the list's, and its count
// renewed: false when the record's block cannot be found.
bool refs_store(std::vector<uint8_t>& r, int32_t number);

// ---- The dirty list ---------------------------------------------------------------------
// Reference lists whose objects changed since the last update pass; each at most once.
void dirty_mark(int32_t number);
bool dirty_has(int32_t number);
bool dirty_any();
void dirty_clear();
// Takes one list off the dirty list (its object was regenerated).
void dirty_unmark(int32_t number);

}  // namespace kra
