// The plot log and its export.
#pragma once
#include <cstdint>
int32_t plot_log_export_csv();
