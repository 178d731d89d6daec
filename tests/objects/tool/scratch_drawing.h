// What the scenario tools that make drawings share: a scratch folder for the store's
// temporary files, removed with every drawing still open when the tool ends (however it
// ends), and a new empty drawing made in it.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/app_record.h"
#include "kr/run.h"
#include "core/drawing_records.h"
#include "shell/drawing_context.h"
#include "files/file_commands.h"
#include "store/store.h"

// The folder of the scratch in use, removed also when the run ends the process at once (an
// unanswered box: the tool's answer is then its exit status).
inline const char*& scratch_in_use() {
    static const char* folder = nullptr;
    return folder;
}

struct scratch {
    char folder[32];
    bool ok;
    // prefix: the folder's name under /tmp, before the six characters mkdtemp fills in.
    explicit scratch(const char* prefix) {
        std::snprintf(folder, sizeof folder, "/tmp/%.16sXXXXXX", prefix);
        ok = mkdtemp(folder) != nullptr;
        if (!ok) return;
        scratch_in_use() = folder;
        kr::run_set_end_handler([](int status) {
            std::error_code ec;
            if (scratch_in_use() != nullptr) std::filesystem::remove_all(scratch_in_use(), ec);
            std::fflush(nullptr);
            std::_Exit(status);
        });
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() {
        while (dwg_list_head != nullptr) dwg_remove(dwg_list_head);
        std::error_code ec;
        if (ok) std::filesystem::remove_all(folder, ec);
        if (scratch_in_use() == folder) scratch_in_use() = nullptr;
    }
};

inline bool new_drawing(const scratch& s) {
    app_alloc_buffers();
    records_templates_reset();
    std::strcpy(app->temp_folder, s.folder);
    std::strcpy(app->user_id, "TST");
    app->new_drawing = 1;
    app->pending_drawing_path[0] = '\0';
    return dwg_create(HWND(0x100)) == 1;
}
