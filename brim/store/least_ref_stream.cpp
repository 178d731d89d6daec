// The reference stream's name, in its least form. Weak, so that the reference drawings'
// own definition takes its place once linked in.
#include "store/least_ref_stream.h"

// least form: reference streams come with reference drawings; no drawing has one.
[[gnu::weak]] const char* ref_stream_name() { return ""; }
