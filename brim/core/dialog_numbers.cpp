// The dialogs by number. The table is constant-initialised, so registrations made while
// the library's objects are constructed find it ready.
#include "core/dialog_numbers.h"

namespace {
DLGPROC procedures[kDialogNumbers];
}  // namespace

void dialog_number_register(int number, DLGPROC procedure) {
    if (number >= 0 && number < kDialogNumbers) procedures[number] = procedure;
}

DLGPROC dialog_number_procedure(int number) {
    return number >= 0 && number < kDialogNumbers ? procedures[number] : nullptr;
}

int16_t setup_dialog_focus = 0;
