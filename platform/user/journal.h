// The input's side of the journal hooks (see win/journal.h).
#pragma once
#include "win/types.h"

namespace kr {

// An input event as the input takes it: handed to the record hook, if any.
void journal_note(UINT message, UINT param_l, UINT param_h, DWORD time);
// With a playback hook and no input waiting: asks it for the next event and queues it
// as input when it is due. True when an event was queued.
bool journal_feed();
// A playback hook waits for its next event's time: the caller lets 1 ms pass
// (journal_wait) instead of waiting for other input.
bool journal_waiting();
void journal_wait();
// A playback hook is installed.
bool journal_playing();

}  // namespace kr
