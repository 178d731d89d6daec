// The DDE library: told of new drawings and of changed objects and vertices, and the
// menu commands that run its calls. It is bound by name at its first call, as the
// program's other outside libraries are; without it the notices go nowhere and the
// commands say that it cannot be loaded.
#include "shell/dde.h"

#include <string>

#include "core/app_record.h"
#include "core/drawing_context.h"
#include "core/drawing_records.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "win32.h"

namespace {

constexpr int32_t kMsgUnableToLoad = 1001;
constexpr const char* kLibrary = "KR_DDE.DLL";

using entry_fn = int32_t (*)(int16_t event, uintptr_t data, uintptr_t window);

HMODULE g_library;
entry_fn g_entry;
bool g_tried;

entry_fn bound(bool tell) {
    if (g_entry == nullptr && !g_tried) {
        g_tried = true;
        g_library = LoadLibrary(kLibrary);
        g_entry = g_library ? reinterpret_cast<entry_fn>(GetProcAddress(g_library, MAKEINTRESOURCE(1))) : nullptr;
        if (g_entry == nullptr && g_library) {
            FreeLibrary(g_library);
            g_library = HMODULE();
        }
    }
    if (g_entry == nullptr && tell) {
        const std::string text = std::string(get_string(kMsgUnableToLoad)) + kLibrary;
        KroPutErrorMsg(text.c_str());
    }
    return g_entry;
}

uintptr_t current_view_window() { return cur_krv != nullptr ? static_cast<uintptr_t>(cur_krv->window.v) : 0; }

}  // namespace

void dde_notify(int16_t event, void* data) {
    // A notice is no command of the user's: a missing library is not told.
    if (entry_fn entry = bound(false)) entry(event, reinterpret_cast<uintptr_t>(data), 0);
}

int32_t dde_command(int16_t id) {
    entry_fn entry = bound(true);
    if (entry == nullptr) return -99;
    return entry(id, reinterpret_cast<uintptr_t>(cur_krd), current_view_window()) ? 1 : -99;
}

int32_t dde_item_update(int16_t id, intptr_t parameter) {
    entry_fn entry = bound(true);
    if (entry == nullptr) return -99;
    return entry(id == 407 ? 1265 : 1839, static_cast<uintptr_t>(parameter), current_view_window()) ? 1 : -99;
}

void dde_unload() {
    if (g_library) FreeLibrary(g_library);
    g_library = HMODULE();
    g_entry = nullptr;
    g_tried = false;
}
