// The compound-file reader and the one-pass writer agree on which trees are compound
// files: whatever the reader takes from a file the writer writes back, read again as the
// same tree; whatever the reader refuses the writer refuses before it writes a byte, and
// the storages never grow into such a tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "compound_files.h"
#include "kr/files.h"
#include "ole/ole_internal.h"
#include "win/ole.h"

namespace {

using namespace compound_files;

// Three streams and a storage; "CC" and the 31-unit name are there to be spoiled.
stg_node sample() {
    stg_node root;
    root.is_storage = true;
    root.children.push_back(stream(u"Ab", "first"));
    root.children.push_back(stream(u"CC", std::string(5000, 'c')));
    root.children.push_back(stream(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "long name"));
    auto sub = storage(u"Sub");
    sub->children.push_back(stream(u"In", "inner"));
    root.children.push_back(sub);
    return root;
}

// The trees alike: classes, names, kinds and bytes, children in any order.
std::string shape(const stg_node& n) {
    std::vector<std::string> parts;
    for (const auto& c : n.children) {
        std::string s(c->name.begin(), c->name.end());
        s += c->is_storage ? "/" + shape(*c) : "=" + c->bytes;
        if (c->is_storage) s += std::to_string(c->clsid.Data1);
        parts.push_back(s);
    }
    std::sort(parts.begin(), parts.end());
    std::string out = "{";
    for (const std::string& p : parts) out += "[" + p + "]";
    return out + "}";
}

// A sink that only counts what reaches it.
struct counting_sink final : kr_storage_sink {
    int starts = 0;
    size_t bytes = 0;
    bool start(uint64_t) override { return ++starts, true; }
    bool put(const void*, size_t count) override { return bytes += count, true; }
};

struct tree_case {
    const char* what;
    std::function<std::string()> file;  // the compound file given to the reader
};

// Files the reader takes, some with fields the format does not allow: each is written
// back in the format's own form, read again as the same tree, and written again alike.
TEST(CompoundTrees, WhatTheReaderTakesIsWrittenBack) {
    const tree_case cases[] = {
        {"a name length of 0", [] { std::string b = written(sample()); spell(&b, u"CC", u"CC", 0); return b; }},
        {"a name length of 65", [] { std::string b = written(sample()); spell(&b, u"CC", u"CC", 65); return b; }},
        {"a name length of 0xFFFF",
         [] { std::string b = written(sample()); spell(&b, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 0xFFFF); return b; }},
        {"two names of length 0",
         [] { std::string b = written(sample()); spell(&b, u"CC", u"CC", 0); spell(&b, u"Ab", u"Ab", 0); return b; }},
        {"siblings equal but for case", [] { std::string b = written(sample()); spell(&b, u"CC", u"AB", 6); return b; }},
        {"32 storages deep", [] { return written(chain(32)); }},
    };
    for (const tree_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.file();
        std::shared_ptr<stg_node> read;
        ASSERT_EQ(stg_tree_read(file.data(), file.size(), &read), S_OK);
        std::string again;
        ASSERT_EQ(stg_tree_write(*read, &again), S_OK);
        std::shared_ptr<stg_node> back;
        ASSERT_EQ(stg_tree_read(again.data(), again.size(), &back), S_OK);
        EXPECT_EQ(shape(*back), shape(*read));
        std::string third;
        ASSERT_EQ(stg_tree_write(*back, &third), S_OK);
        EXPECT_TRUE(third == again) << "written the same each time";
        uint64_t size = 0;
        ASSERT_EQ(stg_tree_size(*read, &size), S_OK);
        EXPECT_EQ(size, again.size());
    }
}

// Trees the reader refuses in a file: the writer refuses them before anything reaches
// its sink, and the storages refuse to nest that deep.
TEST(CompoundTrees, WhatTheReaderRefusesIsNeverWritten) {
    stg_node deep33 = chain(33), deep40 = chain(40), long_name = sample();
    long_name.children.push_back(stream(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "32 units"));
    struct refused {
        const char* what;
        const stg_node* tree;
        std::function<std::string()> file;  // the same tree as a file holds it
    };
    const refused cases[] = {
        {"33 storages deep", &deep33,
         [] { return too_deep(); }},
        {"40 storages deep", &deep40, nullptr},
        {"a name of 32 units", &long_name,
         [] {
             std::string b = written(sample());
             spell(&b, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 64);
             return b;
         }},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file) {
            const std::string file = c.file();
            std::shared_ptr<stg_node> read;
            EXPECT_TRUE(FAILED(stg_tree_read(file.data(), file.size(), &read)));
            EXPECT_EQ(read, nullptr);
        }
        counting_sink sink;
        EXPECT_TRUE(FAILED(stg_tree_write(*c.tree, sink)));
        EXPECT_EQ(sink.starts, 0);
        EXPECT_EQ(sink.bytes, 0u);
        uint64_t size = 0;
        EXPECT_TRUE(FAILED(stg_tree_size(*c.tree, &size)));
        std::string bytes = "kept";
        EXPECT_TRUE(FAILED(stg_tree_write(*c.tree, &bytes)));
    }

