// What the runtime's own files share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kr/files.h"
#include "win/ole.h"

// Names inside compound files may hold any character: these keep them whole.
std::string kr_utf16_to_utf8(LPCOLESTR text);
std::u16string kr_utf8_to_utf16(const std::string& utf8);
// The default value of a key under the classes root in the program's registry file; "" when
// there is none.
std::string kr_reg_default(const std::string& key_path);

// A stream's contents kept in a private file rather than in memory (a large embedded
// file's): `size` bytes from `offset`. The file is never written again once they lie
// there, so streams and storages share them freely, and a copy of the stream is the same
// three values.
struct stg_file_bytes {
    std::shared_ptr<kr::PrivateFile> file;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// A stream at least this long, read from a file or made from one, lies in a private file.
inline constexpr uint64_t kStgInFileMin = uint64_t{1} << 20;

// A storage tree in memory: what a compound file holds.
struct stg_node {
    bool is_storage = false;
    std::u16string name;
    std::string bytes;  // a stream's contents, unless they lie in a file:
    std::shared_ptr<const stg_file_bytes> in_file;  // then its contents (bytes empty)
    CLSID clsid = GUID_NULL;
    std::vector<std::shared_ptr<stg_node>> children;

    uint64_t size() const { return in_file ? in_file->size : bytes.size(); }
};

// `count` bytes of a stream from `at` (which it holds), wherever they lie.
bool stg_stream_read(const stg_node& stream, uint64_t at, void* into, size_t count);
// The stream's contents brought into memory (before they are changed); false when
// there is no room for them or their file cannot be read.
bool stg_stream_to_memory(stg_node& stream);

// Storages nest at most this deep in a compound file (the root's children are at depth
// 1), and a name holds at most this many UTF-16 units (the format keeps 31 and a
// terminating zero in its 64 bytes).
inline constexpr int kStgMaxDepth = 32;
inline constexpr size_t kStgNameMax = 31;
// S_OK when a tree can be a compound file here: no storage nested deeper than
// kStgMaxDepth, no name longer than kStgNameMax. The reader refuses a file whose tree is
// not, and the writer such a tree, so that whatever is read can be written back and
// nothing is written that would not be read. (Names that are empty or equal but for
// letter case, which a file may hold, are kept and written back as they are.)
HRESULT stg_tree_check(const stg_node& root);

// The whole tree read from compound-file bytes; a status other than S_OK refuses them
// (nothing half-read is given out).
HRESULT stg_tree_read(const void* bytes, size_t count, std::shared_ptr<stg_node>* root);
// The same from a whole private file; its large streams (kStgInFileMin or more) are kept
// where they lie in it when they lie there in one piece, else in a private file of their
// own, and never read into memory.
HRESULT stg_tree_read(const std::shared_ptr<kr::PrivateFile>& file, std::shared_ptr<stg_node>* root);

// Where a compound file's bytes go, first to last: its whole size is told before any.
using stg_sink = kr_storage_sink;
// The tree as a compound file, written in one pass; a status other than S_OK when it
// cannot be (the sink then holds no whole file).
HRESULT stg_tree_write(const stg_node& root, stg_sink& sink);
// The length of that file, from its layout alone.
HRESULT stg_tree_size(const stg_node& root, uint64_t* size);
// The same into a string or a vector of bytes, sized once for the whole file.
HRESULT stg_tree_write(const stg_node& root, std::string* bytes);
HRESULT stg_tree_write(const stg_node& root, std::vector<uint8_t>* bytes);

// The classes whose factories this process serves, in the order they were registered.
void kr_served_classes(std::vector<CLSID>* out);

// The class the registry gives a file's extension: .ext -> program id -> CLSID.
HRESULT kr_class_of_file(const std::string& path, CLSID* out);

// The package class: any file kept whole inside the object and opened with the desktop's
// opener on activation. A new package (count 0), empty until loaded or given a file.
IUnknown* kr_package_new();
// Fills a new package with a file's bytes: S_OK, or why the file cannot be packed.
HRESULT kr_package_set_file(IUnknown* package, const std::string& path);
// Saves a package made from a file into its first storage, giving it the file's bytes
// rather than a copy: the package is let go next (it keeps the file's name alone).
HRESULT kr_package_save_giving(IUnknown* package, IStorage* storage);
// Makes (or replaces) a stream of one of the runtime's own storages holding `bytes`,
// taken over whole; for any other storage the bytes are written into a new stream.
HRESULT kr_stream_adopt(IStorage* storage, LPCOLESTR name, std::string&& bytes);
// The same for contents that lie in a private file: shared, not copied, by a storage of
// the runtime's own; written into a new stream, a piece at a time, for any other.
HRESULT kr_stream_adopt_file(IStorage* storage, LPCOLESTR name, std::shared_ptr<const stg_file_bytes> contents);
// Where a stream of the runtime's own keeps its contents when they lie in a private file;
// null for one in memory, or any other stream.
std::shared_ptr<const stg_file_bytes> kr_stream_contents_in_file(IStream* stream);

// A new, empty data transfer object; with bytes_as_any a block of global memory is served
// also as a stream and, when it holds a compound file, as a storage (the clipboard's view).
HRESULT kr_data_cache_make(bool bytes_as_any, IDataObject** out);
// A stream's bytes, whole from its start; one larger than a medium may be is refused
// before anything is allocated for it.
HRESULT kr_stream_bytes(IStream* stream, std::string* out);

// A metafile picture block (global memory holding a METAFILEPICT) for `pict`, which then
// owns its metafile; null, with the metafile deleted, when no memory is left.
HMETAFILEPICT kr_picture_block(const METAFILEPICT& pict);
// What a metafile picture block holds: its header and its metafile's bytes, these at most
// `max` long; false for a block too short to be one, no metafile, or one too large.
bool kr_picture_read(HMETAFILEPICT block, size_t max, METAFILEPICT* pict, std::string* bits);

// What a stored object shows: Windows metafile bits, their mapping mode and the picture's
// width and height in 0.01 mm (no bits: no picture).
struct kr_stored_picture {
    int32_t mode = 0, width = 0, height = 0;
    std::string bits;
};
// Writes into `storage` what the object handler keeps of an object that has no server
// running: its class, its picture and, for a link (`link_source` not null), the source
// with its update option (OLEUPDATE_ALWAYS or OLEUPDATE_ONCALL).
HRESULT kr_handler_store(IStorage* storage, REFCLSID clsid, const kr_stored_picture& picture,
                         const std::u16string* link_source, uint32_t update_option);

// The object handler behind an interface of it (its identity), or null for any other object.
IUnknown* kr_handler_identity(IUnknown* object);
// A handler going away: its link value, if it had one, finds nothing from now on.
void kr_link_value_forget(IUnknown* identity);
