/*
 * Turns a key name and its modifier into a numeric code and keeps code-to-macro bindings as text
 * lines in a key file. macro_key_read is the one parser of those lines: macro_key_find uses it to
 * look a code up, and macro_key_assign to copy the bindings it keeps. The number at the start of a
 * line decides the binding; the name beside it, from macro_key_name, is for people reading the
 * file. No state is held between calls, so a lookup sees what the file holds at that moment.
 */
#include "macro/macro_keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "core/message_boxes.h"
#include "kr/paths.h"
#include "lumerk.h"

namespace {

// Indexed by the digit: what Shift gives on a US keyboard, ")" for 0 and "!" for 1.
constexpr const char* kShiftDigits = ")!@#$%^&*(";

std::string in_folder(const char* folder, const char* name) {
    std::string f = folder ? folder : "";
    if (!f.empty() && f.back() != '\\' && f.back() != '/') f += '\\';
    return kr::path_native(f + name);
}

}  // namespace

int16_t macro_key_code(const char* name, int16_t ctrl, int16_t shift) {
    std::string n = name ? name : "";
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') {
        const int upper = n[0] - 'a' + 'A';
        // Ctrl wins over Shift here: "c" gives 67 - 64 = 3 with Ctrl, 67 with Shift and 99 plain.
        return static_cast<int16_t>(ctrl ? upper - 64 : shift ? upper : n[0]);
    }
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<int16_t>(shift ? kShiftDigits[n[0] - '0'] : n[0]);
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        const int k = std::atoi(n.c_str() + 1);
        // Comparing the number printed back with the text refuses "f01" and "f1x", which atoi
        // reads as 1. "f10" gives 610, with Shift 635 and with Ctrl 660.
        if (k >= 1 && k <= 12 && std::to_string(k) == n.substr(1))
            return static_cast<int16_t>((shift ? 625 : ctrl ? 650 : 600) + k);
        return 0;
    }
    static const struct {
        const char* name;
        int vk;
    } keys[] = {{"del", 46}, {"ins", 45}, {"home", 36}, {"end", 35}};
    for (const auto& k : keys)
        if (n == k.name) return static_cast<int16_t>(k.vk + (shift ? 692 : ctrl ? 717 : 667));
    return 0;
}

void macro_key_name(int16_t code, char* out) {
    if (code < 0) std::strcpy(out, " ");
    else if (code >= 1 && code <= 26) std::snprintf(out, 16, "ctrl%c", code + 64);
    else if (code >= 32 && code <= 255) std::snprintf(out, 16, "%c", code);
    else if (code >= 256 && code <= 511) std::snprintf(out, 16, "alt%c", code - 256);
    else if (code >= 601 && code <= 612) std::snprintf(out, 16, "F%d", code - 600);
    else if (code >= 626 && code <= 637) std::snprintf(out, 16, "shiftF%d", code - 625);
    else if (code >= 651 && code <= 662) std::snprintf(out, 16, "ctrlF%d", code - 650);
    else if (code >= 676 && code <= 700) std::snprintf(out, 16, "altF%d", code - 675);
    else std::strcpy(out, "?");
}

int32_t macro_key_read(FILE* file, int16_t* code, char* macro) {
    char line[302];
    for (;;) {
        if (!std::fgets(line, sizeof line, file)) return -1;
        size_t n = std::strlen(line);
        // The rest of an overlong line is not a line of its own.
        if (n > 0 && line[n - 1] != '\n' && !std::feof(file)) {
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        // A line too short for a binding is passed over; later bindings still count.
        if (n <= 9) continue;
        // A line such as "   3 ctrlC /m/a b.zmx" yields 3 and "/m/a b.zmx": the path is the whole
        // rest of the line, so it may contain spaces.
        const char* p = line;
        while (*p == ' ') ++p;
        char* end;
        const long v = std::strtol(p, &end, 10);
        if (end == p) continue;
        p = end;
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;  // the key's name, informative only
        while (*p == ' ') ++p;
        *code = static_cast<int16_t>(v);
        std::snprintf(macro, 260, "%s", p);
        return 0;
    }
}

int32_t macro_key_assign(const char* folder, int16_t code, const char* macro) {
    const std::string lock = in_folder(folder, "KEYLOCK.TMP"), fresh = in_folder(folder, "CAD.K$0"),
                      keys = in_folder(folder, "CAD.KEY");
    if (lock.empty() || fresh.empty() || keys.empty()) return 0;
    // O_EXCL makes the open fail when the lock file exists, so a second writer gives up at once
    // with 0 instead of waiting.
    const int lock_fd = open(lock.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (lock_fd < 0) return 0;
    int32_t ok = 0;
    FILE* out = std::fopen(fresh.c_str(), "wbx");
    if (out) {
        bool good = true;
        if (FILE* old = std::fopen(keys.c_str(), "rb")) {
            int16_t c;
            char path[260];
            while (macro_key_read(old, &c, path) == 0) {
                // The old binding of this code is dropped here and the new one added at the end,
                // so the code ends up on one line.
                if (c == code) continue;
                char name[16];
                macro_key_name(c, name);
                if (std::fprintf(out, "%4d %3s %s\n", c, name, path) < 0) good = false;
            }
            std::fclose(old);
        } else if (access(keys.c_str(), F_OK) == 0) {
            good = false;  // there is a key file that cannot be read: it stays as it is
        }
        char name[16];
        macro_key_name(code, name);
        if (std::fprintf(out, "%4d %3s %s\n", code, name, macro) < 0) good = false;
        // The data is forced to disk before the rename, so the key file's name does not come to
        // stand for contents not yet written.
        if (std::fflush(out) != 0 || fsync(fileno(out)) != 0) good = false;
        if (std::fclose(out) != 0) good = false;
        // The new file takes the old one's place in one step; until then the old one stands.
        if (good && std::rename(fresh.c_str(), keys.c_str()) == 0) {
            ok = 1;
        } else {
            std::remove(fresh.c_str());
            if (good) error_box(get_string(2109));
        }
    }
    // The lock goes last, after the rename, so the next writer copies the finished file.
    close(lock_fd);
    std::remove(lock.c_str());
    return ok;
}

int32_t macro_key_find(const char* folder, int16_t code, char* macro) {
    const std::string keys = in_folder(folder, "CAD.KEY");
    FILE* f = keys.empty() ? nullptr : std::fopen(keys.c_str(), "rb");
    if (!f) return 0;
    int16_t c;
    int32_t found = 0;
    // A binding that does not match still overwrites `macro`, so its content counts only when 1 is
    // returned. The first line with the code wins.
    while (macro_key_read(f, &c, macro) == 0)
        if (c == code) {
            found = 1;
            break;
        }
    std::fclose(f);
    return found;
}
