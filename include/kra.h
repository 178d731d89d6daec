// The associative dimensioning library's exports (kr_assoc), as the core library calls
// them. Results: 2 done, 3 failed.
#pragma once
#include <cstdint>

#include "kro_records.h"

// The size of the block KraTextState reads and writes.
inline constexpr int kKraTextStateBytes = 320;

extern "C" {
// Begins a new object: empties the current primitive list and arms the first-primitive
// switches. KraReset empties the list only.
int16_t KraInit();
int16_t KraReset();
int16_t KraAddLinePrimitive(const KRO_DD_POINT* start, const KRO_DD_POINT* end, int16_t colour, int16_t style,
                            int16_t weight);
int16_t KraAddArcPrimitive(const KRO_DD_POINT* centre, const KRO_DD_POINT* start, const KRO_DD_POINT* end,
                           int32_t radius, int16_t colour, int16_t style, int16_t weight);
int16_t KraAddCirclePrimitive(const KRO_DD_POINT* centre, int32_t radius, int16_t colour, int16_t style,
                              int16_t weight);
int16_t KraAddGeometryPrimitive(const KRO_DD_POINT* first, const KRO_DD_POINT* second);
int16_t KraAddAnglePrimitive(double angle);
int16_t KraAddNodePrimitive();
int16_t KraAddSymbolPrimitive(int32_t master, const KRO_DD_POINT* position, double x_scale, double y_scale,
                              double rotation);
// The two 32-bit slots and the three slots after the spacing are not read.
int16_t KraAddTextPrimitive(const KRO_DD_POINT* position, const char* text, int32_t height, int16_t width,
                            int16_t slant, int16_t font, int32_t unused1, int32_t unused2, int16_t rotation,
                            int16_t spacing, int32_t unused3, int32_t unused4, int32_t unused5, int16_t flags);
int16_t KraAddTTTextPrimitive(const KRO_DD_POINT* position, const char* text, double rotation, const char* font,
                              int16_t size, int16_t style, int16_t flags);

// The core library's area texture generator, which regenerates associative textures
// (KroObjTexture's arguments; the list is a selection list).
typedef int16_t (*kra_texture_generator)(void* list, int32_t master, int16_t mode, int32_t spacing, double angle,
                                         const KRO_DD_POINT* origin, const KRO_DD_POINT* second);
void KraSetTextureGenerator(kra_texture_generator generator);
// Regenerates one associative area texture from its stored values: 2, or 3.
int32_t KraTextureUpdate(void* body);
// An associative area texture's boundary objects (at most `capacity`), its stored angle
// (hundredths of a degree), row spacing and spacing mode: 2, or 3 for another type.
int32_t KraTextureInfo(void* body, int32_t* ids, int32_t capacity, int32_t* count, double* angle, int32_t* spacing,
                       int16_t* mode);
// The associative area textures whose boundary changed, regenerated: KRO_OK.
int16_t KraUpdateTextures();
// Makes the "kr_assoc" record of a new object of the type from the current primitive
// list, the drawing's dimension setup and the references (a selection list, or null),
// and fills the 14-byte body of its kind-14 object. `generation` is the dimension-line
// location (chains; an ordinate chain gives its origin first). 2, or 3 with no record made.
int32_t KraCreate(void* body, int16_t type, void* references, const void* generation);
// Draws an associative object from its stored primitives in a colour (0 erases, -3 its
// own), line style and weight (-1 their own): 2 done, 3 failed.
int32_t KraDraw(void* body, int16_t colour, int16_t style, int16_t weight);
// Releases the reference list of an object whose drawing is released.
int32_t KraClear(void* body);
// Makes an object read from a drawing file usable again (2), or refuses it (3).
int32_t KraLoad(void* body);
// A deleted object: what the library keeps for it stays until the drawing is released,
// and its references go on the dirty list.
int32_t KraDelete(void* body);
// After a paste: the object's references become the new ids of the pasted objects it
// referred to (old_ids[i] becomes new_ids[i], vertices kept; others dropped), marked
// dirty and stored, and the object is moved by (dx, dy). 2 done, 3 failed.
int32_t KraClipboard(void* body, int32_t count, const int32_t* old_ids, const int32_t* new_ids, int32_t dx,
                     int32_t dy);
// The dirty list: 4 when it holds entries (or the object's references), 5 otherwise;
// emptied by KraClearDirtyList (2).
int32_t KraAssocObjectsAreDirty();
int32_t KraObjectIsDirty(void* body);
int32_t KraClearDirtyList();
// The stored extents: left, top, right, bottom.
int32_t KraExtents(void* body, int32_t box[4]);
// The record's size in bytes.
int32_t KraSize(void* body, int32_t* size);
// Applies a dimension setup to the object (direction 0) or reads the object's own into
// the buffer (non-zero).
int32_t KraEditProperties(void* body, void* setup, int16_t direction);
// Moves, or mirrors about the line through two points (x, y each): 2 done, 3 failed.
int32_t KraMove(void* body, int32_t dx, int32_t dy);
int32_t KraMirror(void* body, const int32_t first[2], const int32_t second[2]);
// Turns by an angle in degrees about a centre (x, y): 2 done, 3 failed.
int32_t KraRotate(void* body, double angle, const int32_t centre[2]);
// Makes the object anew over the copies of the objects it refers to (`copies` holds the
// copies of `originals`, in the same order), in the given colour: 2 done (also when none
// of its objects was copied), 3 failed.
int32_t KraDuplicate(void* body, void* originals, void* copies, int32_t dx, int32_t dy, int16_t colour);
// Regenerates the object from the objects it refers to: 2 done (also a clean object with
// dirty_only), 3 failed with the record unchanged, 6 when too little is left to measure
// (the caller deletes it). `decision` KRO_YES keeps the user's text edits.
int32_t KraUpdate(void* body, int16_t dirty_only, int16_t decision);
// 4 when a text of the object was changed or moved by the user, 5 when none was.
int32_t KraHasModifiedTextObjects(void* body);
// Mode 0 adds the list's entries to the references, any other mode removes them (an
// entry with vertices removes those vertices only); the object becomes dirty.
int32_t KraChangeOslElements(void* body, void* list, int16_t mode);
// 1 when the point (x, y) lies on the object within the pick tolerance, else 0; 3 failed.
int32_t KraHit(void* body, const int32_t point[2]);
int32_t KraUndo();
// The primitives of an object one by one (measures skipped) in the interface buffer of
// their kind; the first call after KraAssocScanInit starts at the first. 2, or 3 at the end.
int32_t KraAssocScanInit();
int32_t KraAssocScan(void* body, int16_t layer, int16_t colour, int16_t style, int16_t weight, int16_t* kind,
                     void* buffer);

// ---- Dimensions as exchange files describe them --------------------------------------
// One measure of an associative dimension.
struct kra_measure {
    int16_t type;         // 3 angle, 4 diameter, 8 radius, 9 ordinate
    double value;         // degrees, or drawing units
    KRO_DD_POINT p[5];    // angle: the first segment (0, 1), the second (2, 3), the arc point (4);
                          // diameter: its two ends on the curve (0, 1); radius: the centre (0) and
                          // the point on the curve (1); ordinate: the origin (0), the measured
                          // point's foot on the origin's axis (1), the leader's end (2)
    KRO_DD_POINT text_at; // where its text stands
    char text[132];       // the text shown ("" when none)
};
// One piece of a dimension's picture: a line (code 2: a to b), a circle (3: centre a,
// radius), an arc (4: centre a, from b to c counter-clockwise, radius) or a text (5: at a,
// height, rotation in degrees); `measure` the measure it belongs to.
struct kra_piece {
    int16_t code;
    int16_t measure;
    KRO_DD_POINT a, b, c;
    int32_t radius;
    int32_t height;
    double rotation;
    char text[132];
};
// The measures of an angular, diametric, radial or ordinate object, at most `capacity`:
// 2, or 3 for another type or an object that cannot be read.
int32_t KraDimensionMeasures(void* body, kra_measure* out, int32_t capacity, int32_t* count);
// The lines, circles, arcs and texts of its picture (a marker as the lines of its symbol
// where the object draws them), at most `capacity`: 2 or 3.
int32_t KraDimensionPieces(void* body, kra_piece* out, int32_t capacity, int32_t* count);

// ---- The user's text and measure edits ----------------------------------------------
// The measure text at a point: its text (with a split text's second part; at most 130
// characters), its box (left, top, right, bottom; null: not asked), the index of its
// primitive (a split text's first part) and the object's type. 2, or 3 when no text is hit.
int32_t KraGetMeasureToModify(void* body, const int32_t point[2], char* text, int32_t* rect, int16_t* index,
                              int16_t* type);
// A new text for the text primitive at the index (a split text shares it out between its
// parts); the box of the changed text goes to rect (may be null). 2 or 3.
int32_t KraModifyText(void* body, int16_t index, const int32_t* point, const char* text, int32_t* rect);
// The text at the index (and its second part) moved by (dx, dy). 2 or 3.
int32_t KraModifyTextPos(void* body, int16_t index, int32_t dx, int32_t dy);
// The text at the index no longer keeps its move at the next regeneration. 2 or 3.
int32_t KraRemoveTextModifications(void* body, int16_t index);
// The part of a text that the user's text edits change (its characters, flags, place and
// move, with a split text's second part), as a block of kKraTextStateBytes bytes whose
// first int16 is the text's index: read out (direction 1) or written back (0), so that an
// edit can be taken back and given again. 2, or 3 (a text longer than 128 characters, or
// a block read from a text split otherwise).
int32_t KraTextState(void* body, void* state, int16_t direction);
// A new value for the measure at the index of a chain: the end nearer the pick moves (with
// the referenced vertices on its perpendicular and the objects of the list, or null).
// 2 done, 3 failed, KRO_ERROR for a type without measures.
int32_t KraModifyMeasure(void* body, int16_t index, const char* value, const int32_t pick[2], void* list);
// The same for a radial (8) or diametric (4) dimension: a new radius ("R" or the radius
// prefix first) or diameter for the measured circle or arc. The index is not used.
int32_t KraModifyRadiDiamMeasure(void* body, int16_t index, const char* value, const int32_t pick[2], void* list);

// ---- Setup blocks ---------------------------------------------------------------------
// A setup block of a dimension type (2, 5 chain, 9 ordinate, 3 angular, 4, 8 round) made
// from a 318-byte dimension setup, or all zero without one; the block is the library's
// until the next call. Null (with a message) for another type.
void* KraCreateSetup(int16_t type, const void* setup);
// Where a stored record keeps its setup block (a texture: its primitive list); null for a
// record of another type.
void* KraGetSetupPtr(void* record);
// The marker symbol a dimension record draws with (its own block's, else the drawing's
// setup's), flag 0; for a texture (type 10) its master, flag 1 when it has one. 2 or 3.
int32_t KraGetSetupInfo(const void* record, int16_t type, char* name, int16_t* flag);

// ---- Opening and closing walls ----------------------------------------------------------
// Bracket the cut of line sets: dimensions regenerated in between measure the pieces the
// cut made of the line sets they referred to. Both answer 2.
int32_t KraInitOpenSegment();
int32_t KraFinishOpenSegment();
}

