// The plot log: one record of 19 labelled lines per printed page, appended to a text file
// named in the program settings; job numbers across jobs; the CSV export.
//
// The records of a job are kept until the job has ended and then appended in one write
// under an exclusive lock of the log. An aborted job therefore leaves the log untouched
// without cutting it back (which would drop the records another user appended meanwhile
// to a shared log), and the job number is checked against the log under the same lock,
// so two users never log the same number.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "views/view_api.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/scale_text.h"
#include "core/settings_ini.h"
#include "core/settings_record.h"
#include "core/number_entry.h"
#include "kr/files.h"
#include "kr/paths.h"
#include "lumerk.h"
#include "plot/plot_state.h"

namespace {

// Collects the log records of one plot job in memory and writes them to the log when the job ends.
// plot_log_begin builds the template and sets g_start_length, which then acts as the switch for
// the later calls; plot_log_append_page expands the template once per page, and either
// plot_log_finish writes the result or plot_log_truncate drops it. plot_log_next_number supplies
// the job number beforehand, from the log or from the INI. plot_log_export_csv works on its own
// and reads the finished log back. The state is kept in the globals below, so only one job can be
// under way at a time.
char g_log_path[260] = "";
bool g_logging = false;     // logging of the current dialog (or of the run's settings)
bool g_log_settings_read = false;
std::string g_template;     // the record template of the current job
std::string g_records;      // the records of the current job, appended when it ends
int64_t g_start_length = -1;  // -1 while nothing is logged
int32_t g_pages_logged = 0;

const char* const kAccessError = "File Access Error: Check \"PlotLogging\" under \"System\" in Korvelin.ini.";

// The width is exact: fixed pads a shorter value with blanks and cuts a longer one.
struct Token {
    const char* name;
    int width;
};
// The position in this table is the token's identity: token_value switches on it and
// plot_log_token loops over exactly 26 entries. Inserting a name in the middle shifts the cases of
// those behind it.
const Token kTokens[26] = {
    {"CreatedBy", 32},  {"CreatedWhen", 20}, {"KRLogIn", 3},       {"DataSource", 21},   {"DescribeIt", 63},
    {"DrawingName", 8}, {"DrawingScale", 50}, {"JobName", 32},     {"JobNumber", 16},    {"LowerLeftX", 50},
    {"LowerLeftY", 50}, {"PageSize", 61},     {"PathName", 61},    {"PageCount", 3},     {"PageNumber", 3},
    {"PlotDate", 10},   {"PlotScale", 50},    {"PlotTime", 8},     {"Printer", 32},      {"ProjAcc", 32},
    {"RelateDB", 9},    {"UpdatedBy", 32},    {"UpdatedWhen", 20}, {"UpperRightX", 50},  {"UpperRightY", 50},
    {"WindowUser", 61},
};

// A field line: longer than 16 characters, ':' at the 16th and a blank at the 17th.
bool field_line(const char* line) { return std::strlen(line) > 16 && line[15] == ':' && line[16] == ' '; }

// Anything that is not a digit is skipped, so " 00042" followed by blanks gives 42, and text
// without digits gives 0.
int64_t digits_value(const char* text) {
    int64_t v = 0;
    for (const char* p = text; *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p))) v = v * 10 + (*p - '0');
    return v;
}

// The last job number in a log's text (0 when none).
int64_t last_number_in(FILE* f) {
    const char* label = get_string(12372);
    int64_t last = 0;
    char line[256];
    // The last matching line wins, not the highest number. The label is compared over its 15
    // characters before the colon.
    while (std::fgets(line, sizeof line, f))
        if (field_line(line) && std::strncmp(line, label, 15) == 0) last = digits_value(line + 16);
    return last;
}

// The default also serves when there is no INI path. Values are cut to 63 characters.
std::string ini_text(const char* section, const char* key, const char* def) {
    char ini[260];
    if (ini_path_get(ini) != 0) return def;
    char buf[64];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, ini);
    return buf;
}

// fixed("A4", 5) gives "A4" and three blanks. The constant width is also what lets plot_log_finish
// find a job number and exchange it for one of equal length.
std::string fixed(const std::string& value, int width) {
    std::string v = value.substr(0, static_cast<size_t>(width));
    v.resize(static_cast<size_t>(width), ' ');
    return v;
}

