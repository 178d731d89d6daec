// The current property filter and its filter files.
#include "attributes/propfilter_file.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "attributes/propfilter.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "core/settings_ini.h"
#include "kro_constants.h"
#include "win32.h"

namespace {

constexpr int16_t kOn = KRO_TRUE;
constexpr int16_t kOff = KRO_FALSE;
// A key has at most 15 characters, so propfilter_load reads into a buffer of 16 with the
// terminator.
constexpr int kKeyChars = 15;
// Layers run from 1 to 256 in the file and from 0 to 255 in the record's list.
constexpr int kLayers = 256;
// This is the number of slots used in the record's weight list, not the highest count of weights:
// the weights 0 to 127 are 128 values, so a filter with all of them on has one more than the list
// takes.
constexpr int kWeights = 127;

// The file key of each object type switch, by index.
constexpr const char* kKeys2d[9] = {"Assoc Objects", "Group", "Symbol", "TrueType", "Cad Text",
                                    "Node",          "Circle", "Arc",   "Linesets"};
// The position here is the index into prop_3D_obj_types, so reordering the names changes what
// existing files mean. Names such as "Group" and "Symbol" also occur in the 2D table; the section
// of the file keeps them apart.
constexpr const char* kKeys3d[5] = {"Group", "Symbol", "Face", "Node", "Linesets"};

// The keys live beside the record, and prop_key_count in the record is brought into line with them
// only by loading or by propfilter_write_keys.
struct current_filter {
    bool made = false;
    KRO_PROPERTY_FILTER record{};
    std::vector<std::string> keys;
};
current_filter g_filter;

// A missing file, section or key gives the empty default, which does not match "ON", so all of
// these read as off. The caller may pass the name with its trailing blank: "Color_7 " is looked up
// as "Color_7".
bool read_switch(const char* section, const char* key, const char* path) {
    // Key names are looked up without the blanks around them, as they were written.
    std::string name = key;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A longer value is cut to fit, and what is left still cannot equal "ON".
    char value[16] = {};
    GetPrivateProfileString(section, name.c_str(), "", value, sizeof value, path);
    return strcasecmp(value, "ON") == 0;
}

int16_t as_switch(bool on) { return on ? kOn : kOff; }

void write(const char* section, const char* key, const char* value, const char* path) {
    WritePrivateProfileString(section, key, value, path);
}

// Anything other than KRO_TRUE is written as "OFF", not only KRO_FALSE.
void write_switch(const char* section, const char* key, int16_t value, const char* path) {
    write(section, key, value == kOn ? "ON" : "OFF", path);
}

std::string numbered(const char* format, int n) {
    char key[32];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

void remember(const char* path) {
    if (app != nullptr) str_copy_n(app->object_selection_file, path, sizeof app->object_selection_file);
}

// The length stops at the terminator or at 15 characters, whichever comes first.
std::string cut_key(const char* text) { return std::string(text, strnlen(text, kKeyChars)); }

}  // namespace

// The address returned is the same on each call, also after propfilter_free. propfilter_write_file
// relies on this to tell the current filter from another record.
KRO_PROPERTY_FILTER* propfilter_current() {
    if (!g_filter.made) {
        KRO_PROPERTY_FILTER& f = g_filter.record;
        // Zeroing empties the lists and counts. The switches are then set to KRO_FALSE by name, so
        // nothing here depends on that constant being zero.
        f = KRO_PROPERTY_FILTER{};
        f.prop_filter_add = kOn;
        // The record is packed: its fields are set one by one, never through pointers or
        // references (std::size would bind one to a member array at an odd address).
        f.prop_color = f.prop_color_inv = f.prop_line_style = f.prop_line_style_inv = kOff;
        f.prop_layer = f.prop_layer_inv = f.prop_2D_obj = f.prop_2D_obj_inv = kOff;
        f.prop_3D_obj = f.prop_3D_obj_inv = f.prop_weight = f.prop_weight_inv = kOff;
        f.prop_key = f.prop_key_inv = kOff;
        for (size_t i = 0; i < sizeof f.prop_color_buttons.field / sizeof f.prop_color_buttons.field[0]; ++i) f.prop_color_buttons.field[i] = kOff;
        for (size_t i = 0; i < sizeof f.prop_line_style_list.field / sizeof f.prop_line_style_list.field[0]; ++i) f.prop_line_style_list.field[i] = kOff;
        for (size_t i = 0; i < sizeof f.prop_2D_obj_types.field / sizeof f.prop_2D_obj_types.field[0]; ++i) f.prop_2D_obj_types.field[i] = kOff;
        for (size_t i = 0; i < sizeof f.prop_3D_obj_types.field / sizeof f.prop_3D_obj_types.field[0]; ++i) f.prop_3D_obj_types.field[i] = kOff;
        g_filter.made = true;
    }
    return &g_filter.record;
}

// This is the live list: a caller that adds or removes keys does not change prop_key_count until
// propfilter_write_keys runs.
std::vector<std::string>& propfilter_keys() { return g_filter.keys; }

// Fills only the record passed in. Of the database keys it takes just the count; their texts, and
// the full set of weights, are read by propfilter_load.
void propfilter_read_file(const char* path, KRO_PROPERTY_FILTER* f) {
    f->prop_color = as_switch(read_switch("Color", "ColorFiltering", path));
    f->prop_color_inv = as_switch(read_switch("Color", "ColorInverse", path));
    // Colors count from 1 in the file and from 0 in the record: Color_1 goes to field[0] and
    // Color_255 to field[254].
    for (int n = 1; n <= 255; ++n)
        f->prop_color_buttons.field[n - 1] = as_switch(read_switch("Color", numbered("Color_%d ", n).c_str(), path));
    f->prop_line_style = as_switch(read_switch("LineStyle", "LineStyleFiltering", path));
    f->prop_line_style_inv = as_switch(read_switch("LineStyle", "LineStyleInverse", path));
    // Line styles count from 0 in both places, so there is no shift here.
    for (int n = 0; n < 16; ++n)
        f->prop_line_style_list.field[n] = as_switch(read_switch("LineStyle", numbered("LineStyle_%d ", n).c_str(), path));
    f->prop_layer = as_switch(read_switch("LayerInfo", "LayerFiltering", path));
    f->prop_layer_inv = as_switch(read_switch("LayerInfo", "LayerInverse", path));
    // The layers that are on, numbered by the layer; the stored count is not trusted.
    const int layers = cur_krd != nullptr && cur_krd->layer_count > 0 ? std::min<int>(cur_krd->layer_count, kLayers) : kLayers;
    // The count is also the next free slot, which keeps the list without gaps: Layer_3 and Layer_7
    // on give the entries 2 and 6 and a count of 2.
    int16_t count = 0;
    std::memset(&f->prop_layer_list, 0, sizeof f->prop_layer_list);
    for (int n = 1; n <= layers; ++n)
        if (read_switch("LayerInfo", numbered("Layer_%d ", n).c_str(), path))
            f->prop_layer_list.field[count++] = static_cast<int16_t>(n - 1);
    f->prop_layer_count = count;
    f->prop_2D_obj = as_switch(read_switch("2D_ObjectType", "2D_ObjectTypeFiltering", path));
    f->prop_2D_obj_inv = as_switch(read_switch("2D_ObjectType", "2D_ObjectTypeInverse", path));
    for (int i = 0; i < 9; ++i) f->prop_2D_obj_types.field[i] = as_switch(read_switch("2D_ObjectType", kKeys2d[i], path));
    f->prop_3D_obj = as_switch(read_switch("3D_ObjectType", "3D_ObjectTypeFiltering", path));
    f->prop_3D_obj_inv = as_switch(read_switch("3D_ObjectType", "3D_ObjectTypeInverse", path));
    for (int i = 0; i < 5; ++i) f->prop_3D_obj_types.field[i] = as_switch(read_switch("3D_ObjectType", kKeys3d[i], path));
    f->prop_weight = as_switch(read_switch("Weight", "WeightFiltering", path));
    f->prop_weight_inv = as_switch(read_switch("Weight", "WeightInverse", path));
    count = 0;
    std::memset(&f->prop_weight_list, 0, sizeof f->prop_weight_list);
    // Weights are stored unshifted. The test on count keeps the list within its 127 slots: with
    // all 128 on, it takes 0 to 126 and leaves out 127.
    for (int w = 0; w <= kWeights && count < kWeights; ++w)
        if (read_switch("Weight", numbered("Weight_%d ", w).c_str(), path)) f->prop_weight_list.field[count++] = static_cast<int16_t>(w);
    f->prop_weight_count = count;
    f->prop_key = as_switch(read_switch("Key", "KeyFiltering", path));
    f->prop_key_inv = as_switch(read_switch("Key", "KeyInverse", path));
    const int keys = static_cast<int>(GetPrivateProfileInt("Key", "KeyCount", 0, path));
    // Clamping comes before the narrowing cast, so a count of 40000 becomes 32767 instead of
    // turning negative.
    f->prop_key_count = static_cast<int16_t>(std::clamp(keys, 0, 32767));
    remember(path);
}

// Starts from an empty file because member switches that are off are not written: if Color_5 was
// on in the old file and is off now, its old "ON" would otherwise survive. The key texts are not
// written here; propfilter_write_keys adds them afterwards.
int32_t propfilter_write_file(const char* path, const KRO_PROPERTY_FILTER* f) {
    DeleteFile(path);
    HANDLE made = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, HANDLE());
    if (made == INVALID_HANDLE_VALUE) return KRO_ERROR;
    // The file was opened without sharing, so the handle has to be closed before the profile calls
    // below can open it.
    CloseHandle(made);
    write("Filter", "Version", "1.0.0", path);
    write_switch("Color", "ColorFiltering", f->prop_color, path);
    write_switch("Color", "ColorInverse", f->prop_color_inv, path);
    for (int n = 1; n <= 255; ++n)
        if (f->prop_color_buttons.field[n - 1] == kOn) write("Color", numbered("Color_%d ", n).c_str(), "ON", path);
    write_switch("LineStyle", "LineStyleFiltering", f->prop_line_style, path);
    write_switch("LineStyle", "LineStyleInverse", f->prop_line_style_inv, path);
    for (int n = 0; n < 16; ++n)
        if (f->prop_line_style_list.field[n] == kOn) write("LineStyle", numbered("LineStyle_%d ", n).c_str(), "ON", path);
    write_switch("LayerInfo", "LayerFiltering", f->prop_layer, path);
    write_switch("LayerInfo", "LayerInverse", f->prop_layer_inv, path);
    // The clamp bounds both the loop and the stored count. Reading ignores LayerCount and counts
    // the switches that are on.
    const int layers = std::clamp<int>(f->prop_layer_count, 0, kLayers);
    write("LayerInfo", "LayerCount", std::to_string(layers).c_str(), path);
    // Adding 1 undoes the shift made on reading: entry 2 is written as Layer_3.
    for (int i = 0; i < layers; ++i)
        write("LayerInfo", numbered("Layer_%d ", f->prop_layer_list.field[i] + 1).c_str(), "ON", path);
    write_switch("2D_ObjectType", "2D_ObjectTypeFiltering", f->prop_2D_obj, path);
    write_switch("2D_ObjectType", "2D_ObjectTypeInverse", f->prop_2D_obj_inv, path);
    for (int i = 0; i < 9; ++i)
        if (f->prop_2D_obj_types.field[i] == kOn) write("2D_ObjectType", (std::string(kKeys2d[i]) + " ").c_str(), "ON", path);
    write_switch("3D_ObjectType", "3D_ObjectTypeFiltering", f->prop_3D_obj, path);
    write_switch("3D_ObjectType", "3D_ObjectTypeInverse", f->prop_3D_obj_inv, path);
    for (int i = 0; i < 5; ++i)
        if (f->prop_3D_obj_types.field[i] == kOn) write("3D_ObjectType", (std::string(kKeys3d[i]) + " ").c_str(), "ON", path);
    write_switch("Weight", "WeightFiltering", f->prop_weight, path);
    write_switch("Weight", "WeightInverse", f->prop_weight_inv, path);
    // WeightCount is at most 127, even when all 128 weights are written. The extra pass after the
    // list applies only to the current filter, since the set of weights belongs to it and not to
    // another record; writing "ON" again for weights already listed changes nothing.
    const int weights = std::clamp<int>(f->prop_weight_count, 0, kWeights);
    write("Weight", "WeightCount", std::to_string(weights).c_str(), path);
    for (int i = 0; i < weights; ++i)
        write("Weight", numbered("Weight_%d ", f->prop_weight_list.field[i]).c_str(), "ON", path);
    // The current filter may take all 128 weights: the one its list has no room for too.
    if (f == propfilter_current() && weights == kWeights)
        for (int w = 0; w < 128; ++w)
            if (propfilter_weights().test(static_cast<size_t>(w)))
                write("Weight", numbered("Weight_%d ", w).c_str(), "ON", path);
    write_switch("Key", "KeyFiltering", f->prop_key, path);
    write_switch("Key", "KeyInverse", f->prop_key_inv, path);
    write("Key", "KeyCount", std::to_string(std::max<int>(f->prop_key_count, 0)).c_str(), path);
    remember(path);
    return 0;
}

