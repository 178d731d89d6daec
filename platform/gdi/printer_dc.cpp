// Printer device contexts: the printers there are, their page geometry, and documents
// and pages: PDF through our own writer (pdf_writer.h), PNG and PostScript through
// cairo. The drawing calls of a printer DC are in printer_draw.cpp.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gdi_internal.h"
#include "kr/codepage.h"
#include "kr/files.h"
#include "kr/folders.h"
#include "kr/paths.h"
#include "kr/printers.h"
#include "printer_internal.h"

namespace kr {

namespace {
// Describes the built-in printers and carries a printer DC through its life: CreateDCA works out
// the page geometry, then come StartDocA, StartPage and EndPage for each page, and EndDoc or
// AbortDoc. The state lives in the DC's PrinterDevice, where in_doc and in_page enforce that order
// and failed, once set during a document, makes EndDoc discard it. PDF goes to a PdfWriter and
// PostScript to one cairo surface for the whole document, each into a single rewrite; the raster
// printer makes a new image and a new rewrite for each page. EndDoc commits the rewrites.
int g_fail_after_pages = 0;
}

// Built at the first call and never changed, so pointers to its entries stay good; a PrinterDevice
// keeps one in info. The extension also chooses the output path: "png" means raster pages, "pdf"
// the PdfWriter, and the remaining one cairo's PostScript.
const std::vector<PrinterInfo>& printer_list() {
    static const std::vector<PrinterInfo> list = {
        {"PDF", "KRPDF", "FILE:", 600, true, "pdf"},
        {"PNG", "KRPNG", "FILE:", 150, true, "png"},
        {"PostScript", "KRPS", "FILE:", 600, true, "ps"},
    };
    return list;
}

// Matches the printer's name only, ignoring case, not the driver or port. A null result makes
// CreateDCA fail with ERROR_INVALID_PARAMETER.
const PrinterInfo* printer_find(const std::string& device) {
    for (const PrinterInfo& p : printer_list())
        if (cp1252_iequal(p.name, device)) return &p;
    return nullptr;
}

const PrinterInfo& printer_default() { return printer_list().front(); }

DEVMODEA printer_default_mode(const PrinterInfo& printer) {
    DEVMODEA m{};
    std::snprintf(m.dmDeviceName, sizeof m.dmDeviceName, "%s", printer.name.c_str());
    m.dmSpecVersion = DM_SPECVERSION;
    m.dmSize = sizeof(DEVMODEA);
    // Names the three settings that CreateDCA takes from a mode; it ignores each one whose flag is
    // not set.
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    m.dmOrientation = DMORIENT_PORTRAIT;
    m.dmPaperSize = DMPAPER_LETTER;
    m.dmCopies = 1;
    m.dmScale = 100;
    m.dmPrintQuality = static_cast<SHORT>(printer.dpi);
    m.dmYResolution = static_cast<SHORT>(printer.dpi);
    m.dmColor = 2;
    return m;
}

const std::vector<PaperInfo>& paper_list() {
    static const std::vector<PaperInfo> list = {
        {DMPAPER_LETTER, "Letter 8 1/2 x 11 in"}, {DMPAPER_LEGAL, "Legal 8 1/2 x 14 in"},
        {DMPAPER_TABLOID, "Tabloid 11 x 17 in"},  {DMPAPER_A3, "A3 297 x 420 mm"},
        {DMPAPER_A4, "A4 210 x 297 mm"},          {DMPAPER_A5, "A5 148 x 210 mm"},
    };
    return list;
}

// Sizes are portrait, in tenths of a millimetre: Letter is 8.5 x 254 = 2159 wide. For an unknown
// paper the outputs are left alone, and CreateDCA relies on that to keep its Letter default.
bool paper_size_tenth_mm(int paper, int* width, int* height) {
    struct Paper {
        int id, w, h;
    };
    static const Paper papers[] = {
        {DMPAPER_LETTER, 2159, 2794}, {DMPAPER_TABLOID, 2794, 4318}, {DMPAPER_LEGAL, 2159, 3556},
        {DMPAPER_A3, 2970, 4200},     {DMPAPER_A4, 2100, 2970},      {DMPAPER_A5, 1480, 2100},
    };
    for (const Paper& p : papers)
        if (p.id == paper) {
            *width = p.w;
            *height = p.h;
            return true;
        }
    return false;
}

// Makes printing fail once more than this many pages have ended: with 2, the third EndPage fails
// and EndDoc then discards the document. Zero or less turns it off. The setting is shared by all
// printer DCs.
void printer_fail_after_pages(int pages) { g_fail_after_pages = pages; }

std::string printer_last_output(HDC h) {
    gdi::Dc* dc = gdi::dc_of(h);
    return dc && dc->printer ? dc->printer->last_output : std::string();
}

}  // namespace kr