// Builds the same text as plot_paper_size_text, so a change to one needs the other changed too if
// log and dialogs are to agree.
std::string paper_size_text() {
    char text[128];
    // Each size passes "%3.2lf" first.
    char w[32], h[32];
    std::snprintf(w, sizeof w, "%3.2lf", plot_state.paper_width);
    std::snprintf(h, sizeof h, "%3.2lf", plot_state.paper_height);
    if (plot_state.paper_unit == 1.0)
        std::snprintf(text, sizeof text, "%g x %g in.", std::atof(w), std::atof(h));
    else
        std::snprintf(text, sizeof text, "%g x %g%.3s", std::atof(w), std::atof(h), plot_state.unit_text);
    return text;
}

// A user without an entry in the password database gives an empty name.
std::string user_login() {
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_name ? std::string(pw->pw_name).substr(0, 79) : "";
}

// The window w holds x1, y1, x2, y2, which supply the lower left and upper right tokens in that
// order. Missing settings or a missing drawing give empty texts (a scale of 0 for the drawing
// scale), so a record can be built without them.
std::string token_value(int index, int16_t page, int16_t count, const int32_t w[4]) {
    const settings_record* s = cur_settings;
    auto info = [&](int i) { return s ? std::string(s->drawing_info[i]) : std::string(); };
    char text[128] = "";
    auto scale_text = [&](double n) {
        char buf[128] = "";
        KroDwgScaletoString(n, buf);
        return std::string(buf);
    };
    auto length = [&](int32_t v) {
        char buf[128] = "";
        format_length(v, buf);
        return std::string(buf);
    };
    SYSTEMTIME t{};
    switch (index) {
        case 0: return info(2);
        case 1: return info(0);
        case 2: return app->user_id;
        case 3: return s ? s->db_data_source : "";
        case 4: return info(4);
        case 5: {
            const std::string name = s ? s->drawing_title : "";
            // A drawing without a title is logged under its short file name.
            return name.empty() && cur_krd ? cur_krd->short_name : name;
        }
        case 6: return scale_text(s ? s->drawing_scale : 0);
        case 7: return plot_job.name;
        case 8: return plot_job.number_text;
        case 9: return length(w[0]);
        case 10: return length(w[1]);
        case 11: return paper_size_text();
        case 12: return cur_krd ? cur_krd->file_name : "";
        // The clamp keeps both numbers within three characters. The count is filled with blanks on
        // the right and the page with zeros on the left: 7 gives "7" and two blanks here, but
        // "007" for the page.
        case 13: std::snprintf(text, sizeof text, "%-3d", std::clamp<int>(count, -99, 999)); return text;
        case 14: std::snprintf(text, sizeof text, "%03d", std::clamp<int>(page, -99, 999)); return text;
        case 15:
            GetLocalTime(&t);
            // Month, day and two-digit year: 9 March 2024 is written as 03/09/24.
            std::snprintf(text, sizeof text, "%02hu/%02hu/%02hu", t.wMonth, t.wDay, static_cast<WORD>(t.wYear % 100));
            return text;
        case 16: return scale_text(plot_scale_get());
        case 17:
            GetLocalTime(&t);
            std::snprintf(text, sizeof text, "%02hu:%02hu:%02hu", t.wHour, t.wMinute, t.wSecond);
            return text;
        case 18: return plot_printer.device;
        case 19: return info(5);
        case 20: return s ? s->db_name : "";
        case 21: return info(3);
        case 22: return info(1);
        case 23: return length(w[2]);
        case 24: return length(w[3]);
        case 25: return user_login();
        default: return "";
    }
}

