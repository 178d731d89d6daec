// Posting the drawing against its attribute database, and the conflict report.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// Mode 0 repairs silently, 1 reports, 2 asks for each conflict. The relation pass keeps
// the objects whose relation is sound in `sound`; both passes collect the objects whose
// keys go in `repair`. A report (mode 1) is appended to `report`. 0, or KRO_ERROR.
int32_t post_scan_relations(int32_t handle, std::string* report, int mode, std::unordered_set<int32_t>* sound,
                            std::vector<int32_t>* repair);
int32_t post_scan_objects(int32_t handle, std::string* report, int mode, const std::unordered_set<int32_t>& sound,
                          std::vector<int32_t>* repair);
// Opens the drawing's database and runs both passes: 0, -99 or KRO_ERROR.
int32_t attr_post_run(int16_t command, int mode, std::string* report);
// The report's header lines.
std::string post_report_header();
// The path a report is written to: the file name's extension replaced by ".rpt".
std::string post_report_path(const std::string& chosen);
// Writes the report whole (temporary file renamed): 0 or -99.
int post_report_write(const std::string& path, const std::string& text);