    // Storages nest as deep as a file may hold them, and no deeper.
    constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, &root), S_OK);
    std::vector<IStorage*> nest = {root};
    for (int depth = 1; depth <= kStgMaxDepth; ++depth) {
        IStorage* sub = nullptr;
        ASSERT_EQ(nest.back()->CreateStorage(u"S", kCreate, 0, 0, &sub), S_OK) << depth;
        nest.push_back(sub);
    }
    IStorage* deeper = nullptr;
    EXPECT_TRUE(FAILED(nest.back()->CreateStorage(u"S", kCreate, 0, 0, &deeper)));
    EXPECT_EQ(deeper, nullptr);
    IStream* s = nullptr;
    ASSERT_EQ(nest.back()->CreateStream(u"Deepest", kCreate, 0, 0, &s), S_OK);
    s->Release();
    std::string bytes;
    EXPECT_EQ(kr_storage_to_bytes(root, &bytes), S_OK);
    while (!nest.empty()) {
        nest.back()->Release();
        nest.pop_back();
    }
    std::shared_ptr<stg_node> back;
    ASSERT_EQ(stg_tree_read(bytes.data(), bytes.size(), &back), S_OK);
    int depth = 0;
    for (const stg_node* n = back.get(); !n->children.empty() && n->children[0]->is_storage; n = n->children[0].get())
        ++depth;
    EXPECT_EQ(depth, kStgMaxDepth);
}

}  // namespace

