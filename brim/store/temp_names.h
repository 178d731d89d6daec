// The names of a drawing's temporary files: "<folder>\^<tag><drawing number>.<user id>",
// so that several users and several drawings never share one.
#pragma once

struct krd;

enum temp_folder_kind { TEMP_FOLDER_TEMPORARY = 0, TEMP_FOLDER_WORK_FILES = 1 };

// The temporary folder (KRO_TMP_PATH: the path setting, else the per-user temporary
// folder) or the work-files folder (KRO_WORKFILES_PATH: the path setting, else the
// temporary folder), without a trailing separator, into out (260 bytes).
void temp_folder_path(int kind, char* out);
// The path of a drawing's temporary file with `tag` ("AUX", "UNDO", "ZRS", ...) into out
// (260 bytes); 0, or -99 when it would not fit or no folder is known.
int drawing_temp_path(const krd* drawing, int kind, const char* tag, char* out);

// The same with a part nobody can foresee after the drawing number
// ("^<tag><number>-<8 hex digits>.<user id>"), for when the usual name is taken by a file
// or link that is not this user's (a shared temporary folder). 0, or -99 as above.
int drawing_temp_path_fresh(const krd* drawing, int kind, const char* tag, char* out);

// A folder without the separators at its end (a lone root separator stays).
void folder_strip_separator(char* path);
