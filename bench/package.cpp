// A large file embedded as a package and the drawing saved: Insert Object's path from a
// file (the package made, its object readied and placed in a new drawing) and the
// program's own save of the drawing (temporary file, sync, rename), at 25, 50 and 100 MB
// (KR_BENCH_SMALL: 1, 2 and 4 MB). Goal: 100 MB in under 1.5 s, the time growing linearly
// with the size to the limit, and at every step (insert, save, open, edit, save again:
// BM_PackageEveryStep) a peak under 1.5 times the file.
//
// Wall time of insert and save together; counters: the peak resident memory the two add
// to what the process held before them (the kernel's high-water mark, reset before each
// run; memory a run before freed but kept is not counted again), that peak over the
// file's size, and the page faults taken (steady whatever the machine's load).
// Checked after the runs: the saved drawing, read into a new drawing, holds one object
// whose package carries the file's name and every byte of the file.
//
// The file to embed is written and made durable (fsync) before the runs: a person inserts a
// file that already lies on the disk, and its pages still being written back would compete
// with the drawing's own sync inside the timed save.
//
// Fresh memory: on a virtual machine, memory a process touches for the first time, when the
// system has not used it for a while, costs about 1.5 ms a megabyte (a plain program filling
// 100 MB, 400 MB and 1 GiB: 0.14, 0.46 and 1.6 s; the same block again: 0.01, 0.03 and
// 0.1 s). Small runs find the memory earlier runs let go and large ones do not, which would
// measure the machine rather than the program. So before each run the benchmark touches and
// lets go of a block a little larger than the package, and every size starts with memory
// the system has just given (KR_BENCH_COLD=1 leaves that out).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/bench_check.h"
#include "common/drawing_mix.h"
#include "common/scratch_folder.h"
#include "core/drawing_records.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/store.h"
#include "ole/ole_container.h"
#include "ole/ole_create.h"
#include "win/ole.h"
#include "zrd/drawing_files.h"
#include "zrd/zrd.h"

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;
constexpr size_t kPackageHeader = 24;  // magic, version, name bytes, reserved, file bytes

// The file to embed: bytes that do not compress, the same on every run.
std::string file_bytes(size_t size) {
    std::string b(size, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ULL ^ size;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        for (int k = 0; k < 8; ++k) b[i + static_cast<size_t>(k)] = static_cast<char>(x >> (8 * k));
    }
    return b;
}

long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::string(field).size();
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return 0;
}

