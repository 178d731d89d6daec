// The setup-block services add-ons reach by name: a setup block made from a dimension
// setup, where a record keeps its block, and the marker (or texture master) a record
// draws with; and the radius or diameter edit of a round dimension.
#include <cstring>
#include <string>
#include <vector>

#include "core/dim_setup_record.h"
#include "core/message_boxes.h"
#include "kra.h"
#include "kra_chain.h"
#include "kra_record.h"
#include "kro_constants.h"

using namespace kra;

namespace {
constexpr int kSetupBytes = 318;
constexpr int kTextureName = 32;  // the texture header's master name (12 characters)

bool dimension_type(int16_t type) { return (type >= 2 && type <= 5) || type == 8 || type == 9; }

// The block made last: it stays the library's until the next one is made.
std::vector<uint8_t> made;
}  // namespace

extern "C" void* KraCreateSetup(int16_t type, const void* setup) {
    if (!(type == 2 || type == 5 || type == 9 || type == 3 || type == 4 || type == 8)) {
        KroPutErrorMsg("Error: KraCreateSetup(), Wrong dim type!");
        return nullptr;
    }
    uint8_t empty[kSetupBytes] = {};
    made = setup_block(type, setup != nullptr ? static_cast<const uint8_t*>(setup) : empty, 0.0);
    return made.data();
}

extern "C" void* KraGetSetupPtr(void* record) {
    if (record == nullptr) return nullptr;
    int16_t type = 0;
    std::memcpy(&type, static_cast<const uint8_t*>(record) + kRecType, sizeof type);
    const int n = header_bytes(type);
    if (n < 0) {
        KroPutErrorMsg("Error: KraGetSetupPtr(), Wrong objecttype!");
        return nullptr;
    }
    return static_cast<uint8_t*>(record) + kRecHeader + n;
}

extern "C" int32_t KraGetSetupInfo(const void* record, int16_t type, char* name, int16_t* flag) {
    if (record == nullptr || name == nullptr || flag == nullptr) return kFailed;
    const auto* r = static_cast<const uint8_t*>(record);
    if (type == 10) {
        std::memcpy(name, r + kTextureName, 12);
        name[12] = '\0';
        *flag = name[0] != '\0' ? 1 : 0;
        return kDone;
    }
    if (!dimension_type(type)) {
        KroPutInfoMsg("KraGetSetupInfo", "Wrong objecttype to get info!");
        return kFailed;
    }
    int16_t flags = 0;
    std::memcpy(&flags, r + kRecFlags, sizeof flags);
    if (flags & kFlagSetup) {
        std::memcpy(name, r + kRecHeader + header_bytes(type) + 4, 12);
    } else {
        // A record without its own block draws with the drawing's marker.
        const dim_setup_record* s = dim_setup_current();
        if (s == nullptr) return kFailed;
        std::memcpy(name, s->marker_symbol, 12);
    }
    name[12] = '\0';
    *flag = 0;
    return kDone;
}

extern "C" int32_t KraModifyRadiDiamMeasure(void* body, int16_t index, const char* value, const int32_t* pick,
                                            void* list) {
    (void)index;
    (void)list;
    if (body == nullptr || value == nullptr) return kFailed;
    const int16_t type = handle_of(body).type;
    if (type != 4 && type != 8) return kFailed;
    return shape_modify_measure(body, value, pick);
}
