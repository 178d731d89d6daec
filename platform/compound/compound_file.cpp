// Compound files read and written through libgsf. A file is read whole into a tree
// and checked as it is read: a stream longer than the file, a tree deeper than any
// real one, or a damaged table refuses the whole file.
// This is a module of its own (libkrcompound.so), loaded by the runtime the first time a
// compound file is read or written (ole/ole_compound_file.cpp): libgsf brings GLib, GIO,
// libxml2 and ICU, two dozen libraries whose loading every start of the program would
// otherwise pay, and most runs never touch a compound file.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

#include "ole/ole_internal.h"

namespace {

constexpr int kMaxDepth = 32;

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

void clsid_to_bytes(const CLSID& c, guint8 out[16]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<guint8>(c.Data1 >> (8 * i));
    out[4] = static_cast<guint8>(c.Data2), out[5] = static_cast<guint8>(c.Data2 >> 8);
    out[6] = static_cast<guint8>(c.Data3), out[7] = static_cast<guint8>(c.Data3 >> 8);
    std::memcpy(out + 8, c.Data4, 8);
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

HRESULT write_children(GsfOutfile* dir, const stg_node& from) {
    for (const auto& child : from.children) {
        const std::string name = kr_utf16_to_utf8(child->name.c_str());
        GsfOutput* out = gsf_outfile_new_child(dir, name.c_str(), child->is_storage ? TRUE : FALSE);
        if (out == nullptr) return STG_E_WRITEFAULT;
        HRESULT hr = S_OK;
        if (child->is_storage) {
            if (child->clsid != GUID_NULL) {
                guint8 id[16];
                clsid_to_bytes(child->clsid, id);
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), id);
            }
            hr = write_children(GSF_OUTFILE(out), *child);
        } else if (!child->bytes.empty() &&
                   !gsf_output_write(out, child->bytes.size(), reinterpret_cast<const guint8*>(child->bytes.data()))) {
            hr = STG_E_WRITEFAULT;
        }
        if (!gsf_output_close(out) && SUCCEEDED(hr)) hr = STG_E_WRITEFAULT;
        g_object_unref(out);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

// The two entries the runtime looks up by name (stg_tree_read and stg_tree_write there).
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

extern "C" HRESULT kr_compound_write(const stg_node& root, std::string* bytes) {
    gsf_once();
    GsfOutput* memory = gsf_output_memory_new();
    if (memory == nullptr) return STG_E_INSUFFICIENTMEMORY;
    GsfOutfile* file = gsf_outfile_msole_new(memory);
    if (file == nullptr) {
        g_object_unref(memory);
        return STG_E_INSUFFICIENTMEMORY;
    }
    if (root.clsid != GUID_NULL) {
        guint8 id[16];
        clsid_to_bytes(root.clsid, id);
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(file), id);
    }
    HRESULT hr = write_children(file, root);
    if (!gsf_output_close(GSF_OUTPUT(file)) && SUCCEEDED(hr)) hr = STG_E_WRITEFAULT;
    g_object_unref(file);
    if (SUCCEEDED(hr)) {
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
        const gsf_off_t size = gsf_output_size(memory);
        if (data == nullptr || size <= 0) hr = STG_E_WRITEFAULT;
        else bytes->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    }
    if (!gsf_output_is_closed(memory)) gsf_output_close(memory);
    g_object_unref(memory);
    return hr;
}
