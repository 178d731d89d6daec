// Making embedded and linked objects: from a class, a file, a link to a file or data
// (the clipboard's or a drop's), measured and placed in the drawing as an aux object of
// subtype 7 shown by an instance.
#pragma once
#include <cstdint>

#include "win/ole.h"

// Kinds of creation.
inline constexpr int16_t kOleFromClass = 2;
inline constexpr int16_t kOleFromFile = 3;
inline constexpr int16_t kOleFromData = 4;
inline constexpr int16_t kOleLinkToFile = 6;
inline constexpr int16_t kOleLinkFromData = 7;

// What an object is made from: a class, a file name, or a data object.
struct ole_source {
    CLSID clsid{};
    const char* file = nullptr;
    IDataObject* data = nullptr;
};

// Makes an object of a kind into a new table entry of the current drawing: 0 with the
// handle, or -99 (the failure shown in a box under the caption "O Object Create").
int16_t ole_create_object(int16_t kind, const ole_source& source, int32_t* handle);
// The object's extent in drawing units: 1, or 0 when it gives none.
int16_t ole_object_extent(int32_t handle, int32_t size[2]);
// Places the object: the aux object {7, 0, width, height, handle} and an instance of it at
// the point with the scales, selected and drawn highlighted. The instance's id, or 0 (the
// aux object removed and the entry freed).
int32_t ole_place_object(int32_t handle, const int32_t size[2], const int32_t at[2], double x_scale,
                         double y_scale);
// Waits while a new object is edited in its server: 1 when the server ended the editing,
// 2 when the user cancelled.
int16_t ole_insert_wait_loop();
