/*
 * Prepares the shared plot state and job for a one-page PDF print, and can keep a copy of the
 * result.
 */
#include "common/pdf_page.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "plot/plot_state.h"

void bench_pdf_one_page() {
    plot_state.paper_unit = 0;
    plot_set_paper_units(7);  // inches
    plot_printer_select("PDF");
    plot_read_printer_caps();
    plot_state.units_per_unit = 1024;
    plot_state.mosaic_mode = 3;  // one page
    plot_scale_set(1.0);
    plot_scale_fit_extents();
    // The name and number make up the file name "Bench #1.pdf", which the DXF benchmark looks for
    // after printing.
    std::snprintf(plot_job.name, sizeof plot_job.name, "Bench");
    std::snprintf(plot_job.number_text, sizeof plot_job.number_text, "1");
    plot_job.number = 1;
}

void bench_keep_pdf(const std::string& pdf) {
    const char* keep = std::getenv("KR_BENCH_KEEP_PDF");
    if (keep == nullptr) return;
    std::error_code ignored;
    // With an error code the copy does not throw, so a failed copy leaves the benchmark's result
    // alone.
    std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing, ignored);
}
