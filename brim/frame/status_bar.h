// The status bar's panes as the core library fills them.
#pragma once

// Pane 9901: messages and prompts.
void status_msg(const char* text);
