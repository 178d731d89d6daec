// The classes of nested commands, and the runner the shell fills.
#include "input/nested.h"

namespace {

// Null before any load-time code runs, so a table filled in during loading is not wiped; until
// then nested commands do nothing.
nested_runners runners{};

bool in(int16_t id, int16_t a, int16_t b) { return id >= a && id <= b; }

}  // namespace

void nested_runners_set(const nested_runners& table) { runners = table; }

void nested_command(int16_t id) {
    if (runners.run) runners.run(id);
}

void nested_command_ext(int16_t id) {
    if (runners.run_ext) runners.run_ext(id);
}

bool nested_allowed_2d(int16_t id) {
    // Both ends of a range count: 504 passes, 505 falls between two ranges and is refused.
    return in(id, 500, 504) || in(id, 510, 516) || in(id, 520, 522) || in(id, 530, 549) || in(id, 570, 572) ||
           in(id, 580, 582) || id == 585 || id == 586 || id == 590 || in(id, 600, 608) || in(id, 620, 628) ||
           in(id, 640, 645) || id == 650 || in(id, 660, 664);
}

bool nested_allowed_3d(int16_t id) {
    if (in(id, 730, 749)) return true;
    // Ids 730 to 749 are already accepted, so 704 is decided here, while 750 reaches the last
    // return and is refused.
    if (id < 730)
        return in(id, 500, 503) || in(id, 510, 515) || id == 561 || in(id, 570, 572) || in(id, 660, 662) ||
               in(id, 700, 702) || id == 704 || id == 705 || in(id, 720, 724);
    return in(id, 760, 779) || id == 790 || in(id, 802, 804) || in(id, 807, 818) || in(id, 820, 828) ||
           in(id, 842, 859) || in(id, 862, 900);
}