// Page faults of this process so far (each first touch of a page of a new block).
long page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The file written and synced to the disk; false when it cannot be.
bool write_durable(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// Touches a block of `bytes` and lets it go, so that the run after finds that much memory
// the system has just given this process (see the note on fresh memory above).
void warm_memory(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    madvise(p, bytes, MADV_HUGEPAGE);
    if (madvise(p, bytes, MADV_POPULATE_WRITE) != 0) std::memset(p, 0, bytes);
    munmap(p, bytes);
}

// The high-water mark of resident memory starts again from what is resident now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Closes the current drawing as the program does: its objects let go first.
void close_drawing(krdlist* d) {
    aux_broadcast(AUX_EVENT_CLEAR);
    bench_drawing_close(d);
}

// The package's bytes as the saved drawing gives them back, or why not.
std::string read_back(const std::string& drawing, const std::string& name, const std::string& bytes) {
    krdlist* d = bench_drawing_open();
    if (d == nullptr || zrd_read(drawing.c_str(), 0) != 0) {
        close_drawing(d);
        return "the saved drawing does not load";
    }
    aux_broadcast(AUX_EVENT_LOAD);
    std::vector<ole_entry*> found;
    ole_entries_each([&](int32_t, ole_entry* e) {
        if (e->drawing == cur_krd) found.push_back(e);
    });
    std::string why;
    std::string contents;
    if (found.size() != 1) {
        why = "the saved drawing holds " + std::to_string(found.size()) + " objects";
    } else if (found[0]->state != kOleLive) {
        why = "the saved object does not load";
    } else {
        IStorage* root = nullptr;
        IStream* stream = nullptr;
        // A large object read back keeps its bytes in its storage alone.
        if (found[0]->bytes_in_storage && found[0]->storage != nullptr) {
            root = static_cast<IStorage*>(found[0]->storage);
            root->AddRef();
        }
        if ((root == nullptr && FAILED(kr_storage_from_bytes(found[0]->bytes.data(), found[0]->bytes.size(), &root))) ||
            FAILED(root->OpenStream(u"CONTENTS", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
            why = "the saved object has no package stream";
        } else {
            STATSTG stat{};
            stream->Stat(&stat, STATFLAG_NONAME);
            contents.resize(static_cast<size_t>(stat.cbSize.QuadPart));
            ULONG got = 0;
            stream->Read(contents.data(), static_cast<ULONG>(contents.size()), &got);
            if (got != contents.size()) why = "the package stream reads short";
        }
        if (stream != nullptr) stream->Release();
        if (root != nullptr) root->Release();
    }
    close_drawing(d);
    if (!why.empty()) return why;
    if (contents.size() != kPackageHeader + name.size() + bytes.size() ||
        contents.compare(kPackageHeader, name.size(), name) != 0 ||
        contents.compare(kPackageHeader + name.size(), std::string::npos, bytes) != 0)
        return "the package's bytes differ from the file's";
    return "";
}

// Inserts the file as a package and places its object in the current drawing, as Insert
// Object does; false when either step fails.
bool insert_package(const std::string& file) {
    ole_source source;
    source.file = file.c_str();
    int32_t handle = 0;
    const int32_t at[2] = {0, 0}, box[2] = {1000, 400};
    return ole_create_object(kOleFromFile, source, &handle) == 0 && ole_place_object(handle, box, at, 1.0, 1.0) > 0;
}

// After the runs: the saved drawing read back and checked against the file, both files
// removed, and the figures every size reports.
void check_and_count(benchmark::State& state, const std::string& drawing, const std::string& name,
                     const std::string& file, const std::string& bytes, long peak_kb) {
    const std::string why = read_back(drawing, name, bytes);
    bench_check(state, why.empty(), why);
    std::remove(drawing.c_str());
    std::remove(file.c_str());
    const double mb = static_cast<double>(bytes.size()) / static_cast<double>(kMegabyte);
    state.counters["package_MB"] = mb;
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
    state.counters["peak_over_package"] = static_cast<double>(peak_kb) / 1024.0 / mb;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_InsertAndSavePackage(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) * kMegabyte / (bench_small() ? 25 : 1);
    const std::string name = "P" + std::to_string(state.range(0)) + ".bin";
    const std::string file = bench_scratch_folder() + "/" + name;
    const std::string drawing = bench_scratch_folder() + "/P.ZRD";
    const std::string bytes = file_bytes(size);
    if (!bench_check(state, write_durable(file, bytes), "the file to embed could not be written")) return;
    long peak_kb = 0, faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        if (std::getenv("KR_BENCH_COLD") == nullptr) warm_memory(size + (size >> 3));
        const long before = status_kb("VmRSS:");
        reset_peak();
        const long faults_before = page_faults();
        state.ResumeTiming();
        const bool made = insert_package(file);
        const bool saved = made && drawing_save(drawing.c_str()) == 0;
        state.PauseTiming();
        peak_kb = std::max(peak_kb, status_kb("VmHWM:") - before);
        faults = std::max(faults, page_faults() - faults_before);
        close_drawing(d);
        state.ResumeTiming();
        if (!bench_check(state, made, "the package was not made") || !bench_check(state, saved, "the save failed"))
            return;
    }
    check_and_count(state, drawing, name, file, bytes, peak_kb);
    state.counters["page_faults"] = static_cast<double>(faults);
}
// Opening a drawing that embeds the file as a package: the program's load of the drawing
// (its aux section copied into the work file, the object bound from there). Timed: the
// load alone, one per run; the drawing was saved by an insert and save before the runs.
// Checked after the runs: the object is live and its package carries every byte of the
// file.
void BM_OpenDrawingWithPackage(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) * kMegabyte / (bench_small() ? 25 : 1);
    const std::string name = "Q" + std::to_string(state.range(0)) + ".bin";
    const std::string file = bench_scratch_folder() + "/" + name;
    const std::string drawing = bench_scratch_folder() + "/Q.ZRD";
    const std::string bytes = file_bytes(size);
    if (!bench_check(state, write_durable(file, bytes), "the file to embed could not be written")) return;
    {
        krdlist* d = bench_drawing_open();
        const bool saved = insert_package(file) && drawing_save(drawing.c_str()) == 0;
        close_drawing(d);
        if (!bench_check(state, saved, "the drawing to open could not be made")) return;
    }
    long peak_kb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        krdlist* d = bench_drawing_open();
        if (std::getenv("KR_BENCH_COLD") == nullptr) warm_memory(2 * size + (size >> 3));
        const long before = status_kb("VmRSS:");
        reset_peak();
        state.ResumeTiming();
        const int loaded = drawing_load(drawing.c_str(), 0);
        state.PauseTiming();
        peak_kb = std::max(peak_kb, status_kb("VmHWM:") - before);
        close_drawing(d);
        state.ResumeTiming();
        if (!bench_check(state, loaded == 0, "the drawing did not load")) return;
    }
    check_and_count(state, drawing, name, file, bytes, peak_kb);
}

// Every step a person takes with such a drawing, one after the other: the file inserted as
// a package, the drawing saved, the drawing opened again, edited (the object made wider
// through its record, and 100 lines drawn beside it) and saved again. Timed: the five
// steps together (not the closes between them); counters: each step's milliseconds and
// the peak resident memory it adds over the package's size (the high-water mark reset
// before each step), and the largest of them. Checked after the runs: the drawing saved
// last, read back, holds the object with its new width, the lines, and every byte of the
// file; at full size, no step's peak reaches 1.5 times the package.
constexpr int32_t kWider = 1700;
constexpr int kEditLines = 100;

