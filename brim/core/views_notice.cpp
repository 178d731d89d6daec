/*
 * Defines the one notice object that every includer of the header shares.
 */
#include "core/views_notice.h"

notice<int> views_redraw_wanted{};
