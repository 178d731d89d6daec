// Display services that the drawing file commands call (the work plane's set-up after a
// drawing is read: display/workplane.h).
#pragma once

