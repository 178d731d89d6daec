// Command classes and the automatic save.
#include "core/command_class.h"

#include "core/app_record.h"
#include "core/drawing_records.h"
#include "kr/clock.h"

namespace {
constexpr int16_t kFileSave = 1801;  // IDM_FILE_SAVE
}  // namespace

// Each class is the lower bound of its id range: 150 gives 100 and 1801 gives 1000. Ids below 50,
// negative ones included, give 0.
int16_t command_class(int16_t id) {
    if (id < 50) return 0;
    if (id < 100) return 50;
    if (id < 200) return 100;
    if (id < 1000) return 200;
    return 1000;
}

bool autosave_due() {
    if (cur_krd == nullptr || cur_krd->read_only || app->autosave_period < 1) return false;
    const int64_t now = kr::clock_unix_seconds();
    // Strictly more than the period must have passed: with a period of 5, 300 seconds is not due
    // and 301 is.
    if (now - app->autosave_time <= static_cast<int64_t>(app->autosave_period) * 60) return false;
    app->autosave_time = static_cast<int32_t>(now);
    app->autosave_state = 1;
    app->last_event_kind = 4;
    app->event_command = kFileSave;
    return true;
}
