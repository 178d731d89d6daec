// Kept layouts of TrueType texts (ttext_kept.h).
//
// One table a drawing, from a text object's id to its kept layout: one block holding the
// rich text it was made from, then its lines, then their runs (each run's format and
// only the characters it has). A table whose start or resolution is not the current one
// is emptied before it is used; the table of a drawing goes when its contents do.
#include "text/ttext_kept.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/drawing_context.h"
#include "core/drawing_parts.h"
#include "core/drawing_records.h"
#include "core/notice.h"

bool ttext_layouts_kept = true;

struct ttext_kept {
    std::unique_ptr<uint8_t[]> block;  // the rich text, the lines, the runs
    uint32_t rtf_length = 0;
    uint32_t line_count = 0;
    uint32_t size = 0;
    int32_t result = kRtfOk;
};

namespace {

// A line as kept: its measures and where its runs start in the block.
struct kept_line {
    int32_t count, width, ascent, descent, alignment, line_width;
    uint32_t runs_at;
};

// A run as kept: its format (everything before its text), then its characters.
constexpr size_t kRunFormat = offsetof(ttext_run, text);

struct drawing_table {
    krd* drawing = nullptr;
    rtf_start_format start{};
    int32_t logpixelsx = 0, logpixelsy = 0;
    std::unordered_map<int32_t, ttext_kept> texts;
    size_t bytes = 0;
};
std::vector<drawing_table> g_tables;

// Past this a drawing's table is emptied and fills again with what is drawn.
constexpr size_t kMostBytes = size_t(512) << 20;
constexpr size_t kEntryBytes = sizeof(std::pair<const int32_t, ttext_kept>) + 2 * sizeof(void*);

bool same_start(const rtf_start_format& a, const rtf_start_format& b) {
    return a.line_width == b.line_width && a.line_spacing == b.line_spacing && a.alignment == b.alignment &&
           a.size == b.size && std::strncmp(a.face, b.face, sizeof a.face) == 0;
}

drawing_table* table_of(krd* drawing) {
    for (drawing_table& t : g_tables)
        if (t.drawing == drawing) return &t;
    return nullptr;
}

// The current drawing's table for this start and resolution, emptied when it was kept
// for another.
drawing_table& current_table(const rtf_start_format& start, int32_t logpixelsx, int32_t logpixelsy) {
    drawing_table* t = table_of(cur_krd);
    if (t == nullptr) {
        g_tables.emplace_back();
        t = &g_tables.back();
        t->drawing = cur_krd;
    }
    if (!same_start(t->start, start) || t->logpixelsx != logpixelsx || t->logpixelsy != logpixelsy ||
        t->bytes > kMostBytes) {
        t->texts.clear();
        t->bytes = 0;
        t->start = start;
        t->logpixelsx = logpixelsx;
        t->logpixelsy = logpixelsy;
    }
    return *t;
}

// The lines a layout hands over, gathered.
struct gathered {
    std::vector<kept_line> lines;
    std::vector<uint8_t> runs;
};

int32_t gather_line(void* context, const ttext_line& line) {
    gathered& g = *static_cast<gathered*>(context);
    g.lines.push_back(kept_line{line.count, line.width, line.ascent, line.descent, line.alignment, line.line_width,
                                static_cast<uint32_t>(g.runs.size())});
    for (int32_t r = 0; r < line.count; ++r) {
        const auto* run = reinterpret_cast<const uint8_t*>(&line.runs[r]);
        g.runs.insert(g.runs.end(), run, run + kRunFormat + static_cast<size_t>(line.runs[r].length));
    }
    return kRtfOk;
}

void drop_table(krd* drawing) {
    for (size_t i = 0; i < g_tables.size(); ++i)
        if (g_tables[i].drawing == drawing) {
            g_tables.erase(g_tables.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// A drawing's table goes with its contents, and with the drawing.
const notice_fill<> discarded_fill{drawing_contents_discarded, [] { drop_table(cur_krd); }};
const drawing_part kept_part{0, nullptr, 0, drop_table};
const drawing_part_registration kept_registration{&kept_part};

}  // namespace

const ttext_kept* ttext_kept_find(int32_t key, const char* rtf, size_t length, const rtf_start_format& start,
                                  int32_t logpixelsx, int32_t logpixelsy) {
    if (!ttext_layouts_kept || key == 0 || cur_krd == nullptr) return nullptr;
    drawing_table& t = current_table(start, logpixelsx, logpixelsy);
    const auto found = t.texts.find(key);
    if (found == t.texts.end()) return nullptr;
    const ttext_kept& k = found->second;
    if (k.rtf_length != length || std::memcmp(k.block.get(), rtf, length) != 0) return nullptr;
    return &k;
}

const ttext_kept* ttext_kept_make(int32_t key, const char* rtf, size_t length, const ttext_env& env) {
    if (!ttext_layouts_kept || key == 0 || cur_krd == nullptr || length > UINT32_MAX / 2) return nullptr;
    try {
        gathered g;
        ttext_env gather = env;
        gather.line = gather_line;
        gather.line_context = &g;
        gather.abort = nullptr;
        const int32_t result = ttext_layout_rtf(kRtfDraw, rtf, length, gather, nullptr, nullptr);
        // A reading that ran out of memory may go otherwise next time.
        if (result == kRtfNoMemory) return nullptr;
        const size_t lines = g.lines.size() * sizeof(kept_line);
        const size_t size = length + lines + g.runs.size();
        if (size > UINT32_MAX) return nullptr;
        ttext_kept k;
        k.block = std::make_unique<uint8_t[]>(size);
        std::memcpy(k.block.get(), rtf, length);
        if (lines != 0) std::memcpy(k.block.get() + length, g.lines.data(), lines);
        if (!g.runs.empty()) std::memcpy(k.block.get() + length + lines, g.runs.data(), g.runs.size());
        k.rtf_length = static_cast<uint32_t>(length);
        k.line_count = static_cast<uint32_t>(g.lines.size());
        k.size = static_cast<uint32_t>(size);
        k.result = result;
        drawing_table& t = current_table(env.start, env.logpixelsx, env.logpixelsy);
        auto [at, added] = t.texts.try_emplace(key);
        if (!added) t.bytes -= at->second.size + kEntryBytes;
        at->second = std::move(k);
        t.bytes += at->second.size + kEntryBytes;
        return &at->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t ttext_kept_replay(const ttext_kept& kept, ttext_line_fn line, void* context) {
    const uint8_t* lines = kept.block.get() + kept.rtf_length;
    const uint8_t* runs = lines + kept.line_count * sizeof(kept_line);
    ttext_run made[kTtextRuns];
    for (uint32_t i = 0; i < kept.line_count; ++i) {
        kept_line k;
        std::memcpy(&k, lines + i * sizeof(kept_line), sizeof k);
        const uint8_t* at = runs + k.runs_at;
        for (int32_t r = 0; r < k.count; ++r) {
            std::memcpy(&made[r], at, kRunFormat);
            std::memcpy(made[r].text, at + kRunFormat, static_cast<size_t>(made[r].length));
            at += kRunFormat + static_cast<size_t>(made[r].length);
        }
        const ttext_line l{made, k.count, k.width, k.ascent, k.descent, k.alignment, k.line_width};
        if (const int32_t rc = line(context, l); rc != kRtfOk) return rc;
    }
    return kept.result;
}

void ttext_kept_drop_all() { g_tables.clear(); }

size_t ttext_kept_bytes() {
    size_t n = 0;
    for (const drawing_table& t : g_tables) n += t.bytes;
    return n;
}
