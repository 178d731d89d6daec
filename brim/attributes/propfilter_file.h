// The current property filter and its filter files (".sel"): a profile file of sections
// Filter, Color, LineStyle, LayerInfo, 2D_ObjectType, 3D_ObjectType, Weight and Key, whose
// switches read as on only when their value is "ON" in any case. Only switches that are on
// get a member key. The file keys of the object types run in the reverse order of the
// types, as the files written so far hold them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kro_record_types.h"

// The current filter (made on first use: it adds, every switch off, all lists empty) and
// its database keys (each at most 15 characters). Null when it cannot be made.
KRO_PROPERTY_FILTER* propfilter_current();
std::vector<std::string>& propfilter_keys();

// The record from a file (prop_filter_add and prop_key_list are left as they are). A file
// that cannot be read gives switches off and empty lists. The file is remembered as the
// object selection file.
void propfilter_read_file(const char* path, KRO_PROPERTY_FILTER* filter);
// The record to a file, made afresh: 0, or KRO_ERROR when it cannot be made.
int32_t propfilter_write_file(const char* path, const KRO_PROPERTY_FILTER* filter);
// The current filter with its keys from a file (0), and to a file (0 or KRO_ERROR).
int32_t propfilter_load(const char* path);
int32_t propfilter_write_keys(const char* path);

void propfilter_free();
