// The property filter dialog: which objects the selection takes, by their properties.
#pragma once

// The property filter: its dialog, and its buffers freed at the end.
void os_properties_run();
