// Program path settings, in their least forms.
#include "frame/least_paths.h"

// least form: the work-files path comes with the program settings; none is set.
void work_files_folder(char* out) { out[0] = '\0'; }
