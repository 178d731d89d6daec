// The tablet driver's entries: the template it was given, the serial device it reads,
// and the reports waiting to be polled. The core polls every 10 ms; the driver never
// posts messages of its own (its start answers mode 1).
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "digitizer/digitizer.h"
#include "kr/files.h"
#include "kr/modules.h"
#include "tablet_template.h"
#include "win32.h"

namespace {

struct driver_state {
    bool loaded = false;
    std::string failure;  // why the last call failed: the file or device and the cause
    tablet_template t;
    int fd = -1;
    std::string pending;
    std::deque<tablet_report> reports;
};
driver_state g;

constexpr size_t kMaxQueued = 256;
constexpr char kSetupTitle[] = "Tablet Template";

void copy_name(char* out, size_t size, const char* name) {
    std::snprintf(out, size, "%s", name);
}

bool failed(const std::string& why) {
    g.failure = why;
    return false;
}

// Reads a template file through the file layer, so names are read as every other
// file name of the program. A failure says which file and why (the driver's last
// failure); `why` takes the cause alone, for the setup's own box.
bool read_template(const char* name, tablet_template* t, std::string* why = nullptr) {
    std::string cause;
    if (why == nullptr) why = &cause;
    if (name == nullptr || *name == '\0') {
        *why = "no tablet template is named";
        return failed(*why);
    }
    HANDLE f = CreateFile(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, HANDLE());
    if (f == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        *why = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "the file does not exist"
                                                                            : "the file cannot be read";
        return failed(std::string(name) + ": " + *why);
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
        if (text.size() > 64 * 1024 + 1) break;
    }
    CloseHandle(f);
    if (!tablet_template_parse(text, t, why)) return failed(std::string(name) + ": not a tablet template (" + *why + ")");
    return true;
}

speed_t speed_of(int32_t baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B9600;
    }
}

// The tablet's device: a character device only (a terminal, a serial adapter or a
// pseudo-terminal), in raw mode so that reports arrive byte by byte.
bool open_port() {
    if (g.fd >= 0) return true;
    const int fd = open(g.t.port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(g.t.port + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        close(fd);
        return failed(g.t.port + (S_ISDIR(st.st_mode) ? ": a folder, not a serial device"
                                                      : ": a plain file, not a serial device"));
    }
    termios tio;
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, speed_of(g.t.baud));
        cfsetospeed(&tio, speed_of(g.t.baud));
        tcsetattr(fd, TCSANOW, &tio);
    }
    g.fd = fd;
    g.pending.clear();
    g.reports.clear();
    return true;
}

void close_port() {
    if (g.fd >= 0) close(g.fd);
    g.fd = -1;
    g.pending.clear();
    g.reports.clear();
}

// False when the device went away.
bool read_port() {
    char buffer[512];
    for (;;) {
        const ssize_t n = read(g.fd, buffer, sizeof buffer);
        if (n > 0) {
            std::vector<tablet_report> got;
            tablet_reports(&g.pending, buffer, static_cast<size_t>(n), &got);
            for (const tablet_report& r : got)
                if (g.reports.size() < kMaxQueued) g.reports.push_back(r);
            continue;
        }
        if (n == 0) return true;  // a pseudo-terminal without a writer reads as empty
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EIO;
    }
}

}  // namespace

