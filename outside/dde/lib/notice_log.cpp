// The notice log: one line an event, "<date> <time> <what> <drawing>", appended to
// dde.log in the user's home folder.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "dde/dde.h"
#include "kr/folders.h"
#include "kr/modules.h"
#include "kro_records.h"
#include "win32.h"

namespace {

// The current drawing's file name through the program's interface, looked up in the
// process rather than linked, as an add-on library does.
std::string current_drawing_name() {
    using get_info_fn = void (*)(KRO_DWG_INFO*);
    static const auto get_info = reinterpret_cast<get_info_fn>(dlsym(RTLD_DEFAULT, "KroGetDwgInfo"));
    if (get_info == nullptr) return "(no drawing)";
    KRO_DWG_INFO info{};
    get_info(&info);
    info.f_name[sizeof info.f_name - 1] = '\0';
    return info.f_name[0] != '\0' ? std::string(info.f_name) : "(untitled)";
}

std::string what_happened(int16_t event, uintptr_t data) {
    char text[96];
    switch (event) {
        case dde::kNewDrawing: return "new drawing";
        case dde::kObjectUpdate:
            std::snprintf(text, sizeof text, "object %" PRIdPTR " changed in", static_cast<intptr_t>(data));
            return text;
        case dde::kVertexUpdate:
            std::snprintf(text, sizeof text, "vertex of object %" PRIdPTR " changed in", static_cast<intptr_t>(data));
            return text;
        case dde::kConnect: return "connect to";
        case dde::kUpdate: return "update of";
        case dde::kHighlight: return "highlight in";
        case dde::kDisconnect: return "disconnect from";
        case dde::kClear: return "clear of";
        default:
            std::snprintf(text, sizeof text, "event %d for", event);
            return text;
    }
}

bool append_line(const std::string& line) {
    const std::string home = kr::home_path();
    if (home.empty()) return false;
    // Appended in place, never through a link someone planted under its name, and as
    // private as the drawings it names.
    const std::string path = home + "/dde.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return ok;
}

}  // namespace

extern "C" int32_t DdeEntry(int16_t event, uintptr_t data, uintptr_t) {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    const std::string line = std::string(stamp) + " " + what_happened(event, data) + " " + current_drawing_name() + "\n";
    return append_line(line) ? 1 : 0;
}

KR_ORDINAL_EXPORTS(kr_dde) = {
    {1, "DdeEntry", reinterpret_cast<void*>(&DdeEntry)},
    {0, nullptr, nullptr},
};
