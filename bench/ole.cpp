// Embedded objects kept in a drawing: 100 objects, each saved into a compound file of its
// own on global memory (class, format and user type, and a "CONTENTS" stream of a
// drawing's size), the bytes taken out as the drawing's aux data keeps them, and read
// back into storages whose streams are read whole. Goal: saving and reopening the 100
// under 0.5 s. Wall time per save-and-reopen of all of them; KR_BENCH_SMALL runs 10.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win/ole.h"

namespace {

const CLSID kDrawing = {0x6E3A1C52, 0x9B47, 0x4F0D, {0xA2, 0xE8, 0x5C, 0x1D, 0x7B, 0x90, 0x34, 0xF1}};
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

int object_count() { return std::getenv("KR_BENCH_SMALL") != nullptr ? 10 : 100; }

// A drawing's native block of a few hundred objects: 40 KB, the picture 8 KB.
std::string drawing_bytes(int seed, size_t size) {
    std::string b(size, '\0');
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
    return b;
}

bool put(IStorage* s, const char16_t* name, const std::string& bytes) {
    IStream* stream = nullptr;
    if (FAILED(s->CreateStream(name, kCreate, 0, 0, &stream))) return false;
    ULONG done = 0;
    const bool ok = SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done)) && done == bytes.size();
    stream->Release();
    return ok;
}

bool save_object(const std::string& contents, const std::string& picture, std::string* out) {
    ILockBytes* bytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return false;
    IStorage* root = nullptr;
    bool ok = SUCCEEDED(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &root));
    if (ok) {
        ok = SUCCEEDED(WriteClassStg(root, kDrawing)) &&
             SUCCEEDED(WriteFmtUserTypeStg(root, static_cast<CLIPFORMAT>(RegisterClipboardFormat("Embed Source")),
                                           u"Korvelin Objects")) &&
             put(root, u"CONTENTS", contents) && put(root, u"\2OlePres000", picture) &&
             SUCCEEDED(root->Commit(STGC_DEFAULT));
        root->Release();
    }
    HGLOBAL block{};
    if (ok && SUCCEEDED(GetHGlobalFromILockBytes(bytes, &block))) {
        const auto* p = static_cast<const char*>(GlobalLock(block));
        ok = p != nullptr;
        if (ok) out->assign(p, GlobalSize(block));
        GlobalUnlock(block);
    }
    bytes->Release();
    return ok;
}

size_t load_object(const std::string& bytes) {
    IStorage* root = nullptr;
    if (FAILED(kr_storage_from_bytes(bytes.data(), bytes.size(), &root))) return 0;
    size_t total = 0;
    for (const char16_t* name : {u"CONTENTS", u"\2OlePres000"}) {
        IStream* stream = nullptr;
        if (FAILED(root->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) continue;
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        std::string data(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
        ULONG got = 0;
        stream->Read(data.data(), static_cast<ULONG>(data.size()), &got);
        total += got;
        stream->Release();
    }
    CLSID clsid{};
    ReadClassStg(root, &clsid);
    root->Release();
    return total;
}

void BM_SaveAndReopenEmbeddedDrawings(benchmark::State& state) {
    const int n = object_count();
    std::vector<std::string> contents, pictures;
    for (int i = 0; i < n; ++i) {
        contents.push_back(drawing_bytes(i, 40000));
        pictures.push_back(drawing_bytes(i + 7, 8000));
    }
    std::vector<std::string> saved(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            if (!save_object(contents[i], pictures[i], &saved[i])) state.SkipWithError("save failed");
        size_t read = 0;
        for (int i = 0; i < n; ++i) read += load_object(saved[i]);
        if (read != static_cast<size_t>(n) * 48000) state.SkipWithError("reopen lost bytes");
        benchmark::DoNotOptimize(read);
    }
    state.counters["objects"] = n;
}

}  // namespace

BENCHMARK(BM_SaveAndReopenEmbeddedDrawings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