// Copies the template and replaces each % word: on page 7 "%PageNumber" becomes "007", "%%"
// becomes "%", and an unknown "%Foo" stays visible as "%Foo?". A % with no letter behind it has a
// word length of 0 and becomes "%?".
std::string expand(const std::string& tmpl, int16_t page, int16_t count, const int32_t w[4]) {
    std::string out;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] != '%') {
            out += tmpl[i];
            continue;
        }
        if (i + 1 < tmpl.size() && tmpl[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const char* rest = tmpl.c_str() + i + 1;
        const int16_t len = plot_log_word_len(rest);
        const int16_t t = plot_log_token(rest);
        if (t >= 0)
            out += fixed(token_value(t, page, count, w), kTokens[t].width);
        else
            out += "%" + std::string(rest, static_cast<size_t>(len)) + "?";
        // Skips the word; the loop's own step passes the % sign.
        i += static_cast<size_t>(len);
    }
    return out;
}

// Opens the log locked for appending (made when missing): the descriptor, or -1. A link
// planted under its name is refused, never appended through.
int open_locked(const char* path) {
    const std::string native = kr::path_native(path);
    const int fd = ::open(native.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return -1;
    // Waits while another process holds the lock. Closing the descriptor releases it, so callers
    // keep it open for as long as they need the log to stand still.
    if (::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may accept only part of the text, so the loop carries on from the first byte not
        // yet written.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int16_t plot_log_word_len(const char* text) {
    int16_t n = 0;
    while (text[n] && std::isalpha(static_cast<unsigned char>(text[n])) && n < 32000) ++n;
    return n;
}

// Matches without regard to case and only a whole word: "pagenumber" is found, "PageNumbers" gives
// -1. Stopping at the first match is right because no name in the table is the beginning of
// another; a new name that breaks this would hide the longer one or be hidden by it.
int16_t plot_log_token(const char* text) {
    for (int16_t i = 0; i < 26; ++i) {
        const size_t len = std::strlen(kTokens[i].name);
        if (strncasecmp(text, kTokens[i].name, len) == 0) {
            if (std::isalpha(static_cast<unsigned char>(text[len]))) return -1;
            return i;
        }
    }
    return -1;
}

// Cleans the configured path and resolves a leading ".\" against the folder of the program INI, or
// "..\" against its parent. The result is 1, or 0 when the joined path is too long and the buffer
// gets the unresolved text instead. The buffer must hold 260 characters.
int32_t plot_log_path(char* buffer) {
    std::string t = app->plot_log_path;
    // Blanks at the start and around every backslash go.
    size_t b = t.find_first_not_of(' ');
    t = b == std::string::npos ? "" : t.substr(b);
    std::string clean;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == ' ') {
            size_t j = i;
            while (j < t.size() && t[j] == ' ') ++j;
            if ((j < t.size() && t[j] == '\\') || (!clean.empty() && clean.back() == '\\')) {
                i = j - 1;
                continue;
            }
        }
        clean += t[i];
    }
    // The cleaned text replaces the setting in the app record as well, still in its relative form.
    str_copy_n(app->plot_log_path, clean.c_str(), sizeof app->plot_log_path);
    const bool dot = clean.rfind(".\\", 0) == 0, dotdot = clean.rfind("..\\", 0) == 0;
    if (!dot && !dotdot) {
        str_copy_n(buffer, clean.c_str(), 260);
        return 1;
    }
    char ini[260] = "";
    ini_path_get(ini);
    std::string folder = ini;
    const size_t last = folder.find_last_of("\\/");
    folder = last == std::string::npos ? "" : folder.substr(0, last + 1);
    std::string rest = clean.substr(dot ? 2 : 3);
    if (dotdot && folder.size() > 1) {
        // The search starts before the closing separator, so "D:\a\b\" is cut to "D:\a\". The size
        // test above keeps the subtraction from wrapping, and a folder without a parent is left as
        // it is.
        const size_t up = folder.find_last_of("\\/", folder.size() - 2);
        if (up != std::string::npos) folder.resize(up + 1);
    }
    if (folder.size() + rest.size() > 261) {
        str_copy_n(buffer, clean.c_str(), 260);
        return 0;
    }
    str_copy_n(buffer, (folder + rest).c_str(), 260);
    return 1;
}

void plot_log_settings() {
    char ini[260];
    // Logging needs all three: a program INI, the switch and a path. The resolved path is
    // refreshed only when they are met.
    g_logging = ini_path_get(ini) == 0 && app->plot_logging && app->plot_log_path[0] != '\0';
    if (g_logging) plot_log_path(g_log_path);
    g_log_settings_read = true;
}

