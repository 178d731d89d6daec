// What the fuzz targets that work on an open drawing share: a scratch folder that stands
// for the program's home and folder, and opening and closing drawings. Included by one
// source per target, so the definitions below are made once in each.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/drawing_windows.h"
#include "shell/drawing_context.h"
#include "store/store.h"

// Error boxes are not shown while fuzzing (questions: common/message_boxes.cpp).
int error_box(const char*) { return 1; }

// The instance-transform stacks live as long as the program (each new store makes them
// anew), and so do the cursors once loaded (the wait cursor shown while an image file is
// looked for), held by the handle table, which is gone when the leak check at the end runs:
// the check must not count them. fontconfig keeps its font sets through offsets, not
// pointers (a target that draws text loads them): the checker cannot follow them either.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:xf2_stack_init\nleak:xf3_stack_init\nleak:user/cursor.cpp\nleak:libfontconfig.so\n";
}

namespace fuzz {

// A fresh folder under /tmp named after `prefix`; no aux type library is found in it, so
// type names from the input bind to nothing. It goes, with what the inputs left in it,
// when the fuzzer ends (one that crashes leaves it to be looked at).
struct scratch {
    std::string dir;
    explicit scratch(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        dir = mkdtemp(pattern.data()) ? pattern : "/tmp";
        // The list is made before the handler is registered, so it outlives the handler.
        static std::vector<std::string> made;
        if (made.empty()) std::atexit([] {
                for (const std::string& d : made) std::filesystem::remove_all(d);
            });
        if (dir != "/tmp") made.push_back(dir);
        setenv("KORVELIN_HOME", (dir + "/HOME").c_str(), 1);
        setenv("KR_PROGRAM_DIR", dir.c_str(), 1);
        std::snprintf(app->temp_folder, sizeof app->temp_folder, "%s", dir.c_str());
        // A drawing carrying its attribute database writes it to the database folder.
        std::snprintf(app->database_folder, sizeof app->database_folder, "%s/", dir.c_str());
    }
};

inline bool open_drawing() {
    app->new_drawing = 1;
    app->pending_drawing_path[0] = '\0';
    return dwg_create(HWND(0x100)) == 1;
}

inline void close_drawings() {
    while (krdlist* e = dwg_list_head) {
        while (e->views != nullptr) kr_delkrv(e->views->view, 1);
        dwg_remove(e);
    }
}

// The records held in the drawing's pages that are not deleted; traps on a record too
// short to hold its header.
inline size_t stored_records() {
    size_t n = 0;
    for (int p = 0; p < kMaxPages; ++p) {
        uint8_t* first = nullptr;
        uint8_t* end = nullptr;
        if (page_get(p, &first, &end) == nullptr || first == nullptr) continue;
        for (uint8_t* q = first; q + kObjHeaderBytes <= end;) {
            auto* h = reinterpret_cast<object_header*>(q);
            if (h->bytecn < kObjHeaderBytes) __builtin_trap();
            if (!(h->flags & OBJ_DELETED)) ++n;
            q += h->bytecn;
        }
    }
    return n;
}

}  // namespace fuzz