namespace kr::gdi {

namespace {

// Every printer leaves this much of the paper unprinted on each side.
constexpr double kHardMarginInches = 0.25;

// cairo for a PostScript or raster page, loaded at the first; when it cannot be, the page
// is refused with the reason on the standard error and the module-not-found error.
bool cairo_loaded() {
    std::string why;
    if (cairo_library_load(&why)) return true;
    std::fprintf(stderr, "korvelin: %s\n", why.c_str());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
}

// cairo's output goes into the rewrite of the document's file.
cairo_status_t write_stream(void* closure, const unsigned char* data, unsigned int length) {
    // The handle is read from the device at each call, so p.rewrite must stay open and in place
    // until the cairo surface is finished or destroyed.
    const HANDLE h = static_cast<PrinterDevice*>(closure)->rewrite;
    DWORD written = 0;
    // A short write counts as a failure too; cairo keeps the error status in the surface, where
    // doc_failed finds it.
    const bool ok = WriteFile(h, data, length, &written, nullptr) && written == length;
    return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// A file name of a document name: letters, digits and " ._-#" kept, all else '_'.
std::string file_name_of(const std::string& doc) {
    std::string out;
    for (char c : doc) {
        // isalnum is undefined for negative values, which a plain char above 127 can have. A slash
        // becomes '_', so "a/b" gives "a_b" and the name stays within its folder.
        const unsigned char u = static_cast<unsigned char>(c);
        out += (std::isalnum(u) || c == ' ' || c == '.' || c == '_' || c == '-' || c == '#') ? c : '_';
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    // A name of nothing but dots and spaces, such as "..", has been trimmed to nothing here and
    // becomes "document".
    return out.empty() ? "document" : out;
}

// The file of raster page `number` (from 1): the target's name without its extension,
// "-", the number and ".png".
std::string page_path_of(const PrinterDevice& p, int number) {
    std::string base = p.target;
    // Only a dot after the last slash starts an extension: page 2 of "/tmp/plan.png" is
    // "/tmp/plan-2.png", while page 1 of "/out.d/plan" is "/out.d/plan-1.png".
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.resize(dot);
    return base + "-" + std::to_string(number) + ".png";
}

// cairo's PNG of a raster page goes into the rewrite of the page's file.
cairo_status_t write_page(void* closure, const unsigned char* data, unsigned int length) {
    // The closure is the address of EndPage's local handle, which is good because cairo calls this
    // only while it writes that page.
    const HANDLE h = *static_cast<HANDLE*>(closure);
    DWORD written = 0;
    const bool ok = WriteFile(h, data, length, &written, nullptr) && written == length;
    return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void close_page_file(PrinterDevice& p) {
    if (p.stream) std::fclose(p.stream);
    p.stream = nullptr;
}

void drop_pdf(PrinterDevice& p) {
    delete p.pdf;
    p.pdf = nullptr;
    p.clip_applied = false;
    p.pending = false;
}

// The null checks also keep cairo_lib's functions uncalled when cairo was never loaded, as for a
// PDF document. Clearing the pointers lets abandon run again without a second destroy.
void drop_cairo(PrinterDevice& p) {
    if (p.cr) cairo_lib.destroy(p.cr);
    if (p.surface) cairo_lib.surface_destroy(p.surface);
    p.cr = nullptr;
    p.surface = nullptr;
    p.clip_applied = false;
    p.pending = false;
}

// Abandons every file of the document: none of them appears.
void abandon(PrinterDevice& p) {
    // Cairo goes before the rewrite is closed: destroying an unfinished PostScript surface
    // finishes it, which can still send data through write_stream to that handle.
    drop_cairo(p);
    drop_pdf(p);
    close_page_file(p);
    if (p.rewrite != INVALID_HANDLE_VALUE) CloseHandle(p.rewrite);
    p.rewrite = INVALID_HANDLE_VALUE;
    for (HANDLE page : p.page_rewrites) CloseHandle(page);
    p.page_rewrites.clear();
    p.in_doc = p.in_page = false;
}

// Opens a rewrite of `path`; false when it cannot be had.
bool open_rewrite(PrinterDevice& p, const std::string& path) {
    p.rewrite = rewrite_begin(path.c_str());
    return p.rewrite != INVALID_HANDLE_VALUE;
}

// The cairo context of a page: device pixels of the printable area as user units.
void setup_context(PrinterDevice& p) {
    p.cr = cairo_lib.create(p.surface);
    const double unit = p.vector ? 72.0 / p.dpi : 1.0;
    cairo_lib.scale(p.cr, unit, unit);
    // Follows the scale, so the offset counts in device pixels: at 600 dpi one pixel is 72 / 600 =
    // 0.12 point, and 150 pixels move the origin by 18 points, a quarter inch.
    cairo_lib.translate(p.cr, p.offset_x, p.offset_y);
    cairo_lib.set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
    cairo_lib.set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
    // Raster pages follow the screen's rule: no smoothing.
    if (!p.vector) cairo_lib.set_antialias(p.cr, CAIRO_ANTIALIAS_NONE);
    p.clip_applied = false;
    p.pending = false;
}

// No surface is no failure: that is the state of a PDF document, and of a raster one between
// pages. Cairo's create functions report trouble through the status of the surface, not by a null.
bool doc_failed(PrinterDevice& p) {
    return p.surface != nullptr && cairo_lib.surface_status(p.surface) != CAIRO_STATUS_SUCCESS;
}

}  // namespace

// A document still open when the DC goes is abandoned, not finished.
void printer_release(Dc& dc) {
    if (dc.printer == nullptr) return;
    abandon(*dc.printer);
    delete dc.printer;
    dc.printer = nullptr;
}

// The DC must have a printer: it is used without a check. Resolutions cover the printable area,
// the PHYSICAL values the whole sheet, both in device pixels.
int printer_caps(const Dc& dc, int index) {
    const PrinterDevice& p = *dc.printer;
    switch (index) {
        case DRIVERVERSION: return 0x400;
        case TECHNOLOGY: return DT_RASPRINTER;
        case HORZRES: return p.horz_res;
        case VERTRES: return p.vert_res;
        // Millimetres of the printable width: Letter at 600 dpi has 4800 pixels, and 4800 x 25.4 /
        // 600 = 203.2 gives 203.
        case HORZSIZE: return static_cast<int>(std::lround(p.horz_res * 25.4 / p.dpi));
        case VERTSIZE: return static_cast<int>(std::lround(p.vert_res * 25.4 / p.dpi));
        case LOGPIXELSX:
        case LOGPIXELSY: return p.dpi;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMBRUSHES:
        case NUMPENS: return -1;
        case NUMCOLORS: return p.colour ? -1 : 2;
        case RASTERCAPS: return RC_BITBLT;
        case CURVECAPS: return 0xFF;
        case LINECAPS: return 0xFE;
        case POLYGONALCAPS: return 0xFF;
        case CLIPCAPS: return 1;
        case PHYSICALWIDTH: return p.phys_w;
        case PHYSICALHEIGHT: return p.phys_h;
        case PHYSICALOFFSETX: return p.offset_x;
        case PHYSICALOFFSETY: return p.offset_y;
        case SCALINGFACTORX:
        case SCALINGFACTORY: return 0;
        case ASPECTX:
        case ASPECTY: return 36;
        case ASPECTXY: return 51;
        default: return 0;
    }
}

}  // namespace kr::gdi

using namespace kr::gdi;

// Only the device name and the mode count; the driver, the port and unset mode fields are ignored.
// The geometry is fixed here for the DC's whole life, and no file is opened before a document
// starts.
HDC CreateDCA(LPCSTR, LPCSTR device, LPCSTR, const DEVMODEA* mode) {
    const kr::PrinterInfo* info = device ? kr::printer_find(device) : nullptr;
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HDC();
    }
    auto* p = new PrinterDevice;
    p->info = info;
    p->dpi = info->dpi;
    p->colour = info->colour;
    p->vector = std::strcmp(info->extension, "png") != 0;
    int w = 2159, h = 2794;
    // A known paper number wins over a width and length given in the mode. Those are used only
    // when the number is unknown and both are positive; otherwise the Letter size set above
    // remains.
    if (mode && (mode->dmFields & DM_PAPERSIZE) && !kr::paper_size_tenth_mm(mode->dmPaperSize, &w, &h)) {
        if (mode->dmPaperWidth > 0 && mode->dmPaperLength > 0) {
            w = mode->dmPaperWidth;
            h = mode->dmPaperLength;
        }
    }
    // Comes after the size is chosen, as all the sizes are portrait: landscape Letter becomes 2794
    // x 2159.
    if (mode && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
    p->copies = mode && (mode->dmFields & DM_COPIES) && mode->dmCopies > 0 ? mode->dmCopies : 1;
    // 254 tenths of a millimetre make an inch: Letter at 600 dpi is 2159 / 254 x 600 = 5100 pixels
    // wide and 6600 high.
    p->phys_w = static_cast<int>(std::lround(w / 254.0 * p->dpi));
    p->phys_h = static_cast<int>(std::lround(h / 254.0 * p->dpi));
    // lround takes halves away from zero: at 150 dpi the margin is 37.5, so 38 pixels, and a
    // Letter page 1275 wide keeps 1275 - 76 = 1199 printable.
    p->offset_x = p->offset_y = static_cast<int>(std::lround(kHardMarginInches * p->dpi));
    p->horz_res = p->phys_w - 2 * p->offset_x;
    p->vert_res = p->phys_h - 2 * p->offset_y;
    p->area.width = p->horz_res;
    p->area.height = p->vert_res;

    Dc* dc = new Dc;
    dc->memory = true;
    dc->printer = p;
    HDC handle = dc_new(dc);
    if (!handle) {
        delete p;
        return HDC();
    }
    // The printable area is the DC's surface for clipping; it holds no pixels: drawing
    // goes to cairo.
    dc->surf = &p->area;
    // The mapping and the clip are worked out last, once the DC has both its printer and its
    // surface.
    dc_update_mapping(*dc);
    dc_update_clip(*dc);
    return handle;
}

int SetAbortProc(HDC h, ABORTPROC proc) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->printer == nullptr) return SP_ERROR;
    dc->printer->abort_proc = proc;
    return 1;
}

int StartDocA(HDC h, const DOCINFOA* info) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->printer == nullptr || info == nullptr) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (p.in_doc) return SP_ERROR;
    std::string target;
    // An output that is missing, empty or "FILE:" names no file: the document then goes to the
    // print folder in the home directory, under a name made from its title.
    if (info->lpszOutput && *info->lpszOutput && std::strcmp(info->lpszOutput, "FILE:") != 0) {
        target = kr::path_native(info->lpszOutput);
    } else {
        const std::string home = kr::home_dir();
        if (home.empty()) return SP_ERROR;
        const std::string folder = home + "/print";
        if (kr::private_folder(folder) != 0) return SP_ERROR;
        target = folder + "/" + file_name_of(info->lpszDocName ? info->lpszDocName : "") + "." + p.info->extension;
    }
    p.target = target;
    p.pages = 0;
    p.failed = false;
    p.page_rewrites.clear();
    const double wpt = p.phys_w * 72.0 / p.dpi, hpt = p.phys_h * 72.0 / p.dpi;
    if (p.vector) {
        // The rewrite is opened before either writer is made, because both send their output to
        // it. The raster printer opens nothing here; its files start in EndPage.
        if (!open_rewrite(p, target)) return SP_ERROR;
        if (std::strcmp(p.info->extension, "pdf") == 0) {
            p.pdf = new PdfWriter;
            const std::string title = kr::cp1252_to_utf8(info->lpszDocName ? info->lpszDocName : "");
            if (!pdf_begin(*p.pdf, p.rewrite, title)) {
                abandon(p);
                return SP_ERROR;
            }
            p.in_doc = true;
            return 1;
        }
        if (!cairo_loaded()) {
            abandon(p);
            return SP_ERROR;
        }
        // Cairo keeps the address of p and calls write_stream with it later, so the device must
        // outlive this surface; abandon drops the surface before printer_release deletes the
        // device.
        p.surface = cairo_lib.ps_surface_create_for_stream(write_stream, &p, wpt, hpt);
        if (doc_failed(p)) {
            abandon(p);
            return SP_ERROR;
        }
        // One context serves all pages of a PostScript document, so StartPage has nothing to set
        // up for it.
        setup_context(p);
    }
    p.in_doc = true;
    return 1;
}

