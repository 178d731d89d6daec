// Compound files read through libgsf (the runtime writes them itself, in one pass:
// ole/ole_compound_writer.cpp). A file is read whole into a tree
// and checked as it is read: a stream longer than the file, a tree deeper than any
// real one, or a damaged table refuses the whole file.
// This is a module of its own (libkrcompound.so), loaded by the runtime the first time a
// compound file is read (ole/ole_compound_file.cpp): libgsf brings GLib, GIO,
// libxml2 and ICU, two dozen libraries whose loading every start of the program would
// otherwise pay, and most runs never touch a compound file.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-impl.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "kr/large_blocks.h"
#include "ole/ole_internal.h"

namespace {

// Deeper storages are refused as the tree is read, before the recursion goes further.
constexpr int kMaxDepth = kStgMaxDepth;

// libgsf tells of damaged files on the log as it reads them; the caller hears of the
// damage through the status, so the log stays quiet.
void quiet_log(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void gsf_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
        g_log_set_handler("libgsf:msole", levels, quiet_log, nullptr);
        g_log_set_handler("libgsf", levels, quiet_log, nullptr);
        // Its reader also tells of missing children without a domain of its own.
        g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, quiet_log, nullptr);
    });
}

CLSID clsid_from_bytes(const guint8 b[16]) {
    CLSID c{};
    c.Data1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    c.Data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    c.Data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    std::memcpy(c.Data4, b + 8, 8);
    return c;
}

// ---- A compound file read from a private file --------------------------------------------
// The file is read where libgsf asks (pread), never mapped or held whole. A large stream
// is first located: its whole length asked for in one read, which this input answers
// with a stand-in block (never touched) and notes where the read was; when libgsf gave
// that very block back as the stream's contents, the stream is exactly those bytes of the
// file, and it is kept there without being read. Otherwise (its sectors lie apart) it
// is read a piece at a time into a private file of its own.

struct file_reading {
    std::shared_ptr<kr::PrivateFile> file;
    // While a stream is located: the length asked for, the reads made, where the one read
    // was, and the stand-in answered.
    bool locating = false;
    size_t wanted = 0;
    int reads = 0;
    gsf_off_t at = -1;
    const guint8* stand_in = nullptr;
};

struct KrFileInput {
    GsfInput base;
    file_reading* reading;
    guint8* scratch;  // for reads that bring no buffer of their own
    size_t scratch_size;
};
struct KrFileInputClass {
    GsfInputClass base;
};

GType kr_file_input_get_type();
G_DEFINE_TYPE(KrFileInput, kr_file_input, GSF_INPUT_TYPE)

GsfInput* file_input_new(file_reading* reading) {
    auto* self = static_cast<KrFileInput*>(g_object_new(kr_file_input_get_type(), nullptr));
    self->reading = reading;
    gsf_input_set_size(&self->base, static_cast<gsf_off_t>(reading->file->size()));
    return &self->base;
}

GsfInput* file_input_dup(GsfInput* input, GError**) {
    return file_input_new(reinterpret_cast<KrFileInput*>(input)->reading);
}

const guint8* file_input_read(GsfInput* input, size_t count, guint8* buffer) {
    auto* self = reinterpret_cast<KrFileInput*>(input);
    file_reading* r = self->reading;
    if (r->locating) {
        if (++r->reads == 1 && count == r->wanted && buffer == nullptr) {
            r->at = input->cur_offset;
            return r->stand_in;
        }
        return nullptr;  // not one piece: read it in pieces instead
    }
    if (buffer == nullptr) {
        if (self->scratch_size < count) {
            g_free(self->scratch);
            self->scratch = static_cast<guint8*>(g_try_malloc(count));
            self->scratch_size = self->scratch != nullptr ? count : 0;
            if (self->scratch == nullptr) return nullptr;
        }
        buffer = self->scratch;
    }
    return r->file->read(static_cast<uint64_t>(input->cur_offset), buffer, count) ? buffer : nullptr;
}

