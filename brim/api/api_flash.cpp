// Flashing a selection list: a timer redraws the list in the flash colour and in its
// objects' own colours by turns.
#include "api/api_flash.h"

#include "api/api_list_ops.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/settings_ini.h"
#include "display/draw_interface.h"
#include "kro_constants.h"
#include "win32.h"

namespace {

constexpr UINT kShortestPeriod = 500;  // milliseconds

struct flash_state {
    osl* list = nullptr;  // null: the drawing's current selection at each step
    UINT_PTR timer = 0;
    int32_t colour = 0;
    int32_t phase = KRO_OFF;
};
flash_state g_flash;

void CALLBACK flash_timer_proc(HWND, UINT, UINT_PTR, DWORD) { flash_step(); }

void stop() {
    if (g_flash.timer != 0) KillTimer(HWND(), g_flash.timer);
    g_flash.timer = 0;
    g_flash.list = nullptr;
}

}  // namespace

void flash_step() {
    if (g_flash.timer == 0) return;
    if (g_flash.phase == KRO_ON) {
        KroObjDraw(g_flash.list, KRO_OBJECT_COLOR);
        g_flash.phase = KRO_OFF;
    } else {
        KroObjDraw(g_flash.list, g_flash.colour);
        g_flash.phase = KRO_ON;
    }
}

bool flash_running() { return g_flash.timer != 0; }

void flash_list_freed(const osl* list) {
    if (list != nullptr && list == g_flash.list) stop();
}

extern "C" int32_t KroObjFlash(int32_t on, void* list, int32_t period, int32_t colour) {
    if (on == KRO_OFF) {
        stop();  // the objects keep the colours of the last step
        return KRO_OK;
    }
    if (on != KRO_ON) return KRO_ERROR;
    stop();
    g_flash.list = static_cast<osl*>(list);
    g_flash.phase = KRO_ON;
    g_flash.colour = colour;
    const UINT ms = period < static_cast<int32_t>(kShortestPeriod) ? kShortestPeriod : static_cast<UINT>(period);
    g_flash.timer = SetTimer(HWND(), 0, ms, flash_timer_proc);
    if (g_flash.timer == 0) {
        g_flash.list = nullptr;
        return KRO_ERROR;
    }
    KroObjDraw(g_flash.list, g_flash.colour);
    return KRO_OK;
}

namespace {
// The settings turn the selection flash on (with its period) or off.
const notice_fill<int16_t> selection_flash_fill{settings_selection_flash, [](int16_t flash) {
    KroObjFlash(flash >= 1 ? KRO_ON : KRO_OFF, nullptr, flash, -2);
}};
}  // namespace

namespace {
const notice_fill<const osl*> list_freed_fill{osl_list_freed, flash_list_freed};
}  // namespace
