// The drawings of the embedding scenarios:
//
//   ole_scenario_tool make FILE [empty] [tall] [fine] [damaged] [unknown]
//       a drawing in inches (1 point a unit, 100 with `fine`) whose view shows one unit a pixel, centred on
//       (400, 300), with a 200 x 100 rectangle from (100, 100) (none with `empty`; 100 x 300
//       with `tall`, and a line across it); with `damaged` an embedded
//       object of 150 x 80 at (350, 120) whose stored bytes are no compound file (700
//       bytes of 0x33); with `unknown` one at (350, 300) whose bytes are a compound file
//       of a class nothing here serves, holding a stream "CONTENTS" of 3000 bytes 0x5A;
//       with `badcontents` an embedded drawing at (350, 120) whose "CONTENTS" is no block
//       of drawing objects (600 bytes 0x44), so its activation fails; with `old` an
//       embedded drawing of the old form (subtype 4) at (350, 120), 150 x 80, its stream
//       written byte by byte as an older container wrote it: class "MQR.KORVELIN", 64
//       native bytes, and a metafile picture of a blue box crossed by a red line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../objects/tool/scratch_drawing.h"
#include "kro_constants.h"
#include "ole/ole_clipboard.h"
#include "ole/ole_container.h"
#include "store/aux_records.h"
#include "store/transform.h"
#include "symbols/symbol_interface.h"
#include "win/ole.h"
#include "zrd/zrd.h"

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "ole_scenario_tool: %s\n", text.c_str());
    return 1;
}

// A line set from (100, 100) through the steps given (x, y, 0 each).
bool add_lines(const std::vector<int32_t>& steps) {
    app->current_point[0] = 100;
    app->current_point[1] = 100;
    app->current_point[2] = 0;
    const int32_t t = obj_begin(KIND_LINESET, 2, 0);
    if (t == kStoreOff) return false;
    std::vector<uint8_t> body = {static_cast<uint8_t>(steps.size() / 3), 0, 0, 0};
    for (const int32_t w : steps)
        for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    if (obj_add_data(t, body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size())) return false;
    const object_id id = obj_end(t, 1, 0, 0);
    return id > 0 && obj_recalc_extents(id) == 0;
}

bool add_rectangle(bool tall) {
    if (!tall) return add_lines({200, 0, 0, 200, 100, 0, 0, 100, 0, 0, 0, 0});
    return add_lines({100, 0, 0, 100, 300, 0, 0, 300, 0, 0, 0, 0}) && add_lines({100, 300, 0});
}

bool add_object(const std::vector<uint8_t>& stored, int32_t x, int32_t y) {
    const int32_t handle = ole_entry_new(cur_krd);
    ole_entry_of(handle)->bytes = stored;
    uint8_t record[kOleRecordBytes];
    ole_record_write(ole_aux_record{7, 0, 150, 80, handle}, record);
    const object_id aux = aux_create_object("CADAUX", record, kOleRecordBytes, 38, 10);
    if (aux <= 0) return false;
    const KRO_DDD_POINT at{x, y, 0};
    return KroPutInstance(aux, &at, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, KRO_FALSE) > 0;
}

std::vector<uint8_t> unknown_class_storage() {
    const CLSID unknown = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    kr_com_ptr<ILockBytes> lock_bytes;
    kr_com_ptr<IStorage> storage;
    kr_com_ptr<IStream> stream;
    if (FAILED(CreateILockBytesOnHGlobal(HGLOBAL(), TRUE, lock_bytes.out())) ||
        FAILED(StgCreateDocfileOnILockBytes(lock_bytes.get(), kCreate, 0, storage.out())) ||
        FAILED(storage->CreateStream(u"CONTENTS", kCreate, 0, 0, stream.out())) ||
        FAILED(WriteClassStg(storage.get(), unknown)))
        return {};
    const std::string content(3000, '\x5A');
    ULONG written = 0;
    stream->Write(content.data(), static_cast<ULONG>(content.size()), &written);
    stream.reset();
    std::string out;
    if (FAILED(storage->Commit(STGC_DEFAULT)) || FAILED(kr_storage_to_bytes(storage.get(), &out))) return {};
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::string le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}
std::string counted(const std::string& t) {
    return t.empty() ? le32(0) : le32(static_cast<uint32_t>(t.size() + 1)) + t + '\0';
}