// Reads go where the input stands; a seek only moves that (gsf_input_seek checks it).
gboolean file_input_seek(GsfInput*, gsf_off_t, GSeekType) { return FALSE; }

void file_input_finalize(GObject* object) {
    auto* self = reinterpret_cast<KrFileInput*>(object);
    g_free(self->scratch);
    self->scratch = nullptr;
    G_OBJECT_CLASS(kr_file_input_parent_class)->finalize(object);
}

void kr_file_input_init(KrFileInput* self) {
    self->reading = nullptr;
    self->scratch = nullptr;
    self->scratch_size = 0;
}

void kr_file_input_class_init(KrFileInputClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = file_input_finalize;
    GsfInputClass* input = &klass->base;
    input->Dup = file_input_dup;
    input->Read = file_input_read;
    input->Seek = file_input_seek;
}

// A large stream of a compound file read from a private file: kept where it lies in one
// piece, else copied a piece at a time into a private file of its own; read into memory
// only when no private file can be had. `index` finds it again in `dir` for a second try.
HRESULT read_large(file_reading* r, GsfInfile* dir, int index, GsfInput* child, size_t size, stg_node* node) {
    void* stand_in = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (stand_in != MAP_FAILED) {
        r->locating = true;
        r->wanted = size;
        r->reads = 0;
        r->at = -1;
        r->stand_in = static_cast<const guint8*>(stand_in);
        const guint8* got = gsf_input_read(child, size, nullptr);
        r->locating = false;
        munmap(stand_in, size);
        if (got == r->stand_in && r->reads == 1 && r->at >= 0) {
            auto in_file = std::make_shared<stg_file_bytes>();
            in_file->file = r->file;
            in_file->offset = static_cast<uint64_t>(r->at);
            in_file->size = size;
            node->in_file = std::move(in_file);
            return S_OK;
        }
    }
    // Read again from a fresh child, from its start.
    GsfInput* again = gsf_infile_child_by_index(dir, index);
    if (again == nullptr) return STG_E_DOCFILECORRUPT;
    constexpr size_t kPiece = size_t{1} << 20;
    std::shared_ptr<kr::PrivateFile> own = kr::PrivateFile::make();
    std::unique_ptr<guint8[]> piece(new (std::nothrow) guint8[kPiece]);
    HRESULT hr = S_OK;
    bool in_own = false;
    if (own != nullptr && piece != nullptr) {
        for (size_t done = 0; done < size && SUCCEEDED(hr);) {
            const size_t n = std::min(size - done, kPiece);
            const guint8* got = gsf_input_read(again, n, piece.get());
            if (got == nullptr) hr = STG_E_DOCFILECORRUPT;
            else if (!own->append(got, n)) hr = STG_E_MEDIUMFULL;
            done += n;
        }
        if (SUCCEEDED(hr)) {
            auto in_file = std::make_shared<stg_file_bytes>();
            in_file->file = std::move(own);
            in_file->size = size;
            node->in_file = std::move(in_file);
            in_own = true;
        }
    }
    if (!in_own && hr != STG_E_DOCFILECORRUPT) {
        // No room in a private file: into memory, as a stream read from bytes.
        g_object_unref(again);
        again = gsf_infile_child_by_index(dir, index);
        hr = again != nullptr ? S_OK : STG_E_DOCFILECORRUPT;
        if (SUCCEEDED(hr)) {
            kr::reserve_large(node->bytes, size);
            node->bytes.resize(size);
            if (gsf_input_read(again, size, reinterpret_cast<guint8*>(node->bytes.data())) == nullptr)
                hr = STG_E_DOCFILECORRUPT;
        }
    }
    if (again != nullptr) g_object_unref(again);
    return hr;
}

