// The 3D point input the view commands read through, in its least forms until the 3D
// input is built (see least_view_input.cpp).
#pragma once
#include <cstdint>
#include "input/point3d.h"



// The view commands' names of the 3D point input's records.
using prompt3d = pick3d_prompt;
using pick3d = pick3d_result;


// The view a pick landed in while another was current; taken (and cleared) once.
struct krv;
krv* view_pending_take();
