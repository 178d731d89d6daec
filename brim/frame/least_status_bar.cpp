// The message pane.
#include <string>

#include "frame/status_bar.h"
#include "kr/transcript.h"

// least form: the status bar band comes with the toolbar library; until then the text
// goes only where a headless run shows panes (the transcript).
void status_msg(const char* text) { kr::transcript_status(9901, text ? text : ""); }
