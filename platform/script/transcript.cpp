// The transcript: one line per event, flushed as written, so that a run that ends
// abruptly still leaves every line before its end.
#include "kr/transcript.h"

#include <cinttypes>
#include <map>

#include "kr/codepage.h"

namespace kr {
namespace {

struct Transcript {
    FILE* out = nullptr;
    bool owned = false;  // opened here (not standard output)
    // Latest text by pane number, recorded even while no transcript is open.
    std::map<int, std::string> panes;
};

Transcript& transcript() {
    static Transcript t;
    return t;
}

void write_line(const std::string& line) {
    Transcript& t = transcript();
    // With no transcript open an event is dropped silently, so callers need not check first.
    if (t.out == nullptr) return;
    std::fputs(line.c_str(), t.out);
    std::fputc('\n', t.out);
    std::fflush(t.out);
}

// A template name is written as it is unless it needs quoting.
std::string name_word(const std::string& name) {
    // An empty name has to be quoted, or the line would have no word in its place.
    bool plain = !name.empty();
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#' || static_cast<unsigned char>(c) < 0x20) {
            plain = false;
        }
    }
    return plain ? cp1252_to_utf8(name) : transcript_quote(name);
}

}  // namespace

std::string transcript_quote(const std::string& text) {
    std::string out = "\"";
    // Converted first, escaped after: the bytes of a multi-byte UTF-8 character are all 0x80 or
    // more, so none can match a case below. Escaping line breaks keeps an event on one line.
    for (char c : cp1252_to_utf8(text)) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

bool transcript_open(const std::string& path, std::string* error) {
    // Closes any earlier transcript and leaves `out` null, so a failed fopen below means later
    // events are dropped. The pane texts stay.
    transcript_close();
    Transcript& t = transcript();
    if (path == "-") {
        t.out = stdout;
        t.owned = false;
        return true;
    }
    t.out = std::fopen(path.c_str(), "w");
    if (t.out == nullptr) {
        *error = "cannot write the transcript " + path;
        return false;
    }
    t.owned = true;
    return true;
}

void transcript_close() {
    Transcript& t = transcript();
    if (t.out != nullptr) {
        // Standard output belongs to the whole process, so it is flushed but not closed.
        if (t.owned) std::fclose(t.out);
        else std::fflush(t.out);
    }
    t.out = nullptr;
    t.owned = false;
}

void transcript_status(int pane, const char* text) {
    std::string value = text ? text : "";
    transcript().panes[pane] = value;
    write_line("status " + std::to_string(pane) + " " + transcript_quote(value));
}

std::string transcript_pane_text(int pane) {
    auto& panes = transcript().panes;
    // Uses find rather than [], so that asking for an unset pane adds no entry.
    auto found = panes.find(pane);
    return found == panes.end() ? std::string() : found->second;
}

// A pointer value below 0x10000 is a numeric resource id and must not be read as a string: id 101
// with result 1 gives `dialog 101 -> 1`.
void transcript_dialog(LPCSTR name, INT_PTR result) {
    std::string word = reinterpret_cast<ULONG_PTR>(name) < 0x10000
                           ? std::to_string(reinterpret_cast<ULONG_PTR>(name))
                           : name_word(name);
    write_line("dialog " + word + " -> " + std::to_string(static_cast<long long>(result)));
}

void transcript_menu(const char* text, int id) {
    // A null text writes a bare dash and 0, whatever `id` holds; a real text of "-" stays distinct
    // because it is quoted.
    if (text == nullptr) {
        write_line("menu - -> 0");
        return;
    }
    write_line("menu " + transcript_quote(text) + " -> " + std::to_string(id));
}

void transcript_popup(const std::vector<std::string>& items) {
    std::string line = "popup";
    // An item that is exactly "-" stays unquoted: "Cut" and "-" give `popup "Cut" -`.
    for (const std::string& item : items) line += item == "-" ? " -" : " " + transcript_quote(item);
    write_line(line);
}

void transcript_file(const char* path) { write_line(path ? "file " + transcript_quote(path) : "file -"); }

// `button` must not be null: it is appended as it is, without the fallback, conversion or quoting
// the other two get.
void transcript_box(const char* caption, const char* text, const char* button) {
    write_line("box " + transcript_quote(caption ? caption : "") + " " + transcript_quote(text ? text : "") + " -> " +
               button);
}

void transcript_print(const char* text) { write_line("print " + transcript_quote(text ? text : "")); }

void transcript_error(const char* text) { write_line("error " + transcript_quote(text ? text : "")); }

// Unlike transcript_close, this also forgets the pane texts.
void transcript_reset() {
    transcript_close();
    transcript().panes.clear();
}

}  // namespace kr
