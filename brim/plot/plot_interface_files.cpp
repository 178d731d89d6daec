// Plain file access for macros.
#include "plot/plot_interface_files.h"

#include <cstring>

#include "core/app_record.h"
#include "core/file_layer.h"
#include "kro_constants.h"

namespace {

// Gives macros file handles from the file layer and line reading from C streams. KroOpen
// translates the macro's access and share numbers before it calls kropen, and KroClose takes the
// handle KroOpen returned; KroFgets works on a FILE and not on such a handle. An unlisted access
// number passes through unchanged, while an unlisted share number denies all sharing.
uint16_t open_code(int16_t access) {
    switch (access) {
        case 1: return kOpenCreate;
        case 2: return kOpenRead;
        case 3: return kOpenReadWrite;
        default: return static_cast<uint16_t>(access);
    }
}

uint16_t share_code(int16_t share) {
    switch (share) {
        case 2: return kShareDenyWrite;
        case 3: return kShareDenyRead;
        case 4: return kShareDenyNone;
        default: return kShareDenyAll;
    }
}

}  // namespace

extern "C" int32_t KroOpen(char* name, int16_t access, int16_t share, int16_t report) {
    if (name == nullptr || name[0] == '\0') return KRO_ERROR;
    const int32_t file = kropen(name, open_code(access), share_code(share), report == KRO_ON ? 1 : 0);
    return file == kNoFile ? KRO_ERROR : file;
}

extern "C" int16_t KroClose(int32_t file) {
    if (file == kNoFile || file == KRO_ERROR) return KRO_ERROR;
    return CloseHandle(HANDLE(static_cast<uint32_t>(file))) ? KRO_OK : KRO_ERROR;
}

extern "C" char* KroFgets(char* buffer, int32_t size, FILE* stream) {
    if (buffer == nullptr || size < 1 || stream == nullptr) return nullptr;
    if (std::fgets(buffer, size, stream) == nullptr) return nullptr;
    const size_t n = std::strlen(buffer);
    // "ab\r\n" becomes "ab\n". The length test keeps n - 2 in range for a lone line end.
    if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
        buffer[n - 2] = '\n';
        buffer[n - 1] = '\0';
    }
    return buffer;
}
