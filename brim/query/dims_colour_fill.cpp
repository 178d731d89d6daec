// The dimension commands' status dialog chooses its colour with the colour dialog of the
// object properties, which stands above it.
#include "dimension/dim_commands.h"
#include "query/properties.h"

namespace {
const question_fill<int32_t, int16_t*> dims_colour_fill{dims_colour_choice, color_dialog_run};
}  // namespace
