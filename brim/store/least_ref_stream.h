// The name of a drawing's reference stream file, in its least form until reference
// drawings are built (see least_ref_stream.cpp).
#pragma once

// The current drawing's reference stream file name inside the work-file folder; "" when
// it has none.
const char* ref_stream_name();