// Proposes the number after the last one used and only stores it in plot_job. Nothing is written,
// so the number is not reserved; plot_log_finish compares it with the log again.
void plot_log_next_number() {
    plot_log_settings();
    int64_t last = 0;
    if (!g_logging) {
        last = std::strtoll(ini_text("Printer Defaults", "UnLoggedJobNumber", "0").c_str(), nullptr, 10);
    } else {
        FILE* f = std::fopen(kr::path_native(g_log_path).c_str(), "r");
        if (f == nullptr) {
            // A log that does not exist yet is no error, and the first job gets number 1. Only a
            // file that exists but cannot be opened is reported.
            if (GetFileAttributes(g_log_path) != INVALID_FILE_ATTRIBUTES) error_box(kAccessError);
        } else {
            last = last_number_in(f);
            std::fclose(f);
        }
    }
    if (last < 0) last = -last;
    int64_t next = last + 1;
    // Keeps the number to 15 digits, within the 16 characters of the JobNumber token: after
    // 999999999999999 comes 0.
    if (next > 999999999999999LL) next %= 1000000000000000LL;
    plot_job.number = next;
    char number[32];
    // Both forms are at least six characters wide: 42 becomes " 00042" with a leading blank, and
    // 100000 fills all six places.
    if (next < 100000)
        std::snprintf(number, sizeof number, " %05" PRId64, next);
    else
        std::snprintf(number, sizeof number, "%6" PRId64, next);
    str_copy_n(plot_job.number_text, number, sizeof plot_job.number_text);
}

int32_t plot_log_begin() {
    // A job from the developer interface logs by the settings even when no plot dialog
    // was filled in this run.
    if (!g_log_settings_read) plot_log_settings();
    g_records.clear();
    g_pages_logged = 0;
    if (!g_logging) {
        g_start_length = -1;
        return 0;
    }
    g_template.clear();
    // These 19 strings are the lines of one record, and the added line end sets the records apart.
    // The CSV export counts on the same 19.
    for (int id = 12371; id <= 12389; ++id) g_template += get_string(id);
    g_template += "\n";
    // Opening the log now creates it if needed and reports an access problem before the job runs.
    // The lock is given up again at once, so other users can log while this job plots.
    const int fd = open_locked(g_log_path);
    if (fd < 0) {
        error_box(kAccessError);
        g_start_length = -1;
        return 1;
    }
    // Later calls only compare this value with -1. If lseek fails it returns -1, and the job goes
    // unlogged.
    g_start_length = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return 0;
}

void plot_log_append_page(int16_t page, int16_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (g_start_length == -1) return;
    const int32_t w[4] = {x1, y1, x2, y2};
    g_records += expand(g_template, page, count, w);
    // The count tells plot_log_finish whether there are records whose job number may need
    // replacing.
    ++g_pages_logged;
}

// With the switch back at -1, a later plot_log_finish returns at once and writes nothing.
void plot_log_truncate() {
    // The records of an aborted job were never written: forget them.
    g_records.clear();
    g_start_length = -1;
}

