// Developer-interface functions that the redraw calls, in their least forms until the
// interface builds them.
#pragma once
#include <cstdint>


