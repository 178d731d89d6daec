/*
 * Sets up a drawing that renders into a memory bitmap; the caller keeps the GDI handles, the
 * drawing stays in global state.
 */
#include "common/bench_view.h"

#include "display/gdi_layer.h"
#include "display/view_map.h"
#include "core/drawing_records.h"
#include "shell/drawing_context.h"

bench_view bench_view_open(int width, int height) {
    bench_view v;
    records_templates_reset();
    app->new_drawing = 1;
    app->bitmap_redraw = 1;
    dwg_create(HWND(0x100));
    HDC screen = GetDC(HWND());
    v.dc = CreateCompatibleDC(screen);
    // Made from the screen: a new memory DC holds a monochrome bitmap.
    v.bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(HWND(), screen);
    v.old = SelectObject(v.dc, v.bitmap);
    view_dc_attach(v.dc, width, height);
    view_resize(width, height);
    view_offscreen_create(cur_krv);
    return v;
}

void bench_view_close(bench_view& v) {
    view_dc_release(cur_krv, cur_krd);
    while (dwg_list_head != nullptr) dwg_remove(dwg_list_head);
    // GDI cannot delete a bitmap still selected into a DC.
    SelectObject(v.dc, v.old);
    DeleteObject(v.bitmap);
    DeleteDC(v.dc);
}
