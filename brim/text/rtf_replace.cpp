// Words of a formatted text changed where they stand: the plain text's characters are
// found in the runs that carry them, and only their bytes are rewritten, so the runs'
// fonts, sizes and styles stay as they were.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "rtf.h"

namespace {

struct Run {
    size_t plain_at;     // where the run starts in the plain text
    size_t length;       // its characters (0: a paragraph end)
    bool text;           // a text run (not a paragraph end or a tab)
    size_t from, to;     // its bytes in the RTF
};

struct Collect {
    std::string* plain;
    std::vector<Run>* runs;
};

int32_t collect(void* context, const rtf_run_info& run) {
    auto& c = *static_cast<Collect*>(context);
    // A \tab comes as a one-character run of its own; \par as an empty one (two characters
    // of the plain text).
    const bool text = run.length > 0 && !(run.length == 1 && run.text[0] == '\t');
    c.runs->push_back(Run{c.plain->size(), run.length == 0 ? 2u : static_cast<size_t>(run.length), text,
                          run.source_from, run.source_to});
    return kRtfOk;
}

// The byte of the RTF where the k-th character of a text run starts (or the run's end).
size_t raw_offset(const std::string& rtf, const Run& run, size_t k) {
    size_t p = run.from;
    while (p < run.to && (rtf[p] == '\r' || rtf[p] == '\n')) ++p;
    for (size_t i = 0; i < k && p < run.to; ++i) {
        if (rtf[p] == '\\') p += rtf[p + 1] == '\'' ? 4 : 2;
        else ++p;
        while (p < run.to && (rtf[p] == '\r' || rtf[p] == '\n')) ++p;
    }
    return p;
}

std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int32_t rtf_replace_plain(std::string& rtf, size_t at, size_t length, const std::string& replacement) {
    try {
        if (replacement.find_first_of("\r\n\t") != std::string::npos) return kRtfNotAllowed;
        std::string plain;
        std::vector<Run> runs;
        Collect c{&plain, &runs};
        rtf_read_env env{};
        env.plain = &plain;
        env.run = collect;
        env.run_context = &c;
        if (const int32_t rc = rtf_read(kRtfPlain, rtf.data(), rtf.size(), env); rc != kRtfOk) return rc;
        const size_t end = at + length;
        if (end > plain.size() || end < at) return kRtfNotAllowed;
        // The runs that hold the range; an insertion goes into the run it touches first.
        std::vector<size_t> touched;
        for (size_t i = 0; i < runs.size(); ++i) {
            const Run& r = runs[i];
            const size_t r_end = r.plain_at + r.length;
            const bool overlaps = length > 0 ? (r.plain_at < end && at < r_end) : (r.plain_at <= at && at <= r_end);
            if (!overlaps) continue;
            if (!r.text) {
                if (length > 0) return kRtfNotAllowed;
                continue;
            }
            touched.push_back(i);
            if (length == 0) break;
        }
        if (touched.empty()) return kRtfNotAllowed;
        // From the last run back, so that the earlier runs' bytes keep their places.
        for (size_t t = touched.size(); t-- > 0;) {
            const Run& r = runs[touched[t]];
            const size_t a = at > r.plain_at ? at - r.plain_at : 0;
            const size_t b = std::min(end, r.plain_at + r.length) - r.plain_at;
            const size_t raw_a = raw_offset(rtf, r, a), raw_b = raw_offset(rtf, r, b);
            rtf.replace(raw_a, raw_b - raw_a, t == 0 ? escaped(replacement) : std::string());
        }
        return kRtfOk;
    } catch (const std::bad_alloc&) {
        return kRtfNoMemory;
    }
}
