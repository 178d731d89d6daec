// An add-on library run with -X: draws three upright lines and dimensions them as one
// associative continuous chain above them (KroObjDimension in associative mode), then
// says how many objects the call made. The interface's functions are found in the
// program that loads the library.
#include <cstdint>
#include <cstdio>
#include <string>
#include <cstring>
#include <vector>

#include "../../kr_assoc/kra_prims.h"
#include "../../kr_assoc/kra_record.h"

#include "kro_constants.h"
#include "kro_records.h"

struct osl;
typedef int32_t (*osl_callback)(int32_t event, osl* list, int32_t id1, int32_t id2);

extern "C" {
int16_t KroObjStartline(const KRO_DD_POINT* first, int16_t layer, int16_t style, int16_t weight, int16_t colour);
int32_t KroObjAddtoline(const KRO_DD_POINT* point, int16_t mode);
int32_t KroObjEndline(int16_t display, int16_t log, int16_t colour);
osl* KroCreateLocalOsl(int32_t colour, osl_callback callback, int32_t flags);
int32_t KroFreeLocalOsl(osl* list);
int16_t KroOslAdd(osl* list, const KRO_OSL_OBJECT* item, int16_t check);
int32_t KroOslCount(osl* list);
int16_t KroSetAssocMode(int16_t mode);
int16_t KroObjDimension(osl* list, int16_t type, void* record, osl* created);
void KroPutInfoMsg(const char* caption, const char* text);
int16_t KroEditMove(int32_t id, int32_t dx, int32_t dy, int16_t mode);
int32_t KroEditRotate(int32_t id, const KRO_DD_POINT* centre, double angle, int16_t mode);
int16_t KroVertexMove(int32_t id, int16_t vertex, int32_t x, int32_t y, int16_t pen, int16_t units, int16_t colour,
                      int32_t* new_id);
void KroObjScanInit(int16_t mode);
int32_t KroObjScan();
int16_t KroObjType(int32_t id, int16_t* kind, int16_t* layer);
int16_t KroObjInfo(int32_t id, void* buffer);
int16_t KroGetLinexy(int32_t id, int16_t n, KRO_DD_POINT* point, int16_t* flag);
int32_t KroGetAuxData(int32_t id, char* name, void* data, int32_t length);
int16_t KroGenerateDimension(int16_t type, void* record, int32_t* xs, int32_t* ys);
int16_t KroObjDup(osl* list, int32_t dx, int32_t dy, int16_t mode);
}

extern "C" int AssocChain() {
    osl* picked = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    osl* made = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    if (picked == nullptr || made == nullptr) return 0;
    for (int32_t i = 0; i < 3; ++i) {
        KRO_DD_POINT p{100 + 200 * i + 50 * i * i, 100};
        KroObjStartline(&p, 2, 0, 0, 4);
        p.y = 300;
        KroObjAddtoline(&p, static_cast<int16_t>(KRO_DRAWTO));
        const KRO_OSL_OBJECT item{KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE),
                                                static_cast<int16_t>(KRO_OBJECT_COLOR)),
                                  0, 0};
        KroOslAdd(picked, &item, static_cast<int16_t>(KRO_FALSE));
    }
    KroSetAssocMode(1);
    KRO_LINEAR_DIMENSION chain{};
    chain.dim_pts = {100, 400};
    const int16_t result = KroObjDimension(picked, static_cast<int16_t>(KRO_CONTINUOUS), &chain, made);
    KroSetAssocMode(0);
    char text[64];
    std::snprintf(text, sizeof text, "result %d made %d", result, KroOslCount(made));
    KroPutInfoMsg("dims", text);
    KroFreeLocalOsl(picked);
    KroFreeLocalOsl(made);
    return 1;
}

// ---- The room --------------------------------------------------------------------------
// Four walls of a room 400 by 300 units with its lower left corner at (150, 150); a chain
// above it measures the left and the right wall.
namespace {

struct room {
    int32_t left = 0, right = 0, top = 0, bottom = 0, chain = 0;
};

int32_t wall(KRO_DD_POINT a, KRO_DD_POINT b) {
    KroObjStartline(&a, 2, 0, 0, 4);
    KroObjAddtoline(&b, static_cast<int16_t>(KRO_DRAWTO));
    return KroObjEndline(static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE),
                         static_cast<int16_t>(KRO_OBJECT_COLOR));
}

