// Batches of profile writes.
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

}  // namespace kr
