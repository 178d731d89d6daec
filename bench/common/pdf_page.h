// The print both printing benchmarks make: the current drawing on one page of the PDF
// printer, paper in inches, the window the drawing's extents and the scale fitted.
#pragma once
#include <string>

// Selects the printer and sets the plot state and the job's name ("Bench #1"); the caller
// runs `plot_run(0)` and then `plot_free_printer()`.
void bench_pdf_one_page();

// Copies the printed file to the file KR_BENCH_KEEP_PDF names, when it is set: to compare
// the PDF of one build with another's byte for byte.
void bench_keep_pdf(const std::string& pdf);
