// The dimension commands undo a whole dimension they gave up with the Undo command's own
// apply, which stands above them.
#include "edit/undo_replay.h"
#include "dimension/dim_commands.h"

namespace {
const notice_fill<> dim_undo_fill{dim_undo_last_group, undo_apply};
}  // namespace
