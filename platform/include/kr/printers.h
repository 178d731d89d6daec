// The printers of the system. Three exist: "PDF" writes vector PDF, "PostScript"
// vector PostScript, "PNG" one raster picture a page. A document goes into the file its
// DOCINFOA names; without one into <home>/print/<document name>.<pdf|ps|png>. A PNG
// document writes one file a page: <name>-<page>.png. Files appear only when a document
// ends well (each is written beside its place and renamed into it).
#pragma once
#include <string>
#include <vector>

#include "win32.h"

namespace kr {

struct PrinterInfo {
    std::string name;    // the device name
    std::string driver;  // driver name
    std::string port;
    int dpi;             // LOGPIXELSX and LOGPIXELSY
    bool colour;
    const char* extension;  // of the files it writes
};

const std::vector<PrinterInfo>& printer_list();
const PrinterInfo* printer_find(const std::string& device);  // ignoring case; NULL when none
// The default printer: "PDF".
const PrinterInfo& printer_default();
// A device mode record of a printer with its defaults (Letter, portrait, one copy).
DEVMODEA printer_default_mode(const PrinterInfo& printer);
// The paper sizes the printers take, in the order a list shows them.
struct PaperInfo {
    int id;            // DMPAPER_
    const char* name;  // as a list shows it
};
const std::vector<PaperInfo>& paper_list();
// Paper size in tenths of a millimetre of a DMPAPER_ value (false when unknown).
bool paper_size_tenth_mm(int paper, int* width, int* height);
// The output file of the last document a printer DC ended (for callers that report it).
std::string printer_last_output(HDC dc);
// Whether a line of no length, drawn again at once where the same line was just drawn,
// leaves the page as it was: on a PDF page in a solid pen (a line that stays where the
// path is adds nothing there), not on PostScript, PNG, a metafile or a bitmap. Curves
// drawn as many short chords skip such repeats.
bool printer_still_line_repeats_nothing(HDC dc);
// For tests: the next documents fail at EndPage after this many pages (0: never).
void printer_fail_after_pages(int pages);

}  // namespace kr
