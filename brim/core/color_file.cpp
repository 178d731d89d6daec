// Support files beside the program, and the colour file CAD.COL read into a palette.
#include "core/color_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app_record.h"
#include "kr/folders.h"
#include "kr/ini.h"
#include "win32.h"

namespace {

constexpr int kFirstFileColour = 16;
constexpr int kFileColours = 240;

bool is_file(const char* path) {
    const DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool find_support_file(const char* name, char* path, int size) {
    char folder[MAX_PATH];
    const DWORD n = GetCurrentDirectory(sizeof folder, folder);
    if (n > 0 && n < sizeof folder) {
        std::snprintf(path, size, "%s\\%s", folder, name);
        if (is_file(path)) return true;
    }
    // The frame names the program folder at start; until then the kernel knows it.
    const std::string program = app->program_folder[0] ? std::string(app->program_folder) : kr::program_dir();
    std::snprintf(path, size, "%s/%s", program.c_str(), name);
    return is_file(path);
}

int16_t parse_int_list(int capacity, const char* text, int32_t* values) {
    int count = 0;
    const char* p = text;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        // Like atoi: a leading number is read, anything else reads as 0; the token counts.
        errno = 0;
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) v = 0;
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        if (count < capacity) values[count] = static_cast<int32_t>(v);
        if (count < INT16_MAX) ++count;
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    }
    return static_cast<int16_t>(count);
}

int16_t read_color_file(const char* path, uint8_t (*destination)[3]) {
    kr::profile_look_begin();  // the whole table from one state of the file
    for (int k = 0; k < kFileColours; ++k) {
        char key[8], value[101];
        std::snprintf(key, sizeof key, "%d", kFirstFileColour + k);
        GetPrivateProfileString("Colors", key, "", value, sizeof value, path);
        int32_t rgb[3];
        if (parse_int_list(3, value, rgb) != 3) continue;
        for (int c = 0; c < 3; ++c) destination[k][c] = static_cast<uint8_t>(rgb[c] & 0xFF);
    }
    kr::profile_look_end();
    return 0;
}

int16_t load_color_palette(uint8_t (*destination)[3]) {
    char path[MAX_PATH + 16];
    if (!find_support_file("CAD.COL", path, sizeof path)) return -99;
    return read_color_file(path, destination);
}
