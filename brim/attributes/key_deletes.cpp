// The attribute records of keyed objects that the construction edits delete.
#include "attributes/key_deletes.h"

namespace {
int32_t requests = 0;
}

// least form: the attribute database comes with its part; the record stays and the
// request is only counted.
int16_t attr_delete_for_object(int32_t) {
    ++requests;
    return -99;
}

int32_t attr_delete_requests() { return requests; }
