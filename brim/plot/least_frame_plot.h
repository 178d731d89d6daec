// Printing services that the end of the program calls, in their least forms.
#pragma once

// Frees the printer's set-up data at the program's end.
void plot_free_printer();
