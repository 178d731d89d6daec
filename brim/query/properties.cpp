// The object properties dialog applied to the selection.
#include "query/properties.h"

#include "core/not_available.h"
#include "text/text_commands.h"

// least form: the object properties dialog over the selection comes with the dialogs of
// objects.
int32_t props_dialog_cmd() { return not_available_yet(-99); }

namespace {
// The text commands open the dialog through the properties command.
const question_fill<int32_t> properties_fill(text_properties_dialog, props_dialog_cmd);
}  // namespace
