#pragma once

// At the start, once the user id is known: removes what an interrupted earlier run of
// this user left behind (a save killed half-way): its temporary and work files in the
// temporary and work folders, and beside the drawings used last their lock files and the
// temporary copies of a whole-file write. Only plain files of this user, named as this
// program names them and held open by no live process, are removed.
void left_over_files_remove();
