/*
 * Keeps one lock flag; locks do not nest, so one unlock clears it.
 */
#include "display/view3d_lock.h"

namespace {
bool g_locked = false;
}

void view3d_switch_lock(bool locked) { g_locked = locked; }
bool view3d_switch_locked() { return g_locked; }
