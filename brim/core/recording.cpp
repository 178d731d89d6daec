// The recording of macros as the whole program sees it: the state, and each line the
// recorded calls write into the ".zml" file. Starting and ending a recording are the
// macro area's commands.
#include "core/recording.h"

#include <cstdio>
#include <cstring>

#include "core/file_layer.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "lumerk.h"
#include "strings_lib.h"

question<int32_t, const char*> macro_file_run{};

macro_rec_record macro_rec = {0, 0, 0, 0, 0, -1, -1, 0, 0, 0, "", "", "", "", 0, 0, "", ""};

// Closes both files and leaves recording, without writing anything more.
void macro_record_stop() {
    if (macro_rec.journal_file != kNoFile) file_close(macro_rec.journal_file);
    if (macro_rec.rec_file != kNoFile) file_close(macro_rec.rec_file);
    macro_rec.journal_file = macro_rec.rec_file = kNoFile;
    macro_rec.recording = macro_rec.recording_on = macro_rec.relative = macro_rec.saved = 0;
}

namespace {

// One text into the recording: false (recording stopped, the user told) when the file
// did not take all of it.
bool write_text(const char* text) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    app->kr_errno = 0;
    const int32_t written = file_write_text(macro_rec.rec_file, text, length);
    if (written == length && app->kr_errno != -941) return true;
    // A macro with a line missing would replay something else: recording ends here.
    macro_record_stop();
    KroPutErrorMsg(get_string(2120));
    menu_update_state();
    return false;
}

}  // namespace

void macro_write_line(const char* text) {
    if (!macro_rec.recording || macro_rec.rec_file == kNoFile || text == nullptr) return;
    write_text(text);
}

void macro_write_comment(const char* text) {
    if (!macro_rec.recording || macro_rec.rec_file == kNoFile || text == nullptr) return;
    char line[160];
    std::snprintf(line, sizeof line, " ' %s\n", text);
    write_text(line);
}

const char* macro_record_text(const char* text, char* out, int size) {
    if (macro_quote_text(text, out, size) < 0 && size > 0) out[0] = '\0';
    return out;
}

void macro_record_pause(int16_t* saved) {
    *saved = macro_rec.recording;
    macro_rec.recording = 0;
}

// The state the matching pause saw comes back, so a pause inside a paused call leaves
// recording off until the outer one resumes; a recording that ended meanwhile stays off.
void macro_record_resume(int16_t saved) { macro_rec.recording = macro_rec.recording_on ? saved : 0; }

bool macro_record_relative(int32_t start[3]) {
    start[0] = macro_rec.start_x;
    start[1] = macro_rec.start_y;
    start[2] = macro_rec.start_z;
    return macro_rec.recording_on && macro_rec.relative;
}
