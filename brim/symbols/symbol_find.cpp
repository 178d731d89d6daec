// The symbol search behind the chooser's "Find" button. A search from the root of the
// drive would walk the whole file system here, so it starts from the symbol folders and
// the current folder, enters at most a fixed depth of subfolders, does not follow links
// to folders (no cycles), and stops when the list is full or the user aborts.
#include "symbols/symbol_find.h"
#include <string>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "core/app_record.h"
#include "core/key_poll.h"
#include "kro_constants.h"
#include "lumerk.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFoundList = 1120;
// Patterns past the tenth are dropped without an error.
constexpr int kMaxPatterns = 10;
constexpr int kSymbolFolders = 16;

// Cuts the text at blanks, tabs and semicolons, so "*.SYM; *.S3D" gives two patterns. A run of
// separators adds no empty pattern, and null counts as empty text.
std::vector<std::string> split_patterns(const char* patterns) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = patterns != nullptr ? patterns : ""; ; ++p) {
        if (*p == '\0' || *p == ' ' || *p == ';' || *p == '\t') {
            if (!cur.empty() && static_cast<int>(out.size()) < kMaxPatterns) out.push_back(cur);
            cur.clear();
            // The end of the text is tested only after the push above, so the last pattern is
            // stored without needing a separator behind it.
            if (*p == '\0') break;
        } else {
            cur += *p;
        }
    }
    return out;
}

// * matches any run of characters, ? one character; letter case is ignored.
bool wild_match(const char* pat, const char* name) {
    // Where the last * stood and where its run of characters now ends. Only the last * is kept: an
    // earlier one never has to take more, because a later * can absorb it.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' ||
                   std::toupper(static_cast<unsigned char>(*pat)) == std::toupper(static_cast<unsigned char>(*name))) {
            ++pat;
            ++name;
        } else if (star != nullptr) {
            // On a mismatch the last * swallows one more character and matching starts again
            // behind it. With "*.SYM" against "A.B.SYM" the first dot matches but B is not S, so
            // the star grows until it covers "A.B".
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*') ++pat;
    // The name is used up, so it matches only if nothing but stars was left in the pattern.
    return *pat == '\0';
}

}  // namespace

sym_find_result sym_find_files(const std::vector<std::string>& starts, const char* patterns,
                               std::vector<std::string>* found, const sym_find_limits& limits) {
    const std::vector<std::string> pats = split_patterns(patterns);
    if (pats.empty()) return SYM_FIND_DONE;
    // Seeded with what the caller already has in *found: those paths are not added twice, and they
    // count towards max_count.
    std::set<std::string> listed(found->begin(), found->end());
    std::set<fs::path> visited;  // folders already searched (two starts may overlap)
    for (const std::string& start : starts) {
        std::error_code ec;
        if (start.empty() || !fs::is_directory(start, ec)) continue;
        // A queue makes the walk go level by level, so files near the start folder are listed
        // before deeper ones. The start itself has depth 0.
        std::deque<std::pair<fs::path, int>> queue{{fs::absolute(start, ec).lexically_normal(), 0}};
        while (!queue.empty()) {
            auto [folder, depth] = std::move(queue.front());
            queue.pop_front();
            const fs::path key = fs::weakly_canonical(folder, ec);
            // The resolved path is the key, so one folder reached by two spellings is searched
            // once. If it cannot be resolved, the path as walked stands in.
            if (!visited.insert(ec ? folder : key).second) continue;
            // An abort keeps the paths found so far in *found.
            if (KroAbort(static_cast<int16_t>(KRO_FALSE)) == KRO_YES) return SYM_FIND_ABORTED;
            std::vector<fs::directory_entry> entries;
            for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
                 !ec && it != end; it.increment(ec))
                entries.push_back(*it);
            // Directory order is not fixed by the library. Sorting makes the list, and the choice
            // of paths that still fit under max_count, repeatable.
            std::sort(entries.begin(), entries.end(),
                      [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
            for (const fs::directory_entry& e : entries) {
                std::error_code eec;
                if (e.is_symlink(eec)) {
                    // A link to a file goes on to the tests below and can be listed like a plain
                    // file.
                    if (e.is_directory(eec)) continue;  // never follow a link into another folder
                } else if (e.is_directory(eec)) {
                    // With max_depth 8, a folder at depth 7 still queues its subfolders; those at
                    // depth 8 are searched but not gone below.
                    if (depth < limits.max_depth) queue.emplace_back(e.path(), depth + 1);
                    continue;
                }
                if (!e.is_regular_file(eec)) continue;
                const std::string name = e.path().filename().string();
                const bool hit = std::any_of(pats.begin(), pats.end(),
                                             [&](const std::string& p) { return wild_match(p.c_str(), name.c_str()); });
                if (!hit || !listed.insert(e.path().string()).second) continue;
                // Reported only when a further match turns up, so a search that ends with exactly
                // max_count paths returns SYM_FIND_DONE.
                if (static_cast<int>(found->size()) >= limits.max_count) return SYM_FIND_FULL;
                found->push_back(e.path().string());
            }
        }
    }
    return SYM_FIND_DONE;
}

// Only empty settings are left out here; sym_find_files skips folders that do not exist.
std::vector<std::string> sym_find_starts() {
    std::vector<std::string> starts;
    for (int i = 0; i < kSymbolFolders; ++i)
        if (app->symbol_folders[i][0] != '\0') starts.emplace_back(app->symbol_folders[i]);
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (!ec) starts.push_back(here.string());
    return starts;
}

namespace {

// Lives on the stack of sym_find_dialog. The dialog is modal, so the pointer kept in DWLP_USER
// stays good until EndDialog.
struct find_state {
    const char* pattern;
    char* name;
};

}  // namespace

extern "C" INT_PTR CALLBACK sym_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            const auto* st = reinterpret_cast<const find_state*>(lparam);
            std::vector<std::string> found;
            const sym_find_result r = sym_find_files(sym_find_starts(), st->pattern, &found);
            for (const std::string& path : found)
                SendDlgItemMessage(dialog, kFoundList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
            if (!found.empty()) SendDlgItemMessage(dialog, kFoundList, LB_SETCURSEL, 0, 0);
            // The paths found are still offered. Both strings are copied because get_string hands
            // out one buffer and is called twice in this expression.
            if (r == SYM_FIND_FULL) MessageBox(dialog, std::string(get_string(8896)).c_str(), std::string(get_string(8897)).c_str(), MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const bool take = id == IDOK || (id == kFoundList && HIWORD(wparam) == LBN_DBLCLK);
            if (take) {
                auto* st = reinterpret_cast<find_state*>(GetWindowLongPtr(dialog, DWLP_USER));
                const LRESULT sel = SendDlgItemMessage(dialog, kFoundList, LB_GETCURSEL, 0, 0);
                // The length excludes the terminating zero, so a length of kPathSize would already
                // overrun name by one byte.
                const LRESULT len = sel >= 0 ? SendDlgItemMessage(dialog, kFoundList, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) : -1;
                if (sel < 0 || len < 0 || len >= kPathSize) return TRUE;  // nothing (usable) chosen: stay
                SendDlgItemMessage(dialog, kFoundList, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(st->name));
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

int sym_find_dialog(HWND owner, const char* pattern, char* name) {
    find_state st{pattern, name};
    name[0] = '\0';
    const INT_PTR r = DialogBoxParam(app->host_instance, "SYMFIND", owner, &sym_proc, reinterpret_cast<LPARAM>(&st));
    // DialogBoxParam gives -1 when the dialog cannot be created, so only an exact 1 means a path
    // was chosen.
    return r == 1 ? 1 : 0;
}
