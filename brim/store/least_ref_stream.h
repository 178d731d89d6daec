// The name of a drawing's reference stream file. Built since: reference drawings
// (store/reference.cpp).
#pragma once

// The current drawing's reference stream file name inside the work-file folder; "" when
// it has none.
const char* ref_stream_name();