HRESULT read_children(GsfInfile* dir, stg_node* into, gsf_off_t limit, int depth, file_reading* reading) {
    if (depth > kMaxDepth) return STG_E_DOCFILECORRUPT;
    const int count = gsf_infile_num_children(dir);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(dir, i);
        GsfInput* child = gsf_infile_child_by_index(dir, i);
        if (child == nullptr || name == nullptr) {
            if (child != nullptr) g_object_unref(child);
            return STG_E_DOCFILECORRUPT;
        }
        auto node = std::make_shared<stg_node>();
        node->name = kr_utf8_to_utf16(name);
        HRESULT hr = S_OK;
        const bool is_dir = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        if (is_dir) {
            node->is_storage = true;
            guint8 id[16];
            if (GSF_IS_INFILE_MSOLE(child) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), id))
                node->clsid = clsid_from_bytes(id);
            hr = read_children(GSF_INFILE(child), node.get(), limit, depth + 1, reading);
        } else {
            const gsf_off_t size = gsf_input_size(child);
            if (size < 0 || size > limit) {
                hr = STG_E_DOCFILECORRUPT;
            } else if (reading != nullptr && static_cast<uint64_t>(size) >= kStgInFileMin) {
                try {
                    hr = read_large(reading, dir, i, child, static_cast<size_t>(size), node.get());
                } catch (const std::bad_alloc&) {
                    hr = STG_E_INSUFFICIENTMEMORY;
                }
            } else if (size > 0) {
                kr::reserve_large(node->bytes, static_cast<size_t>(size));
                node->bytes.resize(static_cast<size_t>(size));
                if (gsf_input_read(child, static_cast<size_t>(size), reinterpret_cast<guint8*>(node->bytes.data())) ==
                    nullptr)
                    hr = STG_E_DOCFILECORRUPT;
            }
        }
        g_object_unref(child);
        if (FAILED(hr)) return hr;
        into->children.push_back(std::move(node));
    }
    return S_OK;
}

const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The tree of the compound file `input` holds (taken over), `count` bytes long; large
// streams are kept in private files when it reads from one (`reading`).
HRESULT read_tree(GsfInput* input, gsf_off_t count, file_reading* reading, std::shared_ptr<stg_node>* root) {
    GError* error = nullptr;
    GsfInfile* file = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (error != nullptr) g_error_free(error);
    if (file == nullptr) return STG_E_DOCFILECORRUPT;
    auto node = std::make_shared<stg_node>();
    node->is_storage = true;
    guint8 id[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(file), id)) node->clsid = clsid_from_bytes(id);
    const HRESULT hr = read_children(GSF_INFILE(file), node.get(), count, 0, reading);
    g_object_unref(file);
    if (FAILED(hr)) return hr;
    *root = std::move(node);
    return S_OK;
}

}  // namespace

// The entry the runtime looks up by name (stg_tree_read there).
extern "C" HRESULT kr_compound_read(const void* bytes, size_t count, std::shared_ptr<stg_node>* root) {
    gsf_once();
    if (bytes == nullptr || count < 512) return STG_E_INVALIDHEADER;
    if (std::memcmp(bytes, kSignature, 8) != 0) return STG_E_INVALIDHEADER;
    GsfInput* input = gsf_input_memory_new(static_cast<const guint8*>(bytes), static_cast<gsf_off_t>(count), FALSE);
    if (input == nullptr) return STG_E_INSUFFICIENTMEMORY;
    return read_tree(input, static_cast<gsf_off_t>(count), nullptr, root);
}

// The same from a whole private file (the runtime's stg_tree_read of a file).
extern "C" HRESULT kr_compound_read_file(const std::shared_ptr<kr::PrivateFile>& from,
                                         std::shared_ptr<stg_node>* root) {
    gsf_once();
    if (from == nullptr || from->size() < 512) return STG_E_INVALIDHEADER;
    unsigned char head[8];
    if (!from->read(0, head, 8) || std::memcmp(head, kSignature, 8) != 0) return STG_E_INVALIDHEADER;
    file_reading reading;
    reading.file = from;
    return read_tree(file_input_new(&reading), static_cast<gsf_off_t>(from->size()), &reading, root);
}