// For tests and the library itself: the current primitive list as stored in a record's
// primitive block (int32 size, int32 count, per primitive an int16 code and its form).
int32_t kra_prim_list_bytes(uint8_t* out, int32_t capacity);
int32_t kra_prim_count();
// The reference lists the library holds now.
int32_t kra_live_list_count();

// Makes the record of an angular (3), diametric (4), radial (8) or texture (10) object
// from the caller's generation record: 2, or 3 with nothing made.
int32_t kra_create_other(void* body, int16_t type, void* references, const void* generation);

// The dimension generator and its switches, which lie above the library: the dimension
// area hands them over when Brim loads. A call missing answers as a failure.
struct osl;
struct kra_dimension_calls {
    int16_t (*dimension)(osl* list, int16_t type, void* record, osl* created);  // KroObjDimension
    int16_t (*set_setup)(const void* setup);                                     // KroSetDimSetup
    int16_t (*set_update)(int16_t on);                                           // KroSetAssocUpdate
    int16_t (*set_mode)(int16_t mode);                                           // KroSetAssocMode
    int16_t (*get_mode)();                                                       // KroGetAssocMode
    int16_t (*generate)(int16_t type, void* record, int32_t* xs, int32_t* ys);   // KroGenerateDimension
};
void kra_set_dimension_calls(const kra_dimension_calls& calls);
