// The clipboard as embedding data: the selection offered with its embedding formats, the
// descriptors other programs read, and the item name of a link to an area of a drawing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void clip_ole_shutdown();

// The area of the last selection copied, in drawing units (heights 0).
struct ole_link_area {
    int32_t x1, y1, x2, y2;
};
extern ole_link_area olesrv_link_area;
// Keeps min x, min y and max x, max y of extents (min x, y, z, max x, y, z).
void olesrv_set_link_extents(const int32_t extents[6]);

// The object descriptor block ("Object Descriptor", "Link Source Descriptor"): 52 bytes of
// head, then the type name and the source name, each UTF-16 with its zero. The class is
// the drawing document's, 16 bytes as stored.
std::vector<uint8_t> ole_object_descriptor(const uint8_t clsid[16], const std::string& type_name,
                                           const std::string& source_name);
// The item name of a link to an area: "%c %d %d %ld %ld  %ld %ld" of the area kind ('2'
// or '3'), its size on the screen in pixels and its two corners.
std::string ole_link_item_name(char kind, int32_t width, int32_t height, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2);
