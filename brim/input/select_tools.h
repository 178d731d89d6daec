// The selection tools of the selection bar (ids 155-168 in index order): six set the
// selection mode, the others act at once on the drawing's selection.
#pragma once
#include "core/notice.h"
#include <cstdint>

#include "store/objid.h"

inline constexpr int kSelToolCount = 14;

// Stores the available tools of `mask` (-1 all, 0 none) in the application record and
// passes them to the selection bar. The status bar's mode name is written where the mode
// changes (a tool, the 2D/3D switch), not at every wait of the idle loop.
void seltool_enable(int mask);
// Tool index 0..13 of a command id; -1 for an id that is no selection tool.
int16_t seltool_index(int16_t id);
// Shows the tool of the current selection mode (below 6) pressed on the bar.
void seltool_state();
// The LAST tool: 0 when nothing was selected (Esc, or no object), else 1.
int16_t seltool_last();
// The previous-selection tool: brings back the selection as it was before its last change.
void sel_restore_previous();
// The All tool: every object of the program mode on a selectable layer.
void select_all();
// The command id of tool `index`; -1 outside 0..13.
int16_t seltool_id(int16_t index);
// The tools of `mask` (bit i for tool i) whose condition holds: Key and File need an
// attribute database, SQL one that answers SQL; Volume only in 3D, the fences only in 2D.
int16_t seltool_available(int mask);
// The newest live object of the current program mode: 0 with its id, -99 when there is
// none, -98 when the user pressed Esc.
int16_t select_last(object_id* id);

// Whether the attribute database takes SQL selections (KRO_OK; filled by the attribute
// area): the SQL selection tool is offered only then.
extern question<int32_t> selection_sql_available;