extern "C" {

int16_t DigtOpen(const char* dtf, char* out) {
    g.failure.clear();
    tablet_template t;
    if (!read_template(dtf, &t)) return DIGT_FAILED;
    close_port();
    g.t = std::move(t);
    g.loaded = true;
    if (out) copy_name(out, kDigtOutNameSize, dtf);
    return 0;
}

int16_t DigtSave(const char* dtf, char* out) {
    if (!g.loaded || dtf == nullptr || *dtf == '\0') return DIGT_FAILED;
    const std::string text = tablet_template_text(g.t);
    if (!kr::rewrite_file(dtf, text.data(), text.size())) return DIGT_FAILED;
    if (out) copy_name(out, kDigtOutNameSize, dtf);
    return 0;
}

// The tablet's one setting is its template: setup asks for it, in the folder of the
// template it has, and takes the one chosen when it reads. Cancel keeps what the tablet
// has (a tablet without a template stays unset).
int32_t DigtSetup(int32_t, char* dtf, const char*) {
    if (dtf == nullptr) return 0;
    const std::string current(dtf, strnlen(dtf, kDigtNameSize));
    const size_t cut = current.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : current.substr(0, cut);
    char file[MAX_PATH] = "";
    copy_name(file, sizeof file, cut == std::string::npos ? current.c_str() : current.c_str() + cut + 1);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = "Tablet templates (*.dtf)\0*.dtf\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = kSetupTitle;
    ofn.lpstrDefExt = "dtf";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileName(&ofn)) return g.loaded ? 1 : 0;
    // The core keeps the name in a field of 64 characters: a longer one would be cut
    // into a name that is not the template's.
    if (std::strlen(file) >= static_cast<size_t>(kDigtNameSize)) {
        const std::string text = std::string("The path of a tablet template may have at most ") +
                                 std::to_string(kDigtNameSize - 1) + " characters:\n" + file;
        MessageBox(ofn.hwndOwner, text.c_str(), kSetupTitle, MB_OK | MB_ICONEXCLAMATION);
        return g.loaded ? 1 : 0;
    }
    tablet_template t;
    std::string why;
    if (!read_template(file, &t, &why)) {
        MessageBox(ofn.hwndOwner, (std::string("Not a tablet template: ") + file + "\n" + why).c_str(), kSetupTitle,
                   MB_OK | MB_ICONEXCLAMATION);
        return g.loaded ? 1 : 0;
    }
    close_port();
    g.t = std::move(t);
    g.loaded = true;
    copy_name(dtf, kDigtNameSize, file);
    return 1;
}

int16_t DigtUtility() { return g.loaded ? 0 : DIGT_FAILED; }

void DigtClose() {
    close_port();
    g = driver_state();
}

int16_t DigtStart(HWND, int16_t* msg1, int16_t* msg2, int16_t* mode) {
    if (msg1) *msg1 = 0;
    if (msg2) *msg2 = 0;
    if (mode) *mode = 1;
    g.failure.clear();
    if (!g.loaded) return failed("no tablet template is loaded"), DIGT_FAILED;
    if (!open_port()) return DIGT_FAILED;
    return 0;
}

void DigtStop(HWND) { close_port(); }

int16_t DigtPoll(WPARAM, LPARAM, char* text, int16_t* buttons, int32_t* x, int32_t* y) {
    if (!g.loaded || g.fd < 0) return DIGT_FAILED;
    if (!read_port()) return DIGT_FAILED;
    while (!g.reports.empty()) {
        const tablet_report r = g.reports.front();
        g.reports.pop_front();
        const tablet_event e = tablet_map(g.t, r.x, r.y, r.buttons);
        if (e.kind == 0) continue;
        if (text) copy_name(text, kDigtTextSize, e.text.c_str());
        if (buttons) *buttons = e.buttons;
        if (x) *x = e.x;
        if (y) *y = e.y;
        return e.kind;
    }
    return 0;
}

void DigtFrameMessage(WPARAM, LPARAM) {}

int16_t DigtLastError(char* text) {
    if (text == nullptr || g.failure.empty()) return DIGT_FAILED;
    copy_name(text, kDigtTextSize, g.failure.c_str());
    return 0;
}

}  // extern "C"

#define DIGT_EXPORT(ord, fn) {ord, #fn, reinterpret_cast<void*>(&fn)}

KR_ORDINAL_EXPORTS(krtablet) = {
    DIGT_EXPORT(DIGT_ORD_OPEN, DigtOpen),       DIGT_EXPORT(DIGT_ORD_SAVE, DigtSave),
    DIGT_EXPORT(DIGT_ORD_SETUP, DigtSetup),     DIGT_EXPORT(DIGT_ORD_UTILITY, DigtUtility),
    DIGT_EXPORT(DIGT_ORD_CLOSE, DigtClose),     DIGT_EXPORT(DIGT_ORD_START, DigtStart),
    DIGT_EXPORT(DIGT_ORD_STOP, DigtStop),       DIGT_EXPORT(DIGT_ORD_POLL, DigtPoll),
    DIGT_EXPORT(DIGT_ORD_FRAME, DigtFrameMessage), DIGT_EXPORT(DIGT_ORD_ERROR, DigtLastError),
    {0, nullptr, nullptr},
};
