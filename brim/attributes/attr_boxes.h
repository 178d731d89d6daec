// The message boxes of the attribute commands: a message of Lumerk over the main frame,
// captioned "Attributes".
#pragma once

// The button pressed.
int attr_box(int message, unsigned flags);
