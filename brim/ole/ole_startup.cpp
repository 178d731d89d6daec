// Start-up as an embedding server: the switch of the command line and the file after it.
#include "ole/ole_startup.h"

#include <cstring>

#include "core/app_record.h"
#include "core/memory.h"

// least form: the server's class objects are not registered with OLE yet; the switch and
// the file name after it are taken, so that the frame stays hidden.
[[gnu::weak]] int16_t olesrv_check_embedding(const char* command_line, char* path) {
    path[0] = '\0';
    if (command_line == nullptr) return 1;
    for (const char* p = command_line; *p; ++p) {
        const bool starts_word = p == command_line || p[-1] == ' ' || p[-1] == '\t';
        if (!starts_word || (*p != '-' && *p != '/') || std::strncmp(p + 1, "Embedding", 9) != 0) continue;
        const char after = p[10];
        if (after != '\0' && after != ' ' && after != '\t') continue;
        app->embedded = 1;
        const char* name = p + 10;
        while (*name == ' ' || *name == '\t') ++name;
        size_t n = std::strcspn(name, " \t");
        if (n >= static_cast<size_t>(kPathSize)) n = kPathSize - 1;
        std::memcpy(path, name, n);
        path[n] = '\0';
        return 1;
    }
    return 1;
}
