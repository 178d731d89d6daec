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
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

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

HRESULT read_children(GsfInfile* dir, stg_node* into, gsf_off_t limit, int depth) {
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
            hr = read_children(GSF_INFILE(child), node.get(), limit, depth + 1);
        } else {
            const gsf_off_t size = gsf_input_size(child);
            if (size < 0 || size > limit) {
                hr = STG_E_DOCFILECORRUPT;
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

}  // namespace

// The entry the runtime looks up by name (stg_tree_read there).
extern "C" HRESULT kr_compound_read(const void* bytes, size_t count, std::shared_ptr<stg_node>* root) {
    gsf_once();
    if (bytes == nullptr || count < 512) return STG_E_INVALIDHEADER;
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (std::memcmp(bytes, kSignature, 8) != 0) return STG_E_INVALIDHEADER;
    GsfInput* input = gsf_input_memory_new(static_cast<const guint8*>(bytes), static_cast<gsf_off_t>(count), FALSE);
    if (input == nullptr) return STG_E_INSUFFICIENTMEMORY;
    GError* error = nullptr;
    GsfInfile* file = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (error != nullptr) g_error_free(error);
    if (file == nullptr) return STG_E_DOCFILECORRUPT;
    auto node = std::make_shared<stg_node>();
    node->is_storage = true;
    guint8 id[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(file), id)) node->clsid = clsid_from_bytes(id);
    const HRESULT hr = read_children(GSF_INFILE(file), node.get(), static_cast<gsf_off_t>(count), 0);
    g_object_unref(file);
    if (FAILED(hr)) return hr;
    *root = std::move(node);
    return S_OK;
}
