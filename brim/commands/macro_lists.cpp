// Selection lists in macros: the handle table of the lists macros hold and the routines
// that a macro's call of a list function runs.
#include "commands/macro_lists.h"

#include <strings.h>

#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "api/api_attr_edit.h"
#include "api/api_list_edits.h"
#include "commands/edit_interface.h"
#include "api/api_list_ops.h"
#include "api/api_select.h"
#include "symbols/symbol_interface.h"
#include "query/find.h"
#include "commands/clip_api.h"
#include "dimension/dim_assoc.h"
#include "display/draw_interface.h"
#include "macro/macro_host.h"
#include "store/osl_interface.h"
#include "core/drawing_records.h"
#include "input/select3d.h"
#include "kr/handles.h"
#include "kro_constants.h"

namespace {

// Lets macros hold selection lists as numeric handles and turns each handle back into a list
// pointer when a macro calls a list function. macro_list_function finds the called name in a fixed
// table and returns a wrapper that takes a handle where the real function takes a list. The
// wrappers pass their handles through macro_list_of, which checks that an open drawing still has
// the list registered. macro_list_new_handle and forget keep the handle table and the map from
// list to handle in step, so a change to one needs the same change to the other.
constexpr auto kListHandle = static_cast<HandleKind>(static_cast<uint16_t>(HandleKind::FirstUser) + 28);

// The handle of each list a macro was given: a list made where a freed one lay gets a
// handle of its own, and the freed one's handle dies.
std::unordered_map<osl*, uint32_t>& handles() {
    // Built on the first call, so it is ready even when another file's static initialisation gets
    // here first.
    static std::unordered_map<osl*, uint32_t> h;
    return h;
}

// A list is alive while an open drawing has it registered; a drawing that closes frees
// the lists registered with it.
bool registered(const osl* list) {
    // Compares addresses without reading through the list pointer, because the list may already be
    // freed when this is asked.
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next) {
        if (e->drawing == nullptr) continue;
        for (const osl_reg_node* n = e->drawing->registered; n != nullptr; n = n->next)
            if (n->list == list) return true;
    }
    return false;
}

void forget(osl* list) {
    auto it = handles().find(list);
    if (it == handles().end()) return;
    // The handle goes first because erasing the map entry invalidates the iterator that holds it.
    kr::handle_free(it->second, kListHandle);
    handles().erase(it);
}

template <typename R>
R refused() {
    // A wrapper of a void function has nothing to report, so the macro gets no sign of the
    // refusal; other return types carry KRO_ERROR.
    if constexpr (!std::is_void_v<R>) return static_cast<R>(KRO_ERROR);
}

// The routine for a function whose first argument is a list.
template <auto Fn>
struct first_list;
// Takes the return type and the remaining arguments from the function's own signature, so the
// macro's call differs from it in the first argument alone. A function that does not start with a
// list pointer does not match, and its table entry fails to compile.
template <typename R, typename... A, R (*Fn)(osl*, A...)>
struct first_list<Fn> {
    static R call(int32_t handle, A... args) {
        osl* list = nullptr;
        // Handle 0 passes this test and hands the function a null list; a dead handle or one of
        // another kind is refused.
        if (!macro_list_of(static_cast<uint32_t>(handle), &list)) return refused<R>();
        return Fn(list, args...);
    }
};

int32_t create_local_osl(int16_t colour, int32_t callback_word, int16_t flags) {
    return static_cast<int32_t>(macro_list_new_handle(macro_create_local_osl(colour, callback_word, flags)));
}

int16_t free_local_osl(int32_t handle) {
    osl* list = nullptr;
    // Handle 0 is refused here although macro_list_of accepts it, since it stands for no list that
    // a macro created.
    if (handle == 0 || !macro_list_of(static_cast<uint32_t>(handle), &list)) return static_cast<int16_t>(KRO_ERROR);
    const int32_t r = KroFreeLocalOsl(list);
    // The handle dies only after the list was freed; after a failed call the macro can still use
    // it. forget needs the old pointer just as a map key.
    if (r == KRO_OK) forget(list);
    return static_cast<int16_t>(r);
}

// Written by hand because two arguments are lists, and first_list translates one. Both handles are
// resolved before the drawing is touched.
int16_t obj_dimension(int32_t handle, int16_t type, void* record, int32_t created_handle) {
    osl *list = nullptr, *created = nullptr;
    if (!macro_list_of(static_cast<uint32_t>(handle), &list) ||
        !macro_list_of(static_cast<uint32_t>(created_handle), &created))
        return static_cast<int16_t>(KRO_ERROR);
    return KroObjDimension(list, type, record, created);
}

struct routine {
    const char* name;
    void* code;
};

template <auto Fn>
void* on_list() {
    return reinterpret_cast<void*>(&first_list<Fn>::call);
}

