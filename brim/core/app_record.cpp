// The application record: static, zero at load.
#include "core/app_record.h"

namespace {
app_record the_app_record;
}

app_record* const app = &the_app_record;
