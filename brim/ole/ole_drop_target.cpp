// The drop target of drawing windows.
#include "ole/ole_drop_target.h"

#include <sys/stat.h>

void ole_drop_key_rule(DWORD keys, bool link_possible, DWORD* effect, int16_t* kind) {
    constexpr DWORD kCtrl = 8, kShift = 4;
    DWORD e = 2;
    int16_t k = 4;
    if (keys & kCtrl) {
        const bool link = link_possible && (keys & kShift) != 0;
        e = link ? 4 : 1;
        k = link ? 7 : 4;
    }
    if (effect != nullptr) *effect = e;
    if (kind != nullptr) *kind = k;
}

int32_t ole_drop_path_refusal(const std::string& path) {
    struct stat st {};
    // Followed through links: a link to a plain file is that file.
    if (path.empty() || stat(path.c_str(), &st) != 0) return 13885;
    if (S_ISDIR(st.st_mode)) return 13883;
    // A pipe would block the read that makes the object, a device never ends.
    if (!S_ISREG(st.st_mode)) return 13884;
    return 0;
}
