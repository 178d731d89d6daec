// Load File and Save File by file type, and files dropped on the main frame.
#pragma once
#include <cstdint>

// Loads a file of a type (interactive: chosen in the open dialog, whose type is used).
// Options: the drawing load record for drawings, the settings option word for settings.
// 0, or -99 (a cancelled dialog included); the loaders report their own errors.
int32_t file_load_by_type(int16_t interactive, int16_t type, const char* name, void* options);
// Saves a file of a type (interactive: chosen in the save dialog). 0 when the dialog was
// cancelled (or no name was given), else 1; the writers report their own errors. With
// written, it also gets the writer's own answer (0 when the file was written).
int32_t file_save_by_type(int16_t interactive, int16_t type, const char* name, void* options,
                          int32_t* written = nullptr);
// Activates the window of an open drawing, or opens it.
int32_t drawing_open_or_activate(const char* name);
// Files dropped on the frame (3001) and a command line handed over (3006).
int32_t frame_drop_files(int16_t id);
