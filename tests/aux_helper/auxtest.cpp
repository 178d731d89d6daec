// The aux type "AUXTEST" for the aux tests: it records every event it is sent, answers
// as the test tells it, measures its data as a box (four int32 at the start of the data)
// and, as a dynamic type, writes four bytes of extra data on save ("X", the first data
// byte, the low byte of the id, "!") and reads them back on load. The core library's
// stream functions are found in the process that loads it.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "kro_record_types.h"
#include "win32.h"

struct aux_stream;
extern "C" int32_t KroObjCreateAux(const KRO_AUX_DEFN* definition);
extern "C" int32_t aux_stream_read(aux_stream* stream, void* buffer, int32_t count);
extern "C" int32_t aux_stream_write(aux_stream* stream, const void* buffer, int32_t count);

namespace {
struct event_seen {
    int16_t event;
    int32_t id;
    uint8_t first;  // the first data byte
    uint8_t extra[4];
    bool extra_read;
};
std::vector<event_seen> seen;
std::map<int16_t, int32_t> answers;
int16_t drawn_colour = 0;
int32_t draws = 0;
bool write_extra = false;
}  // namespace

extern "C" {

void auxtest_reset() {
    seen.clear();
    answers.clear();
    draws = 0;
    drawn_colour = 0;
    write_extra = false;
}
void auxtest_answer(int16_t event, int32_t answer) { answers[event] = answer; }
void auxtest_write_extra(int on) { write_extra = on != 0; }
int auxtest_event_count() { return static_cast<int>(seen.size()); }
void auxtest_event(int i, int16_t* event, int32_t* id, uint8_t* first, uint8_t* extra, int* extra_read) {
    const event_seen& e = seen.at(static_cast<size_t>(i));
    *event = e.event;
    *id = e.id;
    *first = e.first;
    std::memcpy(extra, e.extra, 4);
    *extra_read = e.extra_read ? 1 : 0;
}
int32_t auxtest_draws(int16_t* colour) {
    *colour = drawn_colour;
    return draws;
}

int32_t AuxNotify(int16_t event, int32_t id, void* data, aux_stream* stream) {
    event_seen e{event, id, data ? *static_cast<uint8_t*>(data) : uint8_t{0}, {0, 0, 0, 0}, false};
    if (write_extra && event == 2 && stream != nullptr) {
        const uint8_t extra[4] = {'X', e.first, static_cast<uint8_t>(id & 0xFF), '!'};
        aux_stream_write(stream, extra, 4);
    }
    if (write_extra && event == 1 && stream != nullptr) e.extra_read = aux_stream_read(stream, e.extra, 4) == 4;
    seen.push_back(e);
    auto it = answers.find(event);
    return it != answers.end() ? it->second : -998;
}

int32_t AuxDraw(int32_t, void*, int16_t colour) {
    ++draws;
    drawn_colour = colour;
    return 0;
}

int32_t AuxExtent(int32_t, void* data, int32_t* minimum, int32_t* maximum) {
    int32_t box[4];
    std::memcpy(box, data, sizeof box);
    minimum[0] = box[0];
    minimum[1] = box[1];
    maximum[0] = box[2];
    maximum[1] = box[3];
    return 0;
}

// Makes an aux data object as an add-on does: the type name and the data go into global
// memory blocks whose handles fill the record's 32-bit fields; the blocks are freed after
// the call. `name_room` is the name block's size (the name is cut to it, without a zero
// when it does not fit); `data_room` the data block's (0: no block, the field 0).
int32_t auxtest_create_through_interface(const char* type, const void* data, int32_t count, int32_t name_room,
                                         int32_t data_room) {
    HGLOBAL name = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(name_room));
    std::memcpy(GlobalLock(name), type, std::min<size_t>(std::strlen(type) + 1, static_cast<size_t>(name_room)));
    GlobalUnlock(name);
    HGLOBAL block{};
    if (data_room > 0) {
        block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(data_room));
        std::memcpy(GlobalLock(block), data, std::min(count, data_room));
        GlobalUnlock(block);
    }
    KRO_AUX_DEFN defn{count, 0, static_cast<int32_t>(name.v), static_cast<int32_t>(block.v), 10};
    const int32_t id = KroObjCreateAux(&defn);
    GlobalFree(name);
    if (block) GlobalFree(block);
    return id;
}

}  // extern "C"
