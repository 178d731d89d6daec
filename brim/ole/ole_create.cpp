// Making embedded and linked objects and placing them.
#include "ole/ole_create.h"

#include <cstdlib>
#include <string>

#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "display/draw_interface.h"
#include "geometry/data_records.h"
#include "kro_constants.h"
#include "kro_records.h"
#include "lumerk.h"
#include "ole/ole_client_site.h"
#include "ole/ole_container.h"
#include "ole/ole_object_io.h"
#include "ole/raster_image.h"
#include "store/aux_records.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "symbols/symbol_interface.h"
#include "win32.h"

namespace {

// With kind left at -1 the format takes only the status (%lX); with a kind of 0 or more it must
// take the kind first (%d) and then the status. The cast through uint32_t keeps a negative HRESULT
// to eight digits where unsigned long has 64 bits: E_FAIL shows as 80004005.
void failure_box(const char* format, HRESULT status, int kind = -1) {
    char text[200];
    if (kind >= 0)
        std::snprintf(text, sizeof text, format, kind, static_cast<unsigned long>(static_cast<uint32_t>(status)));
    else
        std::snprintf(text, sizeof text, format, static_cast<unsigned long>(static_cast<uint32_t>(status)));
    MessageBox(HWND(), text, "O Object Create", MB_ICONSTOP | MB_OK);
}

// The object readied for the container: a link bound when its source runs, the misc
// status followed, the site and sink set, marked contained. False when it has no
// IOleObject.
bool object_init(IUnknown* object) {
    void* out = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IOleLink, &out))) {
        kr_com_ptr<IOleLink> link(static_cast<IOleLink*>(out));
        kr_com_ptr<IMoniker> source;
        // BindIfRunning connects only to a source that is already running; it starts no server, so
        // making a link stays cheap.
        if (SUCCEEDED(link->GetSourceMoniker(source.out())) && source) link->BindIfRunning();
    }
    out = nullptr;
    const HRESULT hr = object->QueryInterface(IID_IOleObject, &out);
    if (FAILED(hr)) {
        char text[120];
        std::snprintf(text, sizeof text, "QueryInterface(IID_IOleObject)\n Error = %lX",
                      static_cast<unsigned long>(static_cast<uint32_t>(hr)));
        MessageBox(HWND(), text, "Object Initialize", MB_ICONSTOP | MB_OK);
        return false;
    }
    kr_com_ptr<IOleObject> ole(static_cast<IOleObject*>(out));
    DWORD misc = 0;
    // A class with this flag must be running whenever it is loaded. The others stay merely loaded
    // until something runs them.
    if (SUCCEEDED(ole->GetMiscStatus(DVASPECT_CONTENT, &misc)) && (misc & OLEMISC_ALWAYSRUN)) OleRun(object);
    ole->SetClientSite(ole_client_site());
    DWORD connection = 0;
    ole->Advise(ole_advise_sink(), &connection);
    // Marks the container's references as those of an embedding, so that they alone do not keep
    // the server running.
    OleSetContainedObject(object, TRUE);
    return true;
}

}  // namespace

