// The interface records of the developer interface (the KRO_ record types).
//
// Their declarations are generated from the macro record type table, so that the
// macro language and the libraries lay every record out alike: packed, fields in
// member order with their own widths. The sizes below are fixed by the files,
// clipboard blocks and interfaces that carry these records.
#pragma once
#include "kro_record_types.h"

static_assert(sizeof(KRO_DD_POINT) == 8);
static_assert(sizeof(KRO_OSL_OBJECT) == 8);
static_assert(sizeof(KRO_3DGRID) == 40);
static_assert(sizeof(KRO_TEXT_INFO) == 38);
static_assert(sizeof(KRO_TRUETYPE_INFO) == 60);
static_assert(sizeof(KRO_EXTRUDE_INFO) == 14);
static_assert(sizeof(KRO_ATTRIBUTE_DISPLAY) == 160);
static_assert(sizeof(KRO_BGRIDS) == 1250);
static_assert(sizeof(KRO_PROPERTY_FILTER) == 1376);
static_assert(sizeof(KRO_DB_FLD) == 88);
static_assert(sizeof(KRO_FILE_DWG_LOAD_CONFIG) == 182);
static_assert(sizeof(KRO_FILE_DWG_SAVE_CONFIG) == 154);

// Object definitions for KroObjCreate.
static_assert(sizeof(KRO_NODE_DEFN) == 12);
static_assert(sizeof(KRO_TEXT_DEFN) == 300);
static_assert(sizeof(KRO_CIRCLE_DEFN) == 20);
static_assert(sizeof(KRO_ARC_DEFN) == 36);
static_assert(sizeof(KRO_RECTANGLE_DEFN) == 24);
static_assert(sizeof(KRO_ELLIPSE_DEFN) == 52);
static_assert(sizeof(KRO_POLYGON_DEFN) == 28);
static_assert(sizeof(KRO_TRUETYPE_DEFN) == 2138);
static_assert(sizeof(KRO_ASSOCDIMENSION_DEFN) == 12);

// Dimension records.
static_assert(sizeof(KRO_DIM_LIN_TEXT) == 76);
static_assert(sizeof(KRO_DIM_LTEXT) == 328);
static_assert(sizeof(KRO_CONTINUOUS_INFO) == 24);
static_assert(sizeof(KRO_SYMSAVE) == 24);
static_assert(sizeof(KRO_LINEAR_DIMENSION) == 1252);
static_assert(sizeof(KRO_ANGULAR_DIMENSION) == 820);
static_assert(sizeof(KRO_RADIAL_DIMENSION) == 774);
static_assert(sizeof(KRO_DIAMETRIC_DIMENSION) == 778);
static_assert(sizeof(KRO_MARK_DIMENSION) == 36);
static_assert(sizeof(KRO_LEADER_DIMENSION) == 714);
static_assert(sizeof(KRO_ORDINATE_DIMENSION) == 750);
static_assert(sizeof(KRO_AUTO_ORDINATE_DIMENSION) == 1246);
