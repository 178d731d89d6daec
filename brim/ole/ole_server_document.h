// The drawing served to a container as a document: the document record and its items,
// the class factory, attaching, notifications, the File menu of server mode, Update and
// the Update question, closing and releasing. The interface objects are in
// ole/ole_server_interfaces.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/ole.h"

struct krd;
struct krv;

struct olesrv_item {
    IDataObject* object;  // the document's data object
    olesrv_item* next;
    krd* drawing;
    char name[130];       // the item (area) a container asked for; empty for the whole drawing
    int16_t kind;         // -1 not set, 2 a 2D area, 3 a 3D area
};

struct olesrv_doc {
    int32_t kind;  // 0 not served yet, 1 a linked drawing file, 2 an embedded drawing
    olesrv_item* items;
    krd* drawing;
    char title[260];
    char container[260];
    int16_t state;         // 0 clean, 1 changed, 2 closing
    int16_t extent_known;
    IStorage* storage;
    IStream* stream;
    int32_t width, height;  // the stored drawing's size in drawing units
    IDataObject* data_object;
    IOleObject* ole_object;
    IPersistStorage* storage_persistence;
    IPersistFile* file_persistence;
    IDropSource* drop_source;
    IRunnableObject* runnable;
    IOleItemContainer* item_container;
    IMoniker* moniker;
    int32_t registration;
    // The document's own container partners: the site of the last SetClientSite and
    // the advise holders made by the first Advise and DAdvise.
    IOleClientSite* site;
    IOleAdviseHolder* ole_advise;
    IDataAdviseHolder* data_advise;
    // A drawing file Load opened itself (no window of it was open), and the view that was
    // current before: closing without a save closes that drawing again and goes back.
    int16_t opened_here;
    krv* opener_view;
};

// The document of a drawing (null when it has none).
olesrv_doc* olesrv_doc_of(krd* drawing);

int16_t olesrv_doc_create();                         // 1, or 0 when memory ran out
HRESULT olesrv_objects_create();                    // the seven objects of the current drawing's document
int16_t olesrv_doc_attach(int16_t mode, HRESULT status);
int16_t olesrv_item_push();                         // 1, or 0 when memory ran out
int16_t olesrv_item_push_for(olesrv_doc* doc);
int16_t olesrv_doc_attach_doc(olesrv_doc* doc, int16_t mode, HRESULT status);
void olesrv_doc_bind(olesrv_doc* doc, krd* drawing);  // the document's drawing from now on
void olesrv_send_update(olesrv_doc* doc);            // data changed, the site saves, saved
// A drawing saved to its file: a document that serves that file (linked, or the source
// of a link) tells its containers the data changed and was saved, and is clean again. An
// embedded drawing's save is a copy; its container still waits for the update.
void olesrv_drawing_saved(krd* drawing);
int16_t olesrv_is_main_item(olesrv_doc* doc, IUnknown* object);
void olesrv_notify(olesrv_doc* doc, int16_t notification);
void olesrv_update_file_menu();
int32_t olesrv_update_container();                  // the Update command (1802)
int32_t olesrv_ask_update();                        // 1 nothing to ask, 6 updated, 7 not, 2 cancelled
int16_t olesrv_ask_update_doc(olesrv_doc* doc);
int32_t olesrv_close_doc_and_drawing(int16_t id);  // 1 closed, 2 cancelled, -98 when closing fails
int32_t olesrv_close_doc(int16_t id);              // 1 or 2
void olesrv_doc_close_interfaces(olesrv_doc* doc);
void olesrv_release_document(void* document);
void olesrv_item_view(olesrv_doc* doc, int16_t mode);  // 0 set up, 1 restore
void olesrv_class_id(CLSID* out);
void olesrv_mark_dirty(void* document);
IClassFactory* olesrv_class_factory_get();         // the process's factory (count 0 until asked)
int16_t olesrv_embedded_count();                   // embedded documents made in this run

// The area an item name describes ("%c %d %d %ld %ld  %ld %ld"): kind 2 or 3, the view's
// pixel size (clamped to the screen), the world rectangle. False for a name that is not one.
bool ole_link_view_info(const char* name, int16_t* kind, int16_t* width, int16_t* height, int32_t rect[4]);

void ole_drop_target_register(HWND window);
void ole_drop_target_revoke(HWND window);

// The drawing's renderings that the clipboard commands own: the document's native block
// of the whole drawing (objects, layers and settings), its paste into the current
// drawing, and its pictures. The commands fill the table when the library loads.
struct olesrv_render_table {
    // The whole current drawing as a native block; false when it cannot be written.
    bool (*native_all)(std::vector<uint8_t>* out, int32_t extents[6]);
    // Pastes a native block into the current drawing at its own place with its layers
    // and settings; non-zero when every object was pasted. Its size in drawing units.
    int32_t (*paste_native)(const uint8_t* block, size_t length);
    int32_t (*native_size)(const uint8_t* block, size_t length, double size[3]);
    // Pictures of the current drawing's objects inside a world rectangle (null: its
    // extents): a metafile picture block (METAFILEPICT), a bitmap.
    HGLOBAL (*picture)(const int32_t* rect);
    HBITMAP (*bitmap)(const int32_t* rect);
    // Opens a drawing file in a new window (it becomes current): 1, or 0.
    int32_t (*open_file)(const char* path);
    // A line in the error log.
    void (*log_error)(const char* text);
};
void olesrv_render_set(const olesrv_render_table& table);
const olesrv_render_table& olesrv_render();
