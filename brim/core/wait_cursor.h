// The wait cursor shown while a long task runs; calls nest.
#pragma once

void cursor_wait_begin();
void cursor_wait_end();