int StartPage(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->printer == nullptr) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    // A failed document takes no more pages, but it stays open until EndDoc or AbortDoc clears it.
    if (!p.in_doc || p.in_page || p.failed) return SP_ERROR;
    if (p.pdf) {
        pdf_page_begin(*p.pdf, p.phys_w * 72.0 / p.dpi, p.phys_h * 72.0 / p.dpi, p.dpi, p.offset_x, p.offset_y);
        p.clip_applied = false;
        p.pending = false;
    } else if (!p.vector) {
        if (!cairo_loaded()) return SP_ERROR;
        p.surface = cairo_lib.image_surface_create(CAIRO_FORMAT_RGB24, p.phys_w, p.phys_h);
        if (doc_failed(p)) {
            drop_cairo(p);
            return SP_ERROR;
        }
        setup_context(p);
        // A new cairo image is all zero, which is black in RGB24. Painting before any clip is set
        // whitens the whole sheet, margins included; the restore brings back the page's scale and
        // offset for the drawing.
        cairo_lib.save(p.cr);
        cairo_lib.identity_matrix(p.cr);
        cairo_lib.set_source_rgb(p.cr, 1, 1, 1);
        cairo_lib.paint(p.cr);
        cairo_lib.restore(p.cr);
    }
    p.in_page = true;
    return 1;
}

