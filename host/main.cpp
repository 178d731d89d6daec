// korvelin: the host program. It takes the platform options off the command line, makes
// the user's own files on the first start (as an installer would), calls the core
// library's frame functions in their order and hands them the rest of the line.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kr/codepage.h"
#include "kr/folders.h"
#include "kr/run.h"
#include "kr_frame.h"
#include "win32.h"

namespace {

constexpr const char* kRegistryKey = "Software\\M Q R\\KORVELIN\\10.0";
// The build the About box names.
constexpr const char* kVersionLine = "Korvelin Build 10.22";

// The usage: the platform options the host takes first, then the system's own command
// line, which is handed on.
void print_usage() {
    std::printf("Usage: korvelin [OPTION ...] [FILE ...]\n"
                "Korvelin, a 2D and 3D drafting system: in a window when a display is present,\n"
                "otherwise headless, driven by a script (docs/script.md).\n"
                "\n"
                "Options of the host (also written --name=value):\n"
                "%s"
                "\n"
                "The system's own options:\n"
                "  -DFILE               open the drawing FILE (the option may be repeated)\n"
                "  -PFILE               open the drawing FILE and print it\n"
                "  -MFILE               run the macro FILE (.zml is compiled first) once started\n"
                "  -X\"ENTRY LIBRARY\"    call the entry point ENTRY of the library LIBRARY once started\n"
                "  -UID                 start as the user ID (three letters or digits)\n"
                "  -Embedding [FILE]    start as an embedded server, the frame hidden\n"
                "  FILE.zrd             open the drawing\n"
                "  FILE.zml             open the macro in an editor window\n",
                kr::platform_options_usage());
}

// The heap in huge pages where the system offers them on request. A drawing's pages, the
// screen and the file being read take tens of megabytes; touched 4 KB at a time, each
// first touch a fault, those faults cost more than the work done in the memory. The heap
// is grown once by a reserve that is kept (not given back when freed) and that reserve
// asked for as huge pages; large blocks come from it too instead of mappings of their own.
void heap_in_huge_pages() {
    // The threshold at its largest (32 MB); the first growth takes the pad too.
    constexpr int kThreshold = 32 << 20, kPad = 64 << 20;
    constexpr size_t kHuge = size_t{2} << 20;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    // One heap for every thread: a thread's first block would otherwise map an arena of
    // its own (64 MB of address space, trimmed, faulted 4 KB at a time, unmapped at the
    // end), and the program's few threads (the PDF page's packers) allocate little.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TRIM_THRESHOLD, 2 * kPad);
    mallopt(M_TOP_PAD, kPad);
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile grow = std::malloc(kThreshold / 2);  // volatile: the pair is not left out
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(grow);
    const uintptr_t from = (before + kHuge - 1) & ~(kHuge - 1), to = after & ~(kHuge - 1);
    if (to <= from) return;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    // The heap's start below the first huge page cannot be one: blocks there (the first
    // megabyte or two of the run's, the tool bars' layout among them) would be faulted in
    // 4 KB at a time. A block that is never freed takes up that stretch; only its first
    // page is ever touched, so it costs address space, not memory.
    const auto at = reinterpret_cast<uintptr_t>(grow);
    if (at < from && from - at >= 4096) {
        void* plug = std::malloc(from - at);
        if (plug != grow) std::free(plug);  // not where the top began: it would plug nothing
    }
}

// The user's INI file in the per-user folder, copied from the program folder's default,
// and the registry key that names its folder.
void install_user_files() {
    const std::string home = kr::home_dir();
    if (home.empty()) return;
    const std::string ini = home + "/korvelin.ini";
    if (GetFileAttributes(ini.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::string shipped = kr::program_dir() + "/korvelin.ini";
        CopyFile(shipped.c_str(), ini.c_str(), TRUE);
    }
    HKEY key;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    char value[260];
    DWORD size = sizeof value, type = 0;
    if (RegQueryValueEx(key, "IniPath", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS)
        RegSetValueEx(key, "IniPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(home.c_str()),
                      static_cast<DWORD>(home.size() + 1));
    RegCloseKey(key);
}

// Start-up stopped after the frame existed: the core library ends in order, then the
// run fails with the reason.
[[noreturn]] void stop(const char* reason) {
    kr_end();
    kr::run_fail(kr::kRunExitFailure, reason);
}

}  // namespace

int main(int argc, char** argv) {
    heap_in_huge_pages();
    kr::PlatformOptions options;
    std::string error;
    if (!kr::parse_platform_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "korvelin: %s (korvelin --help lists the options)\n", error.c_str());
        return kr::kRunExitFailure;
    }
    if (options.help || options.version) {
        if (options.help) print_usage();
        else std::printf("%s\n", kVersionLine);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kr::kRunExitOk : kr::kRunExitFailure;
    }
    if (int status = kr::run_start(options); status != kr::kRunExitOk) return status;
    // The shell hands over UTF-8; the system's texts, file names among them, are
    // Windows-1252. A character that has no place there cannot name a file the system
    // opens: it shows as '?' in what the system then says.
    std::string command_line;
    if (!kr::utf8_to_cp1252(kr::join_command_line(options.rest), &command_line))
        std::fprintf(stderr, "korvelin: the command line holds characters that names here cannot carry\n");
    const char* line = command_line.c_str();
    install_user_files();

    if (!kr_init_frame(GetModuleHandle(nullptr), "Korvelin")) stop("the main window could not be made");
    kr_write_title();
    if (!kr_init_applic(0)) stop("start-up stopped: the default font is missing");
    if (!TitleScreen(line)) {
        // The user cancelled the user id: the program ends without running.
        kr_end();
        return kr::run_finish();
    }
    if (!kr_create_window(WS_MAXIMIZE, -1, -1, -1, -1, 1, "")) stop("the first drawing window could not be made");
    kr_create_toolbar();
    if (kr_show_frame(SW_SHOW, line, 1) != 1) stop("the command line could not be examined");
    kr_destroy_title();
    kr_start(line);
    return kr::run_finish();
}