// The picture of the old object: a blue box crossed by a red line, 150 x 80.
std::string old_picture_bits() {
    HDC dc = CreateMetaFile(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 150, 80, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HPEN pen = CreatePen(PS_SOLID, 4, RGB(255, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Rectangle(dc, 0, 0, 150, 80);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 150, 80);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
    HMETAFILE mf = CloseMetaFile(dc);
    std::string bits(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
    GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(mf);
    return bits;
}

// The stream of an embedded object of the old form, field by field.
std::string old_stream() {
    const std::string bits = old_picture_bits();
    std::string native;
    for (int i = 0; i < 64; ++i) native.push_back(static_cast<char>(i));
    return le32(0x0501) + le32(2) + counted("MQR.KORVELIN") + counted("PLAN.ZRD") + counted("") +
           le32(static_cast<uint32_t>(native.size())) + native + le32(0x0501) + le32(5) + counted("METAFILEPICT") +
           le32(3810) + le32(static_cast<uint32_t>(-2032)) + le32(static_cast<uint32_t>(bits.size() + 8)) +
           std::string("\x08\x00\xE2\x0E\xF0\x07\x00\x00", 8) + bits;
}

// The drawing's object of the old form is written as its stream alone (no count before
// it), as an older program wrote it; every other aux object as the program writes it.
std::string g_old_stream;
aux_notify_fn g_cadaux_notify = nullptr;
int32_t old_form_notify(int16_t event, int32_t id, void* data, aux_stream* stream) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (event == AUX_EVENT_SAVE && bytes != nullptr && bytes[0] == 4 && bytes[1] == 0) {
        const auto n = static_cast<int32_t>(g_old_stream.size());
        return aux_stream_write(stream, g_old_stream.data(), n) == n ? KRO_OK : KRO_ERROR;
    }
    return g_cadaux_notify(event, id, data, stream);
}

bool add_old_object(int32_t x, int32_t y) {
    g_old_stream = old_stream();
    uint8_t record[kOleRecordBytes];
    ole_record_write(ole_aux_record{4, 0, 150, 80, 0}, record);
    const object_id aux = aux_create_object("CADAUX", record, kOleRecordBytes, 38, 10);
    if (aux <= 0) return false;
    const KRO_DDD_POINT at{x, y, 0};
    aux_type* type = aux_type_find("CADAUX");
    if (type == nullptr || type->notify == nullptr) return false;
    g_cadaux_notify = type->notify;
    type->notify = old_form_notify;
    return KroPutInstance(aux, &at, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, KRO_FALSE) > 0;
}

int make(const char* path, bool empty, bool tall, bool fine, bool damaged, bool unknown, bool bad_contents, bool old) {
    scratch s("krolescen");
    if (!s.ok || !new_drawing(s)) return fail("no drawing");
    cur_settings->open_mark = 1;
    cur_settings->active_layer = 2;
    cur_settings->current_color = 4;
    cur_settings->points_per_unit = fine ? 100 : 1;
    cur_settings->unit_type = 2;
    cur_krv->centre_x = 400;
    cur_krv->centre_y = 300;
    cur_krv->int_scale = 1;
    cur_krv->grid2d_display = 0;
    view_state_to_settings();
    if (!empty && !add_rectangle(tall)) return fail("the rectangle could not be stored");
    if (damaged && !add_object(std::vector<uint8_t>(700, 0x33), 350, 120)) return fail("no damaged object");
    if (unknown) {
        const std::vector<uint8_t> bytes = unknown_class_storage();
        if (bytes.empty() || !add_object(bytes, 350, 300)) return fail("no object of an unknown class");
    }
    if (bad_contents) {
        const std::vector<uint8_t> native(600, 0x44);
        std::string bytes;
        if (!ole_embed_source_bytes(native.data(), native.size(), HGLOBAL(), &bytes) ||
            !add_object(std::vector<uint8_t>(bytes.begin(), bytes.end()), 350, 120))
            return fail("no embedded drawing with damaged contents");
    }
    if (old && !add_old_object(350, 120)) return fail("no object of the old form");
    if (aux_broadcast(AUX_EVENT_SAVE) != KRO_OK) return fail("the objects could not be written");
    const int result = zrd_write(path, "DRAWING.ZRD");
    return result == 0 ? 0 : fail("the writer gave " + std::to_string(result));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0) {
        auto given = [&](const char* word) {
            for (int i = 3; i < argc; ++i)
                if (std::strcmp(argv[i], word) == 0) return true;
            return false;
        };
        return make(argv[2], given("empty"), given("tall"), given("fine"), given("damaged"), given("unknown"),
                    given("badcontents"), given("old"));
    }
    return fail("usage: make FILE [empty] [tall] [fine] [damaged] [unknown] [badcontents] [old]");
}
