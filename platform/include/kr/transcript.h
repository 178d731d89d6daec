// The transcript of a run: one line per event, written and flushed as it happens.
//
//   box "CAPTION" "TEXT" -> BUTTON
//   status PANE "TEXT"
//   dialog NAME -> RESULT
//   menu "TEXT" -> ID            (menu - -> 0 when dismissed)
//   file "PATH"                  (file - when cancelled)
//   print "TEXT"
//   error "TEXT"
//
// Texts are Windows-1252 inside the system and UTF-8 in the transcript; a double quote,
// a backslash, a line feed and a carriage return are written \" \\ \n \r. Without a
// transcript the calls still keep the pane texts, which `expect status` compares.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "win/types.h"

namespace kr {

// Writes the transcript to `path` ("-": standard output) from now on, emptying the
// file first. False when it cannot be opened.
bool transcript_open(const std::string& path, std::string* error);
void transcript_close();

// A status pane was sent a text (every text, even one cleared at once).
void transcript_status(int pane, const char* text);
// The last text sent to a pane ("" before any).
std::string transcript_pane_text(int pane);
// A dialog ended with `result`; `name` is the template's name or, as MAKEINTRESOURCE,
// its number.
void transcript_dialog(LPCSTR name, INT_PTR result);
// A popup menu returned the item `id` with the text `text`; NULL text: dismissed.
void transcript_menu(const char* text, int id);
// A menu shown to a person: its items as they read them ("-" a separator).
void transcript_popup(const std::vector<std::string>& items);
// A file dialog was answered `path`; NULL: cancelled.
void transcript_file(const char* path);
// A message box and the button that answered it ("ok", "yes", ...).
void transcript_box(const char* caption, const char* text, const char* button);
// A line the program printed as output of its own (a macro's print statement).
void transcript_print(const char* text);
// The run failed.
void transcript_error(const char* text);

// `text` in double quotes with the transcript's escapes, converted to UTF-8.
std::string transcript_quote(const std::string& text);

// Forgets the pane texts (a new run).
void transcript_reset();

}  // namespace kr