// Replaces the record's switches and lists, then the keys, then the weights. A file that cannot be
// read therefore leaves all switches off with no keys, and the result is still 0; prop_filter_add
// keeps its earlier value.
int32_t propfilter_load(const char* path) {
    KRO_PROPERTY_FILTER* f = propfilter_current();
    g_filter.keys.clear();
    propfilter_read_file(path, f);
    // As many slots as the file counts, filled until a key is missing.
    g_filter.keys.assign(static_cast<size_t>(f->prop_key_count), std::string());
    // With KeyCount 3 and Key_1 missing, the list holds Key_0 and two empty strings; Key_2 is not
    // read, and the count stays 3.
    for (int i = 0; i < f->prop_key_count; ++i) {
        char key[kKeyChars + 1] = {};
        GetPrivateProfileString("Key", numbered("Key_%d", i).c_str(), "", key, sizeof key, path);
        if (key[0] == '\0') break;
        g_filter.keys[static_cast<size_t>(i)] = cut_key(key);
    }
    // Every weight of the file counts, the 128th too, which the record's list has no room for.
    std::bitset<128> weights;
    for (int w = 0; w < 128; ++w)
        if (read_switch("Weight", numbered("Weight_%d ", w).c_str(), path)) weights.set(static_cast<size_t>(w));
    propfilter_set_weights(weights);
    return 0;
}