// The walls and the chain of a drawing, found by their places.
room find_room() {
    room r;
    KroObjScanInit(0);
    for (int32_t id; (id = KroObjScan()) > 0;) {
        int16_t kind = 0, layer = 0;
        if (KroObjType(id, &kind, &layer) != KRO_OK) continue;
        if (kind == KRO_ASSOCDIMENSION) {
            r.chain = id;
            continue;
        }
        if (kind != KRO_LINESET) continue;
        KRO_DD_POINT a{}, b{};
        int16_t flag = 0;
        if (KroGetLinexy(id, 0, &a, &flag) != KRO_OK || KroGetLinexy(id, 1, &b, &flag) != KRO_OK) continue;
        if (a.x == b.x) (a.x < 300 ? r.left : r.right) = id;
        else (a.y < 300 ? r.bottom : r.top) = id;
    }
    return r;
}

// The chain's measure texts, joined by blanks.
std::string chain_texts(int32_t chain) {
    KRO_ASSOCDIMENSION_BUFFER info{};
    if (KroObjInfo(chain, &info) != KRO_OK || info.datasize <= 0) return "?";
    std::vector<uint8_t> r(static_cast<size_t>(info.datasize));
    char name[12] = {};
    if (KroGetAuxData(info.master_sgid, name, r.data(), info.datasize) != info.datasize) return "?";
    int32_t setup = 0;
    std::memcpy(&setup, r.data() + 72, 4);
    const size_t at = 72 + static_cast<size_t>(setup);
    std::vector<kra::prim> list;
    if (at >= r.size() || !kra::decode(r.data() + at, r.size() - at, &list)) return "?";
    std::string out;
    for (const kra::prim& p : list)
        if ((p.code == kra::kText || p.code == kra::kLeadText) && !p.text.empty()) out += (out.empty() ? "" : " ") + p.text;
    return out;
}

void say(const char* what, int32_t chain) {
    const std::string text = std::string(what) + ": " + chain_texts(chain);
    KroPutInfoMsg("room", text.c_str());
}

// The right wall moved 50 units right, the ends of the top and bottom walls with it.
void stretch(room& r) {
    KroEditMove(r.right, 50, 0, static_cast<int16_t>(KRO_OBJECT_COLOR));
    for (int32_t* w : {&r.top, &r.bottom}) {
        // The wall's end at the right wall.
        KRO_DD_POINT first{}, end{};
        int16_t flag = 0;
        KroGetLinexy(*w, 0, &first, &flag);
        KroGetLinexy(*w, 1, &end, &flag);
        const int16_t n = first.x > end.x ? 0 : 1;
        if (n == 0) end = first;
        int32_t made = 0;
        if (KroVertexMove(*w, n, end.x + 50, end.y, static_cast<int16_t>(KRO_DRAWTO), static_cast<int16_t>(KRO_ABS_UNITS),
                          static_cast<int16_t>(KRO_OBJECT_COLOR), &made) == KRO_OK)
            *w = made;
    }
}

}  // namespace

extern "C" int AssocRoom() {
    osl* picked = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    osl* made = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    room r;
    r.bottom = wall({150, 150}, {550, 150});
    r.right = wall({550, 150}, {550, 450});
    r.top = wall({550, 450}, {150, 450});
    r.left = wall({150, 450}, {150, 150});
    for (int32_t id : {r.left, r.right}) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(picked, &item, static_cast<int16_t>(KRO_FALSE));
    }
    KroSetAssocMode(1);
    KRO_LINEAR_DIMENSION chain{};
    chain.dim_pts = {150, 520};
    KroObjDimension(picked, static_cast<int16_t>(KRO_CONTINUOUS), &chain, made);
    KroSetAssocMode(0);
    KroFreeLocalOsl(picked);
    KroFreeLocalOsl(made);
    say("made", find_room().chain);
    return 1;
}

// Stretches the room, then turns it and its chain a quarter about the room's centre; each
// step says what the chain reads.
extern "C" int AssocRoomEdit() {
    room r = find_room();
    stretch(r);
    say("stretched", r.chain);
    const KRO_DD_POINT centre{375, 300};
    for (int32_t id : {r.left, r.right, r.top, r.bottom, r.chain})
        KroEditRotate(id, &centre, 90.0, static_cast<int16_t>(KRO_OBJECT_COLOR));
    say("turned", r.chain);
    return 1;
}

// Stretches the room once more (a drawing read back from its file).
extern "C" int AssocRoomStretch() {
    room r = find_room();
    stretch(r);
    say("stretched", r.chain);
    return 1;
}

