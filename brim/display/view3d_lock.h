// While a dynamic 3D command runs (the orbit, the work plane's drag), pointer events in
// other drawing windows neither switch the current view nor reach the input.
#pragma once

void view3d_switch_lock(bool locked);
bool view3d_switch_locked();
