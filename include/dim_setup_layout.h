// The dimension setup record: every style value the dimension generators read. Shared
// by the core library, the dialog library and macros, so its layout is an interface.
#pragma once
#include <cstddef>
#include <cstdint>

// The record is copied whole by macros, the dialog library and undo, so its layout is an
// interface: packed, little-endian, 318 bytes.
#pragma pack(push, 1)
struct dim_setup_record {
    char marker_symbol[13];    //   0 marker symbol file name ("NULL": no marker)
    uint8_t pad13[3];
    int16_t dimens_layer;      //  16
    int16_t dimens_color;      //  18
    int16_t dim_line_width;    //  20
    int16_t dim_line_style;    //  22
    int16_t orientation;       //  24 5 horizontal, 6 vertical, 7 aligned, 8 rotated
    int16_t selection_mode;    //  26
    double rotation_angle;     //  28 degrees, kept in -90..90
    double marker_scale;       //  36
    int32_t tolerance;         //  44
    int32_t extens_offset;     //  48
    int32_t extens_extens;     //  52
    int16_t suppress_extens;   //  56 0, 11, 12, 13
    int16_t force_dim_ext;     //  58
    int32_t extens_length;     //  60
    int32_t stagger_dist;      //  64
    int32_t extern_length;     //  68
    int16_t internal_pos;      //  72 0, 1, 2
    int16_t force_text_ext;    //  74
    int16_t external_pos;      //  76 3, 4, 9
    int16_t edit_text;         //  78
    int32_t text_size;         //  80
    int16_t internal_rot;      //  84 5 horizontal, 7 along the line
    int16_t external_rot;      //  86
    int16_t text_font;         //  88
    int16_t text_slant;        //  90
    double text_width;         //  92
    uint16_t spacing_factor;   // 100
    uint8_t pad102[2];
    char text_suffix[21];      // 104
    uint8_t pad125[3];
    int32_t leader_length;     // 128
    double text_scale;         // 132
    int32_t text_decimals;     // 140
    int32_t text_denominator;  // 144
    int16_t toler_display;     // 148 0, 1 deviation, 9 limits, 10 symmetric
    uint8_t pad150[2];
    double toler_text_size;    // 152
    int32_t tolerance_plus;    // 160
    int32_t tolerance_minus;   // 164
    int16_t au_display;        // 168
    int16_t au_units;          // 170
    double au_scale;           // 172
    int32_t au_decimals;       // 180
    int32_t au_denominator;    // 184
    char au_suffix[21];        // 188
    char dia_prefix;           // 209
    char rad_prefix;           // 210
    char angular_suffix[21];   // 211
    int16_t rad_int_text_loc;  // 232
    int16_t angular_format;    // 234
    int16_t ord_dim_lines;     // 236
    int16_t ord_text_align;    // 238
    int16_t angular_extend;    // 240
    int16_t center_mark;       // 242
    int32_t mark_size;         // 244
    int32_t text_offset;       // 248
    int16_t text_type;         // 252 0 stroke font, 1 TrueType
    // 32 bytes up to the style word: a 32-character face name fills it with no
    // terminator, so every reader bounds it (dim_truetype_name).
    char truetype_name[32];    // 254
    int16_t truetype_style;    // 286
    int32_t length_fix_ext;    // 288
    int16_t use_fix_ext;       // 292
    int16_t use_subscr_mm;     // 294
    int16_t one_ext_diml;      // 296
    int16_t max_stagger;       // 298
    uint8_t reserved[18];      // 300
};
#pragma pack(pop)
static_assert(sizeof(dim_setup_record) == 318);
static_assert(offsetof(dim_setup_record, dimens_layer) == 16);
static_assert(offsetof(dim_setup_record, rotation_angle) == 28);
static_assert(offsetof(dim_setup_record, text_size) == 80);
static_assert(offsetof(dim_setup_record, spacing_factor) == 100);
static_assert(offsetof(dim_setup_record, text_suffix) == 104);
static_assert(offsetof(dim_setup_record, leader_length) == 128);
static_assert(offsetof(dim_setup_record, toler_text_size) == 152);
static_assert(offsetof(dim_setup_record, au_suffix) == 188);
static_assert(offsetof(dim_setup_record, dia_prefix) == 209);
static_assert(offsetof(dim_setup_record, angular_suffix) == 211);
static_assert(offsetof(dim_setup_record, mark_size) == 244);
static_assert(offsetof(dim_setup_record, truetype_name) == 254);
static_assert(offsetof(dim_setup_record, truetype_style) == 286);
static_assert(offsetof(dim_setup_record, max_stagger) == 298);
