// Statement files (".sql") and attribute definition files (".adf") come from other
// programs and people: whatever they hold, a statement read back is at most 1023
// characters of text, and a window name is found or not without reading past a line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "attributes/dbe_extract.h"
#include "attributes/sql_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/kr-fuzz-statement-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);
    std::string text;
    if (sql_file_read(path, &text) == 0) {
        if (text.size() > 1023) __builtin_trap();
        for (const char c : text)
            if (c == '\0') __builtin_trap();
    }
    const std::string name = size > 0 ? std::string(reinterpret_cast<const char*>(data), size < 12 ? size : 12) : "";
    const int used = dbe_window_name_used(path, name.c_str());
    if (used != 0 && used != 1) __builtin_trap();
    unlink(path);
    return 0;
}
