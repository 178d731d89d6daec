// Developer-interface functions that the drawing file commands call, in their least
// forms until the interface is built (see least_file_api.cpp).
#pragma once
#include <cstdint>

// With KRO_TRUE asks whether to abort when Esc was pressed and answers KRO_YES to
// abort; with KRO_FALSE answers KRO_YES when Esc was pressed; else KRO_NO.