namespace {

std::string tmp_file(const char* name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

uint32_t get_le(const std::string& b, size_t at) { return compound_files::le32(b, at); }
void set_le(std::string* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The large stream "Big" of a written compound file made to lie apart: its first two
// sectors swapped on the disk and in its chain, so that it no longer reads in one piece.
void scatter_big(std::string* b) {
    const size_t entry = compound_files::entry_named(*b, u"Big");
    const uint32_t first = get_le(*b, entry + 116);
    auto fat_at = [&](uint32_t sector) {
        return (size_t{get_le(*b, 76 + 4 * (sector / 128))} + 1) * 512 + (sector % 128) * 4;
    };
    const uint32_t second = get_le(*b, fat_at(first)), third = get_le(*b, fat_at(second));
    std::swap_ranges(b->begin() + (first + 1) * 512, b->begin() + (first + 2) * 512, b->begin() + (second + 1) * 512);
    set_le(b, entry + 116, second);
    set_le(b, fat_at(second), first);
    set_le(b, fat_at(first), third);
}

}  // namespace

// A storage read from a part of an open file keeps its large streams out of memory, in one
// piece where they lie or, scattered, gathered into a file of their own; it reads every
// byte back, writes the bytes it was read from (and says so only when it does), and a
// change brings the changed stream into memory without touching what others share. With
// no private file to be had, nothing is read and the caller is told to read itself.
TEST(CompoundTrees, LargeStreamsReadFromAFileStayOutOfMemory) {
    std::string big(3 * 1024 * 1024 + 333, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    stg_node root;
    root.is_storage = true;
    root.children.push_back(stream(u"Big", big));
    root.children.push_back(stream(u"Small", std::string(100, 's')));
    const std::string whole = written(root);
    std::string scattered = whole;
    scatter_big(&scattered);
    {
        // The scattered file holds the same tree.
        std::shared_ptr<stg_node> back;
        ASSERT_EQ(stg_tree_read(scattered.data(), scattered.size(), &back), S_OK);
        EXPECT_EQ(shape(*back), shape(root));
    }
    const std::string prefix = "seventeen bytes..";
    struct read_case {
        const char* what;
        const std::string& bytes;
        bool as_read;
    };
    for (const read_case& c : {read_case{"in one piece", whole, true}, read_case{"scattered", scattered, false}}) {
        SCOPED_TRACE(c.what);
        const std::string path = tmp_file("part.bin");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << prefix << c.bytes << "after";
        }
        HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              HANDLE());
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        kr_com_ptr<IStorage> storage, other;
        ASSERT_EQ(kr_storage_from_file(h, static_cast<int64_t>(prefix.size()), c.bytes.size(), storage.out()), S_OK);
        ASSERT_EQ(kr_storage_from_file(h, static_cast<int64_t>(prefix.size()), c.bytes.size(), other.out()), S_OK);
        CloseHandle(h);
        std::remove(path.c_str());
        EXPECT_LT(kr_storage_memory_bytes(storage.get()), 4096u);
        EXPECT_EQ(kr_storage_as_read(storage.get()), c.as_read ? S_OK : S_FALSE);
        std::string out;
        ASSERT_EQ(kr_storage_to_bytes(storage.get(), &out), S_OK);
        EXPECT_TRUE(out == whole);

        kr_com_ptr<IStream> s;
        ASSERT_EQ(storage->OpenStream(u"Big", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, s.out()), S_OK);
        std::string got(big.size(), '\0');
        ULONG n = 0;
        ASSERT_EQ(s->Read(got.data(), static_cast<ULONG>(got.size()), &n), S_OK);
        EXPECT_TRUE(n == big.size() && got == big);
        LARGE_INTEGER to{};
        to.QuadPart = 1000;
        ASSERT_EQ(s->Seek(to, STREAM_SEEK_SET, nullptr), S_OK);
        ASSERT_EQ(s->Write("changed", 7, &n), S_OK);
        s.reset();
        EXPECT_GE(kr_storage_memory_bytes(storage.get()), big.size());
        EXPECT_EQ(kr_storage_as_read(storage.get()), S_FALSE);
        std::string changed = big;
        changed.replace(1000, 7, "changed");
        stg_node expected = root;
        expected.children[0] = stream(u"Big", changed);
        ASSERT_EQ(kr_storage_to_bytes(storage.get(), &out), S_OK);
        EXPECT_TRUE(out == written(expected));
        // The other storage read from the same bytes still holds them.
        ASSERT_EQ(kr_storage_to_bytes(other.get(), &out), S_OK);
        EXPECT_TRUE(out == whole);
        EXPECT_LT(kr_storage_memory_bytes(other.get()), 4096u);
    }
    // No private file: nothing read, the caller told.
    const std::string path = tmp_file("part.bin");
    std::ofstream(path, std::ios::binary) << whole;
    HANDLE h =
        CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, HANDLE());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (const bool fail_make : {true, false}) {
        kr::private_file_room_next(whole.size() / 2, fail_make);
        kr_com_ptr<IStorage> none;
        EXPECT_EQ(kr_storage_from_file(h, 0, whole.size(), none.out()), STG_E_MEDIUMFULL);
        EXPECT_FALSE(none);
    }
    CloseHandle(h);
    std::remove(path.c_str());
}
