// The dimension setup record of a drawing: every style value the dimension generators
// read, kept in the drawing record and in the drawing file. The setup's files and
// dialogs are the dimension area's (dimension/dim_setup.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "dim_setup_layout.h"

// The built-in values, as a new program starts with before any file is read.
void dim_setup_defaults(dim_setup_record* setup);

// Whether the setup's values can make a dimension: its parts go on a drawing layer
// (1 to 255); a layer beyond those would write objects no drawing file can hold.
bool dim_setup_sound(const dim_setup_record* setup);

// The current drawing's setup (the template's while no drawing is open).
dim_setup_record* dim_setup_current();

// The interface's copy of the current drawing's setup (318 bytes): KRO_OK, or KRO_ERROR
// without a drawing.
extern "C" int16_t KroGetDimSetup(void* setup);
