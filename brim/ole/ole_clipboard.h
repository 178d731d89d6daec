// The clipboard as embedding data: the selection offered with its embedding formats, the
// descriptors other programs read, and the item name of a link to an area of a drawing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win/ole.h"
#include "win32.h"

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

// The class of the drawing document, as stored in the storages of embedded drawings.
CLSID ole_drawing_class();
// The compound-file bytes of an "Embed Source" storage: "CONTENTS" holding the native
// block, the drawing document's class, the format "Embed Source" with the user type
// "Korvelin Objects", and the picture (a METAFILEPICT block, may be null) as the object's
// presentation. False when it cannot be made.
bool ole_embed_source_bytes(const void* native, size_t count, HGLOBAL picture, std::string* bytes);
// The "CONTENTS" stream of an embedded drawing's bytes: false when there is none.
bool ole_embedded_contents(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* native);
// Puts the embedding formats of a copy on the open clipboard beside the native block:
// "Embed Source" (showing the picture, when there is one) and "Object Descriptor". The
// number of formats put.
int clip_put_embedding(HGLOBAL native, HGLOBAL picture);
// Pastes an embedded object from the bytes of an "Embed Source": placed at c1 and scaled
// to the box c1 - c2 when given, else placed by the user; it takes the fallback size (the
// drawing part it holds) when there is one, else its own extent. KRO_OK, KRO_ABORT, KRO_ERROR.
int32_t ole_paste_embedded(const std::vector<uint8_t>& bytes, const double fallback_size[2], bool given,
                           const int32_t c1[2], const int32_t c2[2]);
// Places a new object of the given size: at c1, scaled to the box c1 - c2, when given,
// else where the user puts it. KRO_OK, KRO_ABORT (the object is let go), KRO_ERROR.
int32_t ole_place_new_object(int32_t handle, const int32_t size[2], bool given, const int32_t c1[2],
                             const int32_t c2[2]);

// Links to an area of a drawing ("Link Source"). The path of the current drawing's file,
// absolute: false when it has none (never saved), or is a container's embedded drawing.
bool ole_link_source_path(std::string* path);
// The source name of a link to the area of a drawing file: the path alone when the area
// has no width, else the path, "!" and the area's item name.
std::string ole_link_source_name(const std::string& path, const ole_link_area& area);
// The "Link Source" stream of a source name: the moniker saved with its class, then the
// class of the drawing document. Empty when it cannot be made.
std::vector<uint8_t> ole_link_source_bytes(const std::string& name);
// The source name a "Link Source" stream holds: false when it is no link to a drawing of
// ours or does not add up.
bool ole_link_source_read(const std::vector<uint8_t>& bytes, std::string* name);
// Puts "Link Source" and "Link Source Descriptor" for the area last copied from the
// current drawing on the open clipboard: the number of formats put (0 for a drawing
// that is not a file).
int clip_put_link_source();
// Pastes a link to the source name (made from the clipboard's "Link Source"), placed as
// ole_place_new_object does. KRO_OK, KRO_ABORT, KRO_ERROR.
int32_t ole_paste_link(const std::string& name, bool given, const int32_t c1[2], const int32_t c2[2]);
