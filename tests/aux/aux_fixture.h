// Aux tests: a drawing in a scratch folder (see the drawing file tests' fixture) and a
// program folder of its own into which the test type library "AUXTEST" is put.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../zrd/zrd_fixture.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/aux_types.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "store/undo.h"
#include "store/app_data.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"

// Prepares tests of aux types that come from shared libraries. Each test gets a program folder of
// its own through KR_PROGRAM_DIR, and install copies the test library there, looks the type up and
// binds the library's control functions. Those pointers are null until install has succeeded, so
// it must run before events or any direct call through them. The library is looked for beside the
// running executable, whatever the working directory. The free functions at the end build bitmap
// bytes and instance data for the objects under test.
inline std::string aux_fixture_library() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/')) + "/aux_fixture/libauxtest.so";
}

class AuxTest : public ZrdTest {
protected:
    void SetUp() override {
        ZrdTest::SetUp();
        const char* old = getenv("KR_PROGRAM_DIR");
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        old_program_dir_ = old ? old : "";
        program_ = at("prog");
        std::filesystem::create_directory(program_);
        setenv("KR_PROGRAM_DIR", program_.c_str(), 1);
        // The loaded types outlive a single test, so they are dropped here, once the variable
        // names the new folder.
        aux_types_free();
        aux_create_event = AUX_EVENT_NEW;
    }
    void TearDown() override {
        ZrdTest::TearDown();
        aux_types_free();
        setenv("KR_PROGRAM_DIR", old_program_dir_.c_str(), 1);
    }
    // Installs the test type under `type` (its library named after it) in the program
    // folder and binds its control functions.
    aux_type* install(const std::string& type = "AUXTEST") {
        // The file name is in lower case: AUXTEST becomes libauxtest.so.
        std::string lower;
        for (char c : type) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::filesystem::copy_file(aux_fixture_library(), program_ + "/lib" + lower + ".so",
                                   std::filesystem::copy_options::overwrite_existing);
        // The lookup comes after the copy because the library has to be in the program folder by
        // then.
        aux_type* t = aux_type_find(type.c_str());
        if (t == nullptr) return nullptr;
        // Nothing checks these signatures against the library, so they must be changed together
        // with it. A second install under another type points them all at the newer library.
        reset = bind<void (*)()>(t, "auxtest_reset");
        answer = bind<void (*)(int16_t, int32_t)>(t, "auxtest_answer");
        write_extra = bind<void (*)(int)>(t, "auxtest_write_extra");
        event_count = bind<int (*)()>(t, "auxtest_event_count");
        event_at = bind<void (*)(int, int16_t*, int32_t*, uint8_t*, uint8_t*, int*)>(t, "auxtest_event");
        draws = bind<int32_t (*)(int16_t*)>(t, "auxtest_draws");
        reset();
        return t;
    }
    template <typename F>
    static F bind(aux_type* t, const char* name) {
        return reinterpret_cast<F>(GetProcAddress(t->library, name));
    }
    struct seen {
        int16_t event;
        int32_t id;
        uint8_t first;
        uint8_t extra[4];
        int extra_read;
    };
    std::vector<seen> events() const {
        std::vector<seen> out;
        for (int i = 0; i < event_count(); ++i) {
            seen s{};
            // The library gets the bare address of extra and must write no more than its four
            // bytes.
            event_at(i, &s.event, &s.id, &s.first, s.extra, &s.extra_read);
            out.push_back(s);
        }
        return out;
    }

    void (*reset)() = nullptr;
    void (*answer)(int16_t, int32_t) = nullptr;
    void (*write_extra)(int) = nullptr;
    int (*event_count)() = nullptr;
    void (*event_at)(int, int16_t*, int32_t*, uint8_t*, uint8_t*, int*) = nullptr;
    int32_t (*draws)(int16_t*) = nullptr;
    std::string program_, old_program_dir_;
};

// Instance data: scales, rotations and the aux data object's id.
// A 4 x 2 BMP of 24 bits, its bytes 0, step, 2 step ... in order.
inline bytes bmp_4x2(int step = 1) {
    bytes b;
    add_bytes(b, "BM", 2);
    // The pixels start after 54 bytes of headers, 14 and 40. A row is 4 x 3 = 12 bytes, already a
    // multiple of four, so it needs no padding and the file has 78 bytes.
    add32(b, 54 + 2 * 12);
    add32(b, 0);
    add32(b, 54);
    add32(b, 40);
    add32(b, 4);
    add32(b, 2);
    add16(b, 1);
    add16(b, 24);
    for (int i = 0; i < 6; ++i) add32(b, 0);
    // Values wrap at 256: with step 20 the last byte is 23 x 20 = 460, stored as 204.
    for (int i = 0; i < 24; ++i) b.push_back(static_cast<uint8_t>(i * step));
    return b;
}

inline bytes aux_instance(object_id aux, double sx = 1.0, double sy = 1.0, double sz = 1.0, double ax = 0.0,
                          double ay = 0.0, double az = 0.0) {
    // The six doubles fill bytes 0 to 47 and the id follows at 48; the rest of the 64 bytes stays
    // zero.
    bytes d(64, 0);
    const double v[6] = {sx, sy, sz, ax, ay, az};
    std::memcpy(d.data(), v, sizeof v);
    put32(d, 48, aux);
    return d;
}

inline object_id add_aux_instance(int kind, int32_t x, int32_t y, int32_t z, const bytes& data) {
    // Here z goes last, after the data and its size, not beside x and y.
    return add_object(kind, 1, 0, x, y, data.data(), static_cast<int>(data.size()), z);
}
