// A scratch folder for a benchmark's files, made on first use in the temporary folder
// (TMPDIR) and removed when the program ends; the program's home and temporary folder
// point into it.
#pragma once
#include <string>

const std::string& bench_scratch_folder();