// Appends the job's records (and, after a failure, a line saying where the job ended)
// in one write under the log's lock; a job number another user logged meanwhile is
// replaced by the next free one.
void plot_log_finish(const char* failure) {
    if (g_start_length == -1) return;
    // The switch is turned off before anything can fail, so a second call for the same job does
    // nothing.
    g_start_length = -1;
    // A failure before the first page still gets its line in the log.
    if (g_records.empty() && failure == nullptr) return;
    const int fd = open_locked(g_log_path);
    if (fd < 0) {
        error_box(kAccessError);
        return;
    }
    std::string records = g_records;
    // The log is read through a second handle while fd keeps the lock. flock is advisory and
    // belongs to the open file behind fd, so it does not stop this read, and closing f does not
    // release it.
    if (FILE* f = std::fopen(kr::path_native(g_log_path).c_str(), "r")) {
        const int64_t last = last_number_in(f);
        std::fclose(f);
        // If this job was numbered 42 and the log now ends with 45, the job becomes 46 in every
        // record collected. The old line is rebuilt from the label and the padded number exactly
        // as expand wrote it, otherwise the search would not find it.
        if (last >= plot_job.number && g_pages_logged > 0) {
            const std::string old_line = std::string(get_string(12372)).substr(0, 17) + fixed(plot_job.number_text, 16);
            plot_job.number = last + 1;
            char number[32];
            std::snprintf(number, sizeof number, " %05" PRId64, plot_job.number);
            str_copy_n(plot_job.number_text, number, sizeof plot_job.number_text);
            const std::string new_line =
                std::string(get_string(12372)).substr(0, 17) + fixed(plot_job.number_text, 16);
            for (size_t at = records.find(old_line); at != std::string::npos; at = records.find(old_line, at + 1))
                records.replace(at, old_line.size(), new_line);
        }
    }
    if (failure) records += std::string("*** ") + failure + "\n\n";
    // The whole job goes out while the lock is still held, so no other user's record can come
    // between the number check and the write.
    if (!write_all(fd, records)) error_box(kAccessError);
    ::close(fd);
    g_records.clear();
}

// Turns the log into a text file with one row per record, beside the log and under the same name
// with the extension .csv. Returns 0, or -99 after a message.
int32_t plot_log_export_csv() {
    char path[260] = "";
    plot_log_path(path);
    const char* caption = get_string(12390);
    // Four characters or fewer cannot hold a name together with a three-letter extension.
    if (std::strlen(path) <= 4) {
        MessageBox(HWND(), get_string(12391), caption, MB_OK | MB_ICONERROR);
        return -99;
    }
    std::string log = path;
    const size_t slash = log.find_last_of("\\/");
    const size_t dot = log.rfind('.');
    // A dot counts only behind the last separator: "D:\a.b\log" has no extension. A log without
    // one, or one already ending in .csv, is not opened, which keeps the export from writing over
    // its own source.
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    FILE* in = nullptr;
    if (has_ext && strcasecmp(log.c_str() + dot, ".csv") != 0) in = std::fopen(kr::path_native(log).c_str(), "r");
    if (in == nullptr) {
        MessageBox(HWND(), get_string(12392), caption, MB_OK | MB_ICONERROR);
        return -99;
    }
    const std::string csv = log.substr(0, dot) + ".csv";
    std::string out = "JobName|JobNumber|DrawingName|Printer|PlotDate|PlotTime|PageNumber|Description|ProjectAccount|"
                      "PathName|CreatedBy|CreationTime|Updatedby|TimeUpdated|DrawingScale|PlotScale|PageSize|UserLogin|"
                      "UserID\n";
    char line[400];
    int values = 0;
    while (std::fgets(line, sizeof line, in)) {
        if (!field_line(line)) continue;
        // The value starts behind the colon and the blank. field_line has checked for more than 16
        // characters, so this points at worst to the closing zero.
        std::string v = line + 17;
        while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r')) v.pop_back();
        // The delimiter cannot appear inside a value, since the rows have no quoting.
        for (char& c : v)
            if (c == '|') c = '!';
        ++values;
        out += v;
        // Rows are formed by counting alone: every 19th value ends a row, matching the 19 column
        // names. The names must follow the order of the record's lines, and a field line missing
        // from the log would move all later values one column forward.
        if (values % 19 == 0) {
            out += '\n';
        } else {
            out += '|';
        }
    }
    std::fclose(in);
    // The CSV file is written whole or not at all.
    HANDLE h = kr::rewrite_begin(csv.c_str());
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD written = 0;
        ok = WriteFile(h, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) && written == out.size();
        ok = kr::rewrite_commit(h) && ok;
    }
    if (!ok) {
        MessageBox(HWND(), get_string(12393), caption, MB_OK | MB_ICONERROR);
        return -99;
    }
    const std::string text = "Plot Log Exported.\n\n'" + csv +
                             "' created.\n\nUse '|' as delimiter. First row contains field names.";
    MessageBox(HWND(), text.c_str(), get_string(1149), MB_OK | MB_ICONINFORMATION);
    return 0;
}