int EndPage(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->printer == nullptr) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (!p.in_page) return SP_ERROR;
    // Strokes still waiting belong to this page and must go out before it is closed below.
    if (!p.failed) printer_flush(p);
    p.in_page = false;
    ++p.pages;
    if (kr::g_fail_after_pages > 0 && p.pages > kr::g_fail_after_pages) p.failed = true;
    if (!p.failed && p.pdf) {
        p.failed = !pdf_page_end(*p.pdf);
        // Makes page_of hand the clip over again at the first shape of the next page.
        p.clip_applied = false;
    } else if (!p.failed && p.vector) {
        cairo_lib.show_page(p.cr);
        p.clip_applied = false;
        p.failed = doc_failed(p);
    } else if (!p.failed) {
        // Each raster page is a file of its own, put in place when the document ends. It
        // goes into a rewrite, like every whole file: a private temporary file beside it,
        // never a name a planted link could steer.
        cairo_lib.surface_flush(p.surface);
        // The count has already gone up, so the first page's file is number 1.
        HANDLE page = kr::rewrite_begin(page_path_of(p, p.pages).c_str());
        p.failed = page == INVALID_HANDLE_VALUE ||
                   cairo_lib.surface_write_to_png_stream(p.surface, write_page, &page) != CAIRO_STATUS_SUCCESS;
        // Only a page written in full is kept for EndDoc to commit. Closing the handle of a failed
        // one without a commit discards it.
        if (page != INVALID_HANDLE_VALUE) {
            if (p.failed) CloseHandle(page);
            else p.page_rewrites.push_back(page);
        }
        drop_cairo(p);
    }
    if (p.failed) return SP_ERROR;
    return 1;
}