// ---- An angle at a corner -------------------------------------------------------------
// Two walls meet at (150, 150) at 45 degrees; an associative angle measures them with its
// arc 130 units out. The upper wall then turns 45 degrees more about the corner, and the
// walls with their angle are copied 450 units to the right.
namespace {

// The texts of an associative object, joined.
std::string assoc_texts(int32_t id) {
    KRO_ASSOCDIMENSION_BUFFER info{};
    if (KroObjInfo(id, &info) != KRO_OK || info.datasize <= 0) return "?";
    std::vector<uint8_t> r(static_cast<size_t>(info.datasize));
    char name[12] = {};
    if (KroGetAuxData(info.master_sgid, name, r.data(), info.datasize) != info.datasize) return "?";
    int32_t setup = 0;
    std::memcpy(&setup, r.data() + 48, 4);
    const size_t at = 48 + static_cast<size_t>(setup);
    std::vector<kra::prim> list;
    if (at >= r.size() || !kra::decode(r.data() + at, r.size() - at, &list)) return "?";
    std::string out;
    for (const kra::prim& p : list)
        if ((p.code == kra::kText || p.code == kra::kLeadText) && !p.text.empty()) out += p.text;
    return out;
}

std::vector<int32_t> assoc_objects() {
    std::vector<int32_t> ids;
    KroObjScanInit(0);
    for (int32_t id; (id = KroObjScan()) > 0;) {
        int16_t kind = 0, layer = 0;
        if (KroObjType(id, &kind, &layer) == KRO_OK && kind == KRO_ASSOCDIMENSION) ids.push_back(id);
    }
    return ids;
}

}  // namespace

extern "C" int AssocAngle() {
    const int32_t lower = wall({150, 150}, {450, 150});
    const int32_t upper = wall({150, 150}, {362, 362});
    KRO_ANGULAR_DIMENSION d{};
    d.pick_pts = {400, 150};
    d.pick_pts_a = {330, 330};
    d.arc_point = {270, 200};
    d.line1_sid = lower;
    d.line2_sid = upper;
    KroSetAssocMode(1);
    KroGenerateDimension(static_cast<int16_t>(KRO_ANGULAR), &d, nullptr, nullptr);
    KroSetAssocMode(0);
    std::vector<int32_t> made = assoc_objects();
    const int32_t angle = made.empty() ? 0 : made.back();
    KroPutInfoMsg("angle", ("made: " + assoc_texts(angle)).c_str());
    const KRO_DD_POINT corner{150, 150};
    KroEditRotate(upper, &corner, 45.0, static_cast<int16_t>(KRO_OBJECT_COLOR));
    KroPutInfoMsg("angle", ("turned: " + assoc_texts(angle)).c_str());
    osl* all = KroCreateLocalOsl(KRO_OBJECT_COLOR, nullptr, 0);
    for (int32_t id : {lower, upper, angle}) {
        const KRO_OSL_OBJECT item{id, 0, 0};
        KroOslAdd(all, &item, static_cast<int16_t>(KRO_FALSE));
    }
    KroObjDup(all, 450, 0, static_cast<int16_t>(KRO_OBJECT_COLOR));
    KroFreeLocalOsl(all);
    made = assoc_objects();
    const int32_t copy = made.size() > 1 ? made.back() : 0;
    KroPutInfoMsg("angle", ("copied: " + std::to_string(made.size()) + " " + assoc_texts(copy)).c_str());
    return 1;
}

// ---- What a drawing's dimensions read ---------------------------------------------------
// Says the texts of every associative object of the drawing, in the order they are
// stored: each object's texts joined by blanks, the objects by "; ".
extern "C" int RoomTexts() {
    std::string out;
    for (const int32_t id : assoc_objects()) {
        KRO_ASSOCDIMENSION_BUFFER info{};
        std::string texts = "?";
        if (KroObjInfo(id, &info) == KRO_OK && info.datasize > 0) {
            std::vector<uint8_t> r(static_cast<size_t>(info.datasize));
            char name[12] = {};
            std::vector<kra::prim> list;
            const size_t at = KroGetAuxData(info.master_sgid, name, r.data(), info.datasize) == info.datasize
                                  ? kra::prims_at(r)
                                  : 0;
            if (at != 0 && kra::decode(r.data() + at, r.size() - at, &list)) {
                texts.clear();
                for (const kra::prim& p : list)
                    if ((p.code == kra::kText || p.code == kra::kLeadText) && !p.text.empty())
                        texts += (texts.empty() ? "" : " ") + p.text;
            }
        }
        out += (out.empty() ? "" : "; ") + texts;
    }
    KroPutInfoMsg("room", ("texts: " + out).c_str());
    return 1;
}
