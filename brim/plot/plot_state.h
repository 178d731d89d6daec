// The printing state of the program: one plot record with its pen tables, the printer
// and what was read of it, the abort flag, and the job record. All printing code works
// on these; they live for the whole run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32.h"

// A printed colour and its default weight (0-128, 0 none).
struct plot_pen {
    uint8_t red, green, blue, weight;
};
static_assert(sizeof(plot_pen) == 4);

// Flags of plot_state_rec::flags.
inline constexpr uint16_t kPlotWindowSet = 0x01;
inline constexpr uint16_t kPlotDialogValid = 0x02;
inline constexpr uint16_t kPlotPlacePage = 0x04;
inline constexpr uint16_t kPlotPickCorners = 0x08;
inline constexpr uint16_t kPlotBackupTaken = 0x10;
inline constexpr uint16_t kPlotRestoreJob = 0x20;
// Flags of plot_state_rec::printer_flags.
inline constexpr uint16_t kPrinterCapsRead = 0x01;
inline constexpr uint16_t kPrinterColour = 0x02;
inline constexpr uint16_t kPrinterHasPens = 0x04;
inline constexpr uint16_t kPrinterTestMode = 0x08;
inline constexpr uint16_t kPrinterEqualMargins = 0x10;
inline constexpr uint16_t kPrinterCustomPens = 0x20;
inline constexpr uint16_t kPrinterToFile = 0x40;
inline constexpr uint16_t kPrinterExtraPixel = 0x80;
inline constexpr uint16_t kPrinterMarginAdjust = 0x100;
inline constexpr uint16_t kPrinterIgnoreClosest = 0x200;

struct plot_state_rec {
    uint16_t flags;
    uint16_t printer_flags;
    int16_t line_end_cap;
    int16_t mosaic_mode;  // 0 refuse, 1 always tile, 2 ask, 3 one page re-centred
    int16_t copies;       // times each page is sent
    char unit_text[4];
    double paper_unit;    // 1.0 inches, 25.4 millimetres
    double window_width, window_height;
    double hard_left, hard_right, hard_top, hard_bottom;
    double units_per_unit;
    double margin_left, margin_right, margin_top, margin_bottom;
    double printable_width, printable_height;
    double paper_width, paper_height;
    double pen_width_unit;
    plot_pen default_pens[256];
    plot_pen pens[256];
    COLORREF device_colors[256];
};
extern plot_state_rec plot_state;

struct plot_caps_rec {
    int16_t logpixelsx, logpixelsy, horzres, vertres, horzsize, vertsize, numcolors, rastercaps, technology,
        clipcaps, linecaps, curvecaps, numpens;
    int32_t physical_width, physical_height, physical_offset_x, physical_offset_y, scaling_x, scaling_y;
};

// The printer: names, the private copy of its device mode, its device context (during a
// job), and its capabilities.
struct plot_printer_rec {
    char driver[260], device[260], port[260];
    DEVMODEA* devmode;  // one block at a time; the old one is freed when replaced
    HDC dc;
    // The printer setup dialog's blocks, handed back to it each time, freed at the end.
    HGLOBAL mode_block, names_block;
    plot_caps_rec caps;
};
extern plot_printer_rec plot_printer;

struct plot_job_rec {
    char name[32];
    char number_text[19];
    int64_t number;
};
extern plot_job_rec plot_job;

extern int16_t plot_abort_flag;
extern HWND plot_abort_window;
// The abort dialog of a job on the printer's device context: made (its window, or null
// when it could not be) and closed.
HWND abort_dlg_create(const char* doc);
void abort_dlg_close();
extern int16_t plot_window_from_extents_switch;

// ---- The settings' plot fields -------------------------------------------------------
double plot_scale_get();  // N of 1:N
void plot_scale_set(double n);
char* plot_scale_text();  // the settings' scale text
inline constexpr size_t kPlotScaleTextSize = 64;
int32_t* plot_window_coords();  // x1, y1, x2, y2

// ---- Window and scale ------------------------------------------------------------------
void plot_set_paper_units(int16_t unit_type);
double plot_unit_factor();
void plot_window_size();
void plot_scale_to_fit();
void plot_scale_from_string();
void plot_scale_format();
void plot_scale_fit_extents();
int32_t plot_window_from_extents();
void plot_window_by_corners();
void plot_window_by_placing();
void plot_window_unmark();
void plot_window_mark();
// The window's mark, left on the view by the dialog, is painted away by the view's next
// paint: its four edges are added to the part of the view waiting to be painted.
void plot_window_mark_repaint();
// The window from the drawing's extents widened by 2% a side within the world limits:
// 0, or -99 when there are no extents.
int32_t plot_extents_window(int32_t out[4]);

// ---- Pens --------------------------------------------------------------------------------
int32_t plot_pens_from_palette();
void plot_device_colors_compute();
// The printer's nearest colour on a colour printer, else the value itself.
COLORREF plot_device_color(COLORREF rgb);
int16_t plot_pen_default_weight(int16_t colour);
int16_t plot_endpoint_option();

// ---- Printer -----------------------------------------------------------------------------
int32_t plot_printer_default();
int32_t plot_printer_select(const char* device);
HDC plot_create_dc();
void plot_set_copies(int16_t copies);
DEVMODEA* plot_copy_devmode(const DEVMODEA* mode);
void plot_free_printer();
int32_t plot_read_printer_caps();
void plot_parse_margins(const char* text);
void plot_parse_rgb(const char* text, int index);
// The printer's section name ("device,port") and the file that holds it.
void plot_printer_section(char* section, size_t size);
void plot_printer_file(char* file, size_t size);
// Writes the printer's keys (Save) into a file; 1, or 0 when the file cannot be written.
int32_t plot_settings_save(const char* file);
int32_t plot_settings_save_defaults();

// ---- Log ---------------------------------------------------------------------------------
int32_t plot_log_path(char* buffer);
void plot_log_next_number();
int32_t plot_log_begin();
void plot_log_append_page(int16_t page, int16_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int16_t plot_log_token(const char* text);
int16_t plot_log_word_len(const char* text);
void plot_log_truncate();
int32_t plot_log_export_csv();
// Logging is on for the jobs of this run (read from the settings when first needed).
void plot_log_settings();

// ---- The job -----------------------------------------------------------------------------
inline constexpr int32_t kPlotAborted = -98;  // the user stopped the job
int32_t plot_run(int16_t show_abort);
int16_t plot_size_question(int32_t pages);
void plot_log_finish(const char* failure);
void plot_copies_set(int16_t copies);
extern void (*plot_page_hook)(int page);  // after each page sent (tests)