int16_t ole_create_object(int16_t kind, const ole_source& source, int32_t* handle) {
    *handle = 0;
    kr_com_ptr<IStorage> storage;
    // With a null name the storage is a temporary file under a unique name, and
    // STGM_DELETEONRELEASE removes it when the last reference goes.
    HRESULT hr = StgCreateDocfile(
        nullptr, STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
        storage.out());
    if (FAILED(hr)) {
        failure_box("StgCreateDocfile\n Error = %lX", hr);
        return -99;
    }
    FORMATETC format{0, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL};
    IUnknown* object = nullptr;
    void** out = reinterpret_cast<void**>(&object);
    const std::u16string file = kr_wide(source.file != nullptr ? source.file : "");
    switch (kind) {
        case kOleFromClass:
            hr = OleCreate(source.clsid, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage.get(), out);
            break;
        case kOleFromFile:
            hr = OleCreateFromFile(CLSID_NULL, file.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                   storage.get(), out);
            break;
        case kOleFromData:
            hr = OleCreateFromData(source.data, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage.get(), out);
            break;
        case kOleLinkToFile:
            // Asks for IOleObject where the others ask for IUnknown. The pointer can still be held
            // as IUnknown*, since IOleObject derives from it.
            hr = OleCreateLinkToFile(file.c_str(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, storage.get(), out);
            break;
        case kOleLinkFromData:
            hr = OleCreateLinkFromData(source.data, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage.get(), out);
            break;
        default: hr = E_FAIL; break;
    }
    (void)format;
    // A call that reports success but gives no object is treated as a failure too, and shown as
    // E_FAIL.
    if (FAILED(hr) || object == nullptr) {
        failure_box("OleCreate..%d\n Error = %lX", FAILED(hr) ? hr : E_FAIL, kind);
        return -99;
    }
    if (!object_init(object)) {
        // No entry owns the object yet, so the reference from its creation is given back here.
        // Once an entry holds it, ole_entry_free does that instead.
        object->Release();
        return -99;
    }
    *handle = ole_entry_new(cur_krd);
    ole_entry* entry = ole_entry_of(*handle);
    // The entry takes over the creation reference without a further AddRef, so the object must not
    // be released here from now on.
    entry->object = object;
    entry->state = kOleLive;
    ole_entry_keep_storage(entry, storage.get());
    ole_client_site_set_current(object);
    // Only an object made from a class starts without content, so only this kind is run and shown
    // in its server for editing. The file, data and link kinds already have theirs.
    if (kind == kOleFromClass) {
        // Named before the server runs: its window becomes the current drawing.
        const std::u16string drawing = kr_wide(ole_container_object_name().c_str());
        OleRun(object);
        void* got = nullptr;
        object->QueryInterface(IID_IOleObject, &got);
        kr_com_ptr<IOleObject> ole(static_cast<IOleObject*>(got));
        if (ole) {
            const std::u16string app_name = kr_wide(get_string(1149));
            // A failure to set the names is only reported and the object is still shown, whereas a
            // failed DoVerb below ends the creation.
            if (FAILED(hr = ole->SetHostNames(app_name.c_str(), drawing.c_str())))
                failure_box("SetHostNames\n Error = %lX", hr);
            if (FAILED(hr = ole->DoVerb(OLEIVERB_SHOW, nullptr, ole_client_site(), -1, app->frame_window, nullptr))) {
                failure_box("DoVerb(OLEIVERB_SHOW)\n Error = %lX", hr);
                // Freeing the entry releases the object as well, and the handle goes back to 0 so
                // that the caller has nothing left to free.
                ole_entry_free(*handle);
                *handle = 0;
                return -99;
            }
        }
    }
    // The bytes are there from the start, so a later failing save still writes the object.
    ole_entry_save(entry);
    ole_entry_refresh_picture(entry);
    return 0;
}

int16_t ole_object_extent(int32_t handle, int32_t size[2]) {
    int32_t w = 0, h = 0;
    if (!ole_entry_extent(ole_entry_of(handle), &w, &h)) return 0;
    // Hundredths of a millimetre to drawing units: drawing units per inch over 2540.
    const double per_inch = cur_settings != nullptr ? cur_settings->points_per_unit / unit_inch_factor() : 1.0;
    // An extent of 5080 (two inches) at 72 drawing units per inch gives 5080 * 72 / 2540 = 144.
    // The cast drops any fraction, and without current settings the factor is 1.0, giving 2.
    size[0] = static_cast<int32_t>(w * per_inch / 2540.0);
    size[1] = static_cast<int32_t>(h * per_inch / 2540.0);
    return 1;
}

int32_t ole_place_object(int32_t handle, const int32_t size[2], const int32_t at[2], double x_scale,
                         double y_scale) {
    uint8_t record[kOleRecordBytes];
    // The handle in the record is the only tie between the aux object and its table entry, so the
    // entry has to exist before this point and stay as long as the aux object does.
    ole_record_write(ole_aux_record{7, 0, size[0], size[1], handle}, record);
    const object_id aux = aux_create_object("CADAUX", record, kOleRecordBytes, 38, 10);
    if (aux == KRO_ERROR || aux <= 0) {
        // From the call on, this function owns the handle: both failure paths free it, so a caller
        // that gets 0 must neither free nor use it again.
        ole_entry_free(handle);
        return 0;
    }
    const KRO_DDD_POINT point{at[0], at[1], 0};
    const int32_t instance = KroPutInstance(aux, &point, x_scale, y_scale, 1.0, 0.0, 0.0, 0.0, KRO_FALSE);
    if (instance == KRO_ERROR || instance <= 0) {
        // The aux object goes before the entry, so that no record is left holding a freed handle.
        obj_remove(aux);
        ole_entry_free(handle);
        return 0;
    }
    const KRO_OSL_OBJECT item{instance, 0, 0};
    KroOslAdd(nullptr, &item, KRO_FALSE);
    KroEditDraw(instance, KRO_HIGHLIGHT);
    return instance;
}