int32_t propfilter_write_keys(const char* path) {
    KRO_PROPERTY_FILTER* f = propfilter_current();
    // The count has to be set before the file is written, because KeyCount comes from the record.
    // It is limited first so that it fits 16 bits.
    f->prop_key_count = static_cast<int16_t>(std::min<size_t>(g_filter.keys.size(), 32767));
    // This makes the file afresh, so the keys can only be added after it.
    if (propfilter_write_file(path, f) != 0) return KRO_ERROR;
    for (int i = 0; i < f->prop_key_count; ++i)
        write("Key", numbered("Key_%d", i).c_str(), g_filter.keys[static_cast<size_t>(i)].c_str(), path);
    return 0;
}

namespace {
// The property filter the settings name is read last.
const notice_fill<> filter_file_named_fill{settings_files_named, [] {
    // Without the check that the file exists, a name whose file is gone would switch the whole
    // filter off instead of leaving it as it is.
    const char* path = app->object_selection_file;
    if (path[0] && file_exists(path)) propfilter_load(path);
}, 30};
}  // namespace

// Clearing the made flag is what resets the record: its old values stay in place until the next
// propfilter_current sets the defaults again. The weights are kept outside the record and have to
// be emptied separately.
void propfilter_free() {
    g_filter.keys.clear();
    g_filter.keys.shrink_to_fit();
    g_filter.made = false;
    propfilter_set_weights(std::bitset<128>());
}