const routine* routines() {
    // Names map to code by exact spelling, and the null entry at the end stops the search, so it
    // must stay last. The first three have wrappers of their own: one returns a list, one must
    // also drop the handle, and one takes two lists.
    static const routine table[] = {
        {"KroCreateLocalOsl", reinterpret_cast<void*>(&create_local_osl)},
        {"KroFreeLocalOsl", reinterpret_cast<void*>(&free_local_osl)},
        {"KroObjDimension", reinterpret_cast<void*>(&obj_dimension)},
        {"KroOslScanInit", on_list<&KroOslScanInit>()},
        {"KroOslScan", on_list<&KroOslScan>()},
        {"KroVslScanInit", on_list<&KroVslScanInit>()},
        {"KroVslScan", on_list<&KroVslScan>()},
        {"KroOslItem", on_list<&KroOslItem>()},
        {"KroOslExists", on_list<&KroOslExists>()},
        {"KroOslAdd", on_list<&KroOslAdd>()},
        {"KroOslRm", on_list<&KroOslRm>()},
        {"KroFindSymbol", on_list<&KroFindSymbol>()},
        {"KroFindText", on_list<&KroFindText>()},
        {"KroOslClear", on_list<&KroOslClear>()},
        {"KroOslCount", on_list<&KroOslCount>()},
        {"KroOslRedraw", on_list<&KroOslRedraw>()},
        {"KroMakeSym", on_list<&KroMakeSym>()},
        {"KroMakeGroup", on_list<&KroMakeGroup>()},
        {"KroSelectbyPoint", on_list<&KroSelectbyPoint>()},
        {"KroSelectbyWindow", on_list<&KroSelectbyWindow>()},
        {"KroSelectbyPolygon", on_list<&KroSelectbyPolygon>()},
        {"KroSelect3DbyPoint", on_list<&KroSelect3DbyPoint>()},
        {"KroSelect3DbyWindow", on_list<&KroSelect3DbyWindow>()},
        {"KroSelect3DbyVolume", on_list<&KroSelect3DbyVolume>()},
        {"KroObjLayer", on_list<&KroObjLayer>()},
        {"KroObjWeight", on_list<&KroObjWeight>()},
        {"KroObjStyle", on_list<&KroObjStyle>()},
        {"KroObjColor", on_list<&KroObjColor>()},
        {"KroObjKind", on_list<&KroObjKind>()},
        {"KroObjAreaFill", on_list<&KroObjAreaFill>()},
        {"KroObjFacetype", on_list<&KroObjFacetype>()},
        {"KroObjText", on_list<&KroObjText>()},
        {"KroObjDraw", on_list<&KroObjDraw>()},
        {"KroObjDelete", on_list<&KroObjDelete>()},
        {"KroObjDeleteUndo", on_list<&KroObjDeleteUndo>()},
        {"KroEditCopy", on_list<&KroEditCopy>()},
        {"KroEditCut", on_list<&KroEditCut>()},
        {"KroObjMove", on_list<&KroObjMove>()},
        {"KroObj3DMove", on_list<&KroObj3DMove>()},
        {"KroObjRotate", on_list<&KroObjRotate>()},
        {"KroObj3DRotate", on_list<&KroObj3DRotate>()},
        {"KroObjScale", on_list<&KroObjScale>()},
        {"KroObjDup", on_list<&KroObjDup>()},
        {"KroObjExpand", on_list<&KroObjExpand>()},
        {"KroObj3DDup", on_list<&KroObj3DDup>()},
        {"KroObjOffset", on_list<&KroObjOffset>()},
        {"KroObjTrim", on_list<&KroObjTrim>()},
        {"KroObjFixParLines", on_list<&KroObjFixParLines>()},
        {"KroObjCloseSegment", on_list<&KroObjCloseSegment>()},
        {"KroObjOpenSegment", on_list<&KroObjOpenSegment>()},
        {"KroObjSymReplace", on_list<&KroObjSymReplace>()},
        {nullptr, nullptr},
    };
    return table;
}

}  // namespace

uint32_t macro_list_new_handle(osl* list) {
    if (list == nullptr) return 0;
    // The map keeps one handle for an address. If a closed drawing freed a list and a new one lies
    // at the same address, the old handle would otherwise lead to the new list.
    forget(list);
    const uint32_t h = kr::handle_new(kListHandle, list);
    handles()[list] = h;
    return h;
}

bool macro_list_of(uint32_t handle, osl** list) {
    *list = nullptr;
    // 0 counts as a valid answer with a null list, so callers that need a real list must test for
    // it themselves.
    if (handle == 0) return true;
    auto* l = static_cast<osl*>(kr::handle_get(handle, kListHandle));
    if (l == nullptr) return false;
    // The handle table still knows the pointer after a drawing closes, so a successful lookup
    // alone does not prove that the list exists.
    if (!registered(l)) {
        // Its drawing closed and freed it: the handle goes with it.
        forget(l);
        return false;
    }
    *list = l;
    return true;
}

void* macro_list_function(const char* library, const char* name, int32_t) {
    // The library name matches in either case, the function name just as spelled. Null means that
    // the function is not one of these.
    if (library == nullptr || name == nullptr || strcasecmp(library, "brim.dll") != 0) return nullptr;
    for (const routine* r = routines(); r->name != nullptr; ++r)
        if (std::strcmp(r->name, name) == 0) return r->code;
    return nullptr;
}

namespace {
const question_fill<void*, const char*, const char*, int32_t> resolver_fill{macro_function_resolver, macro_list_function};
}  // namespace
