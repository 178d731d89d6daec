// The drawing password: the prompt, and the check made while a drawing file is opened.
//
// The password itself is never kept: the drawing stores 8 characters of its hash, and
// the typed text is wiped as soon as it has been hashed.
#include <string.h>

#include <cstdio>
#include <cstring>

#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/number_entry.h"
#include "core/memory.h"
#include "core/message_boxes.h"
#include "core/status.h"
#include "lumerk.h"
#include "store/password.h"
#include "win32.h"

namespace {

constexpr int kPasswordEdit = 1152;

// The password typed into the prompt: at most 8 characters and the zero.
char g_typed[kPasswordMaxLength + 1];

// The head of the file being opened: where it came from and how much of it is in the
// shared I/O buffer.
char g_head_path[kPathSize];
int32_t g_head_size = 0;

int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// `count` bytes of the opened file at `offset`: from the head when it holds them, else
// from the file itself (a file may place its settings beyond the head). False when the
// file does not have them.
bool head_bytes(int64_t offset, int count, uint8_t* out) {
    if (offset < 0) return false;
    if (app->io_buffer != nullptr && offset + count <= g_head_size) {
        std::memcpy(out, app->io_buffer + offset, static_cast<size_t>(count));
        return true;
    }
    if (offset + count > 0x7FFFFFFF) return false;
    char path[kPathSize];
    str_copy_n(path, g_head_path, sizeof path);
    const int32_t file = kropen(path, kOpenRead, kShareDenyWrite, 0);
    if (file == kNoFile) return false;
    const bool ok = file_seek(file, static_cast<int32_t>(offset), 0) == static_cast<uint32_t>(offset) &&
                    file_read(file, out, static_cast<uint32_t>(count)) == count;
    file_close(file);
    return ok;
}

// Where a file of a version keeps its password flag, stored hash and save-symbols flag.
struct password_places {
    int64_t flag = -1;       // -1: the version has no password
    int flag_width = 2;      // 1 (a byte) or 2
    int64_t hash = -1;
    int64_t save_symbols = -1;
    int save_symbols_width = 2;
};

password_places places_for(int16_t version) {
    password_places p;
    if (version < 400) {
        p.save_symbols = 680;
        p.save_symbols_width = 1;
        return p;
    }
    if (version < 500) {
        p.flag = 4434;
        p.flag_width = 1;
        p.hash = 4436;
        p.save_symbols = 680;
        p.save_symbols_width = 1;
        return p;
    }
    if (version == 500) {
        p.flag = 4960;
        p.hash = 5171;
        p.save_symbols = 602;
        return p;
    }
    // Later versions place the settings by a base word of the head.
    uint8_t word[4];
    const int64_t base_at = version < 2000 ? 344 : 324;
    if (!head_bytes(base_at, 4, word)) return password_places{};
    const int64_t base = le32(word);
    if (version < 700) {
        p.flag = base + 4466;
        p.hash = base + 4677;
    } else if (version < 2000) {
        p.flag = base + 4530;
        p.hash = base + 4741;
    } else {
        p.flag = base + 2376;
        p.hash = base + 2378;
    }
    p.save_symbols = version < 2000 ? base + 108 : base + 2576;
    return p;
}

// A flag word of the head: 0 when it is 0 or cannot be read.
int read_flag(int64_t offset, int width) {
    uint8_t b[2] = {};
    if (offset < 0 || !head_bytes(offset, width, b)) return 0;
    return width == 1 ? b[0] : (b[0] | b[1] << 8);
}

}  // namespace

// The prompt of the host's dialog "PASSWORD": OK with an empty edit counts as Cancel.
extern "C" INT_PTR CALLBACK passworddlg(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            center_dialog(dialog);
            SendDlgItemMessage(dialog, kPasswordEdit, EM_LIMITTEXT, kPasswordMaxLength, 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                char text[kPasswordMaxLength + 1] = "";
                GetDlgItemText(dialog, kPasswordEdit, text, sizeof text);
                str_copy_n(g_typed, text, sizeof g_typed);
                explicit_bzero(text, sizeof text);
                SetDlgItemText(dialog, kPasswordEdit, "");
                EndDialog(dialog, g_typed[0] != '\0' ? 1 : 0);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

const char* password_typed_buffer() { return g_typed; }

int32_t drawing_head_read(const char* file_name) {
    str_copy_n(g_head_path, file_name, sizeof g_head_path);
    g_head_size = 0;
    char path[kPathSize];
    str_copy_n(path, file_name, sizeof path);
    const int32_t file = kropen(path, kOpenRead, kShareDenyWrite, 0);
    if (file == kNoFile) return -1;
    if (app->io_buffer != nullptr) {
        const int32_t n = file_read(file, app->io_buffer, kIoBufferSize);
        g_head_size = n > 0 ? n : 0;
    }
    file_close(file);
    return g_head_size;
}

int drawing_password_check(int16_t version, int16_t reload_symbols) {
    const password_places places = places_for(version);
    if (version >= 400 && places.flag >= 0 && read_flag(places.flag, places.flag_width) != 0) {
        char stored[kPasswordStoredSize + 1] = "";
        uint8_t hash[kPasswordStoredSize];
        if (head_bytes(places.hash, kPasswordStoredSize, hash)) std::memcpy(stored, hash, kPasswordStoredSize);
        for (;;) {
            char text[kMessageBufferSize + kPathSize];
            std::snprintf(text, sizeof text, "%s%s", get_string(3569), g_head_path);
            status_msg(text);
            const INT_PTR answer = DialogBox(app->host_instance, "PASSWORD", app->frame_window, passworddlg);
            if (answer <= 0) {
                explicit_bzero(g_typed, sizeof g_typed);
                return -99;
            }
            char typed_form[kPasswordStoredSize + 1];
            password_stored_form(g_typed, typed_form);
            explicit_bzero(g_typed, sizeof g_typed);
            if (std::memcmp(typed_form, stored, kPasswordStoredSize) == 0) break;
            error_box(get_string(3586));
        }
    }
    cur_krd->symbol_reload = 0;
    if (read_flag(places.save_symbols, places.save_symbols_width) != 0 && !app->ole_opening)
        cur_krd->symbol_reload = reload_symbols;
    return 0;
}
