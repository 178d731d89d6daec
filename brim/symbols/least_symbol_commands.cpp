// The symbol and group commands and the setup dialogs of the commands, in their least
// forms until they are built.
#include "symbols/symbol_files.h"
#include "symbols/least_symbol_commands.h"

#include "core/not_available.h"

// least form: placing symbols: not built yet.
int32_t sym_place_cmd(int16_t) { return not_available_yet(-99); }

// least form: symbol attribute definitions: not built yet.
int32_t sym_attributes_cmd(int16_t) { return not_available_yet(-99); }

// least form: replacing symbols: not built yet.
int32_t sym_replace_cmd(int16_t) { return not_available_yet(-99); }

// least form: expanding symbols and groups: not built yet.
int32_t sym_expand_cmd(int16_t) { return not_available_yet(-99); }

// least form: counting symbols: not built yet.
int32_t sym_count_cmd(int16_t) { return not_available_yet(-99); }

// least form: editing symbol attribute values: not built yet.
int32_t symattr_edit_cmd() { return not_available_yet(-99); }

// least form: the symbol attribute report: not built yet.
int32_t symattr_report_cmd() { return not_available_yet(-99); }

// least form: placing 3D symbols: not built yet.
int32_t sym3_place_cmd(int16_t) { return not_available_yet(-99); }

// least form: expanding 3D symbols and groups: not built yet.
int32_t sym3_expand_cmd(int16_t) { return not_available_yet(-99); }

// least form: the setup dialogs of the commands: not built yet.
int32_t cmd_setup_dialog(int16_t, int16_t, int16_t) { return not_available_yet(-99); }

// least form: the colour selection dialog: not built yet.
int32_t color_dialog_run(int16_t*) { return not_available_yet(-99); }
