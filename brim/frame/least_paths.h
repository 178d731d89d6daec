// Program path settings that the drawing files read, in their least forms until the
// program settings keep them.
#pragma once

// The work-files folder (KRO_WORKFILES_PATH) into out (260 bytes); "" when none is set.
void work_files_folder(char* out);