int EndDoc(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->printer == nullptr) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (!p.in_doc) return SP_ERROR;
    // The result can be ignored: a page that fails here sets p.failed, which is tested next.
    if (p.in_page) EndPage(h);
    if (p.failed) {
        abandon(p);
        return SP_ERROR;
    }
    if (p.vector) {
        bool ok;
        if (p.pdf) {
            ok = pdf_end(*p.pdf);
            drop_pdf(p);
        } else {
            // Finishing sends the rest of the document through write_stream, so the rewrite must
            // still be open, and the status is meaningful only afterwards.
            cairo_lib.surface_finish(p.surface);
            ok = !doc_failed(p);
            drop_cairo(p);
        }
        const HANDLE rewrite = p.rewrite;
        // The handle is taken out of the device before it is closed or committed, so a later
        // abandon cannot close it a second time.
        p.rewrite = INVALID_HANDLE_VALUE;
        p.in_doc = false;
        if (!ok) {
            CloseHandle(rewrite);
            return SP_ERROR;
        }
        if (!kr::rewrite_commit(rewrite)) return SP_ERROR;
        p.last_output = p.target;
        return 1;
    }
    // Raster pages: every page takes its place now.
    bool ok = true;
    std::string first;
    // A page that cannot be committed does not stop the others. Entry i is page i + 1, because
    // pages are added in order and a document with a failed page never gets here.
    for (size_t i = 0; i < p.page_rewrites.size(); ++i) {
        if (!kr::rewrite_commit(p.page_rewrites[i])) ok = false;
        if (first.empty()) first = page_path_of(p, static_cast<int>(i) + 1);
    }
    p.page_rewrites.clear();
    p.in_doc = false;
    p.last_output = first;
    return ok ? 1 : SP_ERROR;
}

// Discards the pages made so far and leaves last_output as it was. The DC stays, and can start
// another document.
int AbortDoc(HDC h) {
    Dc* dc = dc_of(h);
    if (dc == nullptr || dc->printer == nullptr) return SP_ERROR;
    if (!dc->printer->in_doc) return SP_ERROR;
    abandon(*dc->printer);
    return 1;
}
