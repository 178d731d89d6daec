// The fonts text is drawn in. The program's own configuration (fonts.conf beside the
// platform library) names the font files and maps the faces the system asks for onto
// them: Arial onto Liberation Sans, Times New Roman onto Liberation Serif, Courier New onto
// Liberation Mono, any other face by its family bits. A face whose file is missing is
// drawn in the nearest font that is present (the machine's own fonts when none of the
// program's are): the report says so, so that a caller can tell the user.
#pragma once
#include <string>
#include <vector>

#include "win32.h"

namespace kr {

struct FontReport {
    std::string family;     // the family drawn with
    std::string file;       // its font file
    bool substituted = false;  // the file the configuration means for the face is missing
    std::string wanted;     // then: the family the configuration means for it
};

// The font a LOGFONT is drawn with: false when no font at all can be used (text then
// draws nothing and the text calls fail with ERROR_FILE_NOT_FOUND).
bool font_report(const LOGFONTA& font, FontReport* out);

// Whether the configuration declares a face the same font as one of its own that is
// present (Arial drawn as Liberation Sans): such a face counts as installed.
bool font_face_is_the_same(const char* face);

// The files the configuration names that are not present.
std::vector<std::string> font_files_missing();

// Uses another font configuration file (NULL: the program's own) from the next font on;
// fonts made before stay as they are. For tests.
void font_config_use(const char* path);

}  // namespace kr
