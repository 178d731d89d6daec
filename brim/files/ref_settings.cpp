// The reference commands of the File menu and the reference settings files (RFS): the
// file is opened here and its layout told apart by its first word; reading, writing and
// converting the layouts belong to the reference drawings.
#include <vector>

#include "core/drawing_records.h"
#include "files/reference_attach.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "kr/files.h"
#include "kro_constants.h"
#include "files/file_commands.h"
#include "store/reference.h"
#include "store/store.h"
#include "win32.h"

namespace {

constexpr int kRfs100Bytes = 1052;
constexpr int kRfs101Bytes = 1556;
constexpr int kRfs101TailBytes = 192;

bool read_exactly(int32_t file, void* buffer, int32_t count) { return file_read(file, buffer, count) == count; }

}  // namespace

int32_t file_reference_cmd(int16_t id) {
    if (id == IDM_FILE_REFERENCE_SETUP) return ref_manager_dialog();
    if (id == IDM_FILE_REFERENCE_REGEN) return ref_attach(1);
    return -99;
}

int32_t ref_settings_read(const char* path) {
    char name[kPathSize];
    str_copy_n(name, path, sizeof name);
    const int32_t file = kropen(name, kOpenRead, kShareDenyWrite, 0);
    if (file == kNoFile) return -98;
    int32_t result = -99;
    int16_t layout = 0;
    if (read_exactly(file, &layout, 2) && file_seek(file, 0, 0) == 0) {
        if (layout == 100) {
            std::vector<uint8_t> bytes(kRfs100Bytes);
            if (read_exactly(file, bytes.data(), kRfs100Bytes)) result = ref_rfs_convert_100(bytes.data());
        } else if (layout == 101) {
            std::vector<uint8_t> bytes(kRfs101Bytes), tail(kRfs101TailBytes);
            if (read_exactly(file, bytes.data(), kRfs101Bytes) && read_exactly(file, tail.data(), kRfs101TailBytes))
                result = ref_rfs_convert_101(bytes.data(), tail.data());
        } else {
            result = ref_stream_header_read(file);
        }
    }
    file_close(file);
    if (result == 0) obj_mark_modified(nullptr);
    return result == 0 ? 0 : -99;
}

int32_t ref_settings_write(const char* path) {
    // Written whole beside the old file and put in its place only when complete.
    const HANDLE rewrite = kr::rewrite_begin(path);
    if (rewrite == INVALID_HANDLE_VALUE) return -98;
    const int32_t result = ref_stream_header_write(static_cast<int32_t>(rewrite.v));
    if (result != 0) {
        CloseHandle(rewrite);
        return result;
    }
    return kr::rewrite_commit(rewrite) ? 0 : -99;
}
