// A drawing to save and load in a scratch folder, with a fixed clock and user id, and a
// builder that lays drawing files out from the format's tables, independently of the
// writer, for the tests of the writer, the reader and the aux records.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "core/drawing_records.h"
#include "core/settings_io.h"
#include "kr/clock.h"
#include "kr/run.h"
#include "kr/script.h"
#include "zrd/zrd.h"

using bytes = std::vector<uint8_t>;

inline void put16(bytes& b, size_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); }
inline void put32(bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline int32_t get32(const bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline void add16(bytes& b, int16_t v) { b.resize(b.size() + 2), put16(b, b.size() - 2, v); }
inline void add32(bytes& b, int32_t v) { b.resize(b.size() + 4), put32(b, b.size() - 4, v); }
inline void add_bytes(bytes& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}

inline bytes file_bytes(const std::string& path) {
    bytes out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

inline void write_file(const std::string& path, const bytes& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);  // an empty vector's data() may be null
    std::fclose(f);
}

// The first offset at which two byte strings differ, for readable failures.
inline std::string first_difference(const bytes& a, const bytes& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return "equal";
}

// The settings strings section as the format lays it out: 42 offsets, then 41 texts,
// from the table of their places in the settings record.
inline bytes strings_section(const settings_record* s) {
    std::vector<std::pair<int, int>> slots;  // record offset, slot size
    for (int k = 0; k <= 11; ++k) slots.push_back({2692 + 260 * k, 260});
    slots.push_back({6332, 256});
    for (int k = 13; k <= 18; ++k) slots.push_back({6588 + 32 * (k - 13), 32});
    for (int k = 19; k <= 28; ++k) slots.push_back({6780 + 32 * (k - 19), 32});
    slots.push_back({7100, 64});
    for (int k = 30; k <= 36; ++k) slots.push_back({7164 + 64 * (k - 30), 64});
    for (int k = 37; k <= 40; ++k) slots.push_back({7612 + 64 * (k - 37), 64});
    bytes out(168, 0);
    const auto* raw = reinterpret_cast<const char*>(s);
    for (int k = 0; k < 41; ++k) {
        put32(out, 4 * k, static_cast<int32_t>(out.size()));
        const char* text = raw + slots[k].first;
        const size_t len = strnlen(text, slots[k].second - 1);
        add_bytes(out, text, len);
        out.push_back(0);
    }
    return out;
}

// A drawing file put together section by section.
struct zrd_image {
    std::string head_text;  // without its zero
    int32_t version_word = 13245546;
    std::vector<bytes> sections = std::vector<bytes>(10);
    // Directory entries that override the chained ones ({offset, size}); -2 keeps it.
    int32_t forced[10][2];
    zrd_image() {
        for (auto& f : forced) f[0] = f[1] = -2;
    }

    bytes build() const {
        bytes out(319, ' ');
        std::memcpy(out.data(), head_text.data(), head_text.size());
        out[head_text.size()] = 0;
        out.push_back(0x1A);
        add32(out, version_word);
        int32_t at = 404;
        for (int s = 0; s < 10; ++s) {
            add32(out, forced[s][0] != -2 ? forced[s][0] : at);
            add32(out, forced[s][1] != -2 ? forced[s][1] : static_cast<int32_t>(sections[s].size()));
            at += static_cast<int32_t>(sections[s].size());
        }
        for (const bytes& s : sections) out.insert(out.end(), s.begin(), s.end());
        return out;
    }
};

// The head text of a file saved by user `user` at the given local time.
inline std::string head_text(const std::string& name, int month, int day, int year, int hour, int minute,
                             const std::string& user) {
    char update[128];
    std::snprintf(update, sizeof update, minute < 10 ? "Update: %d/%d/%d  %d:0%d by %s \r\n" : "Update: %d/%d/%d  %d:%d by %s \r\n",
                  month, day, year, hour, minute, user.c_str());
    return std::string("M Q R, Inc.") + std::string(17, ' ') + "\r\n" + "KORVELIN drawing file version 2000.00E\r\n" +
           "File name is: " + name + "\r\n" + update;
}

// The sections of the current drawing as the format lays them out, with the pages
// given (index code and used bytes per page index from 0).
struct page_image {
    int32_t code;
    bytes used;
};

inline zrd_image image_of_current(const std::vector<page_image>& pages) {
    zrd_image img;
    const auto* raw = reinterpret_cast<const uint8_t*>(cur_settings);
    img.sections[0].assign(raw, raw + 2678);
    bytes& layers = img.sections[1];
    add16(layers, cur_krd->layer_count);
    add16(layers, cur_krd->layer_name_size);
    add_bytes(layers, cur_krd->layers, 24u * cur_krd->layer_count);
    for (int i = 0; i < cur_krd->layer_count; ++i) add_bytes(layers, cur_krd->layer_names[i], cur_krd->layer_name_size);
    add_bytes(img.sections[2], cur_krd->palette, 768);
    img.sections[4] = strings_section(cur_settings);
    for (const page_image& p : pages) {
        add_bytes(img.sections[5], p.used.data(), p.used.size());
        add32(img.sections[6], p.used.empty() ? 0 : p.code);
        add32(img.sections[6], static_cast<int32_t>(p.used.size()));
    }
    add32(img.sections[6], -1);
    add32(img.sections[6], 0);
    return img;
}

// One record: the header fields a test cares about, data behind, padded to 8 bytes.
inline bytes record_bytes(int32_t id, int kind, int layer, int page_kind, const bytes& data = {}, int16_t colour = 1,
                          int16_t style = 0, int16_t weight = 0) {
    object_header h{};
    h.segid = id;
    h.type = static_cast<int16_t>(kind);
    h.layer = static_cast<int16_t>(layer);
    h.page_kind = static_cast<int16_t>(page_kind);
    h.color = colour;
    h.style = style;
    h.weight = weight;
    const size_t length = (72 + data.size() + 7) / 8 * 8;
    h.bytecn = static_cast<int16_t>(length);
    bytes out(length, 0);
    std::memcpy(out.data(), &h, 72);
    if (!data.empty()) std::memcpy(out.data() + 72, data.data(), data.size());
    return out;
}

class ZrdTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        char folder[] = "/tmp/krzrdXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        scratch_ = folder;
        setenv("KORVELIN_HOME", (scratch_ + "/home").c_str(), 1);
        std::strcpy(app->temp_folder, folder);
        std::strcpy(app->user_id, "TST");
        set_clock(2026, 1, 5, 9, 5);
    }
    void TearDown() override {
        DrawingTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
        app->temp_folder[0] = '\0';
        app->user_id[0] = '\0';
    }
    static void set_clock(int year, int month, int day, int hour, int minute) {
        SYSTEMTIME t{};
        t.wYear = static_cast<WORD>(year);
        t.wMonth = static_cast<WORD>(month);
        t.wDay = static_cast<WORD>(day);
        t.wHour = static_cast<WORD>(hour);
        t.wMinute = static_cast<WORD>(minute);
        kr::clock_set_local(t);
    }
    // Queues the answer to the next message box (the platform's own boxes, such as the
    // disk I/O error box).
    static void answer_box(int button) {
        kr::ScriptCommand a;
        a.op = kr::ScriptOp::Answer;
        a.number = button;
        kr::script_queue_answer(a);
    }
    // A path in the scratch folder, in capitals as the file layer spells what it opens.
    std::string at(const std::string& name) const { return scratch_ + "/" + name; }
    // Loads a file into a new drawing of its own, which becomes current.
    int load_new(const std::string& path, uint32_t window) {
        if (open_drawing(window) == nullptr) return -1000;
        return zrd_read(path.c_str(), 0);
    }
    std::string scratch_;
};
