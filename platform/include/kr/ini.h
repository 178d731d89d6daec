// Batches of profile writes, and looks for profile reads.
//
// Outside a batch every WritePrivateProfile* call saves its file at once (one
// whole-file rewrite). Inside a batch the changes stay in memory, where reads see them,
// and each changed file is saved once when the outermost batch ends.
#pragma once

namespace kr {

void profile_batch_begin();
// Ends a batch; at the outermost end saves every changed file. False when a file could
// not be saved (the last error says why; that file's changes are dropped and it is
// read again from disk).
bool profile_batch_end();

// A look: reads between profile_look_begin and the outermost profile_look_end take each
// profile file as it was at their first read of it. Outside a look every read asks the
// file's state on disk (a change by someone else is seen at the next read); inside, it
// is asked once per file, for a caller that reads many values of one file at once (and
// gets them from one state of it). Writes in a look are seen by its later reads.
void profile_look_begin();
void profile_look_end();

}  // namespace kr
