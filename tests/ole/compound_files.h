// Compound files made for tests as other programs may have written them: trees written
// by the runtime's writer, then directory entries spelt anew, their name length fields
// included, as the format does not allow.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ole/ole_internal.h"

namespace compound_files {

inline std::shared_ptr<stg_node> stream(const std::u16string& name, const std::string& bytes) {
    auto n = std::make_shared<stg_node>();
    n->name = name;
    n->bytes = bytes;
    return n;
}

inline std::shared_ptr<stg_node> storage(const std::u16string& name) {
    auto n = std::make_shared<stg_node>();
    n->name = name;
    n->is_storage = true;
    n->clsid = CLSID{0x1A2B3C4D, 0x5E6F, 0x4711, {1, 2, 3, 4, 5, 6, 7, 8}};
    return n;
}

// A chain of `depth` storages below the root, the deepest holding the stream "Deepest".
inline stg_node chain(int depth) {
    stg_node root;
    root.is_storage = true;
    stg_node* at = &root;
    for (int i = 1; i <= depth; ++i) {
        at->children.push_back(storage(u"S" + std::u16string(1, char16_t('0' + i % 10))));
        at = at->children.back().get();
    }
    at->children.push_back(stream(u"Deepest", "bottom"));
    return root;
}

inline std::string written(const stg_node& root) {
    std::string out;
    EXPECT_EQ(stg_tree_write(root, &out), S_OK);
    return out;
}

inline uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}

// The directory entry named `name` (its 32 units as the file holds them).
inline size_t entry_named(const std::string& b, const std::u16string& name) {
    const size_t dir = (le32(b, 48) + 1) * 512;
    for (size_t e = dir; e + 128 <= b.size(); e += 128) {
        bool same = b[e + 66] != 0;
        for (size_t i = 0; same && i < 32; ++i) {
            const char16_t unit = char16_t(uint8_t(b[e + 2 * i]) | uint8_t(b[e + 2 * i + 1]) << 8);
            same = unit == (i < name.size() ? name[i] : 0);
        }
        if (same) return e;
    }
    ADD_FAILURE() << "no entry of that name";
    return 0;
}

// Spells an entry's name anew and sets its length field as given.
inline void spell(std::string* b, const std::u16string& was, const std::u16string& now, uint16_t length) {
    const size_t e = entry_named(*b, was);
    for (size_t i = 0; i < 32; ++i) {
        const char16_t unit = i < now.size() ? now[i] : 0;
        (*b)[e + 2 * i] = char(unit & 0xFF);
        (*b)[e + 2 * i + 1] = char(unit >> 8);
    }
    (*b)[e + 64] = char(length & 0xFF);
    (*b)[e + 65] = char(length >> 8);
}

// The file of chain(32) with its deepest stream made a storage: 33 storages deep.
inline std::string too_deep() {
    std::string b = written(chain(32));
    b[entry_named(b, u"Deepest") + 66] = 1;
    return b;
}

}  // namespace compound_files
