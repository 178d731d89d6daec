// Sending drawings by mail: Send Active (1814) and Send All (1815) save each drawing into
// a temporary copy, so that unsaved changes travel and the drawing's own file and save
// state stay as they were, and hand the copies to the mail library (MAPI32, bound by name).
#pragma once
#include <cstdint>
#include <string>

struct krv;

int32_t mail_send(int16_t id);
// True when a send can go somewhere, as the mail library would send it (the user's
// korvelin.ini, section [Mail]): the outbox named is a folder the user may write into, or,
// with no outbox, the mail program named (by default the desktop's) can be started.
bool mail_can_send();

// The attachment name of a drawing or macro file: its name part, an unsaved "UntitledNN"
// of ten or more characters shortened to "UnttldNN", with ".zrd" (or ".zml" for a macro). The list delimiter ';'
// cannot stand in a name and becomes '_'.
std::string mail_attachment_name(const char* file_name, bool macro);
// Appends an entry to a ';'-separated list unless the list would grow past `limit`
// characters: false when it did not fit.
bool mail_list_append(std::string* list, const std::string& entry, size_t limit);
