// An embedded object's stored bytes come from drawing files of anywhere: whatever follows
// its record, reading it must keep the object (bound, damaged or empty) without reading
// outside the stream, and writing it back must give a well-formed count and bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_drawing.h"
#include "kro_constants.h"
#include "ole/ole_container.h"
#include "store/aux_records.h"
#include "store/aux_types.h"

namespace {
fuzz::scratch* work = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work = new fuzz::scratch("KROLEFUZZ");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::open_drawing()) return 0;
    std::vector<uint8_t> input(data, data + size);
    uint8_t record[kOleRecordBytes];
    ole_record_write(ole_aux_record{7, 0, 100, 100, 0}, record);
    aux_stream in{0, 0, input.data(), input.data() + input.size()};
    ole_aux_event(AUX_EVENT_LOAD, -990, record, &in);
    const ole_entry* entry = ole_entry_of(ole_record_read(record).object);
    if (entry == nullptr) __builtin_trap();
    std::vector<uint8_t> out(4 + entry->bytes.size());
    aux_stream back{0, 0, out.data(), out.data() + out.size()};
    if (ole_aux_event(AUX_EVENT_SAVE, -990, record, &back) != KRO_OK) __builtin_trap();
    int32_t count = 0;
    std::memcpy(&count, out.data(), 4);
    if (count != static_cast<int32_t>(entry->bytes.size())) __builtin_trap();
    ole_aux_event(AUX_EVENT_CLEAR, -990, record, nullptr);
    fuzz::close_drawings();
    return 0;
}