// The drawing as the edit left it: the object as wide as the edit made it and the lines
// drawn; "" or what differs.
std::string edit_kept(const std::string& drawing) {
    krdlist* d = bench_drawing_open();
    std::string why;
    if (d == nullptr || drawing_load(drawing.c_str(), 0) != 0) {
        why = "the edited drawing does not load";
    } else {
        ole_aux_record record{};
        const int32_t id = ole_next_object(true, &record);
        int lines = 0;
        app->walk_restart = 1;
        walk_filter_all(0);
        object_header* r = nullptr;
        while (obj_walk_next(&r, 0) == 0) lines += r->type == KIND_LINESET;
        if (id == KRO_ERROR || record.width != kWider) why = "the object's new width was not saved";
        else if (lines != kEditLines) why = "the drawing holds " + std::to_string(lines) + " lines";
    }
    close_drawing(d);
    return why;
}

void BM_PackageEveryStep(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) * kMegabyte / (bench_small() ? 25 : 1);
    const std::string name = "S" + std::to_string(state.range(0)) + ".bin";
    const std::string file = bench_scratch_folder() + "/" + name;
    const std::string drawing = bench_scratch_folder() + "/S.ZRD";
    const std::string bytes = file_bytes(size);
    if (!bench_check(state, write_durable(file, bytes), "the file to embed could not be written")) return;
    const char* steps[] = {"insert", "save", "open", "edit", "save_again"};
    double ms[5] = {}, peak[5] = {};
    const bool warm = std::getenv("KR_BENCH_COLD") == nullptr;
    for (auto _ : state) {
        double took[5] = {};
        long before = 0;
        std::chrono::steady_clock::time_point start;
        // Each step starts with its peak counted afresh and ends with its time and peak.
        auto begin = [&] {
            before = status_kb("VmRSS:");
            reset_peak();
            start = std::chrono::steady_clock::now();
        };
        auto end = [&](int step) {
            took[step] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            peak[step] = std::max(peak[step], static_cast<double>(status_kb("VmHWM:") - before) * 1024.0);
        };
        krdlist* d = bench_drawing_open();
        if (warm) warm_memory(size + (size >> 3));
        begin();
        const bool made = insert_package(file);
        end(0);
        begin();
        const bool saved = made && drawing_save(drawing.c_str()) == 0;
        end(1);
        close_drawing(d);
        if (!bench_check(state, made, "the package was not made") || !bench_check(state, saved, "the save failed"))
            return;
        d = bench_drawing_open();
        if (warm) warm_memory(size + (size >> 3));
        begin();
        const bool opened = drawing_load(drawing.c_str(), 0) == 0;
        end(2);
        begin();
        ole_aux_record record{};
        const int32_t id = opened ? ole_next_object(true, &record) : KRO_ERROR;
        bool edited = id != KRO_ERROR;
        if (edited) {
            uint8_t rec[kOleRecordBytes];
            record.width = kWider;
            ole_record_write(record, rec);
            edited = KroEditAuxData(id, rec, kOleRecordBytes) == kOleRecordBytes;
        }
        for (int i = 0; edited && i < kEditLines; ++i) edited = bench_add_line(1, 2000 + 10 * i, 0, 2000 + 10 * i, 500) != 0;
        end(3);
        begin();
        const bool saved_again = edited && drawing_save(drawing.c_str()) == 0;
        end(4);
        close_drawing(d);
        if (!bench_check(state, opened, "the saved drawing did not open") ||
            !bench_check(state, edited, "the drawing could not be edited") ||
            !bench_check(state, saved_again, "the edited drawing was not saved"))
            return;
        double total = 0;
        for (int k = 0; k < 5; ++k) ms[k] = took[k], total += took[k];
        state.SetIterationTime(total / 1000.0);
    }
    double worst = 0;
    for (int k = 0; k < 5; ++k) {
        state.counters[std::string(steps[k]) + "_ms"] = ms[k];
        state.counters[std::string(steps[k]) + "_peak_x"] = peak[k] / static_cast<double>(size);
        worst = std::max(worst, peak[k]);
    }
    state.counters["peak_x"] = worst / static_cast<double>(size);
    const std::string why = edit_kept(drawing);
    if (!bench_check(state, why.empty(), why)) return;
    check_and_count(state, drawing, name, file, bytes, static_cast<long>(worst / 1024.0));
    if (!bench_small())
        bench_check(state, worst < 1.5 * static_cast<double>(size), "a step's peak reached 1.5 times the package");
}

// KR_BENCH_PACKAGE_LIMIT=1 adds a package of the largest size the program takes (1 GiB),
// which needs about 4 GB of memory for the run and its check.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(25)->Arg(50)->Arg(100);
    if (std::getenv("KR_BENCH_PACKAGE_LIMIT") != nullptr) b->Arg(400)->Arg(1024);
}
BENCHMARK(BM_InsertAndSavePackage)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenDrawingWithPackage)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PackageEveryStep)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

KR_BENCH_MAIN()
