// Brim's exports by ordinal, in one table for the whole library (the shell stands above
// every area whose functions it names). The developer interface's functions are found by
// name; their ordinals live in the strings library's prototype table.
#include "attributes/attr_view_delete.h"
#include "attributes/dbe_extract.h"
#include "attributes/key_dialog.h"
#include "kr/modules.h"
#include "ole/ole_api.h"
#include "store/object_queries.h"

KR_ORDINAL_EXPORTS(brim) = {
    // The dialog and hook procedures that callers bind by number.
    {19, "AttrSetupDlg", reinterpret_cast<void*>(&AttrSetupDlg)},
    {21, "AttrTextDlg", reinterpret_cast<void*>(&AttrTextDlg)},
    {74, "GetKeyDlg", reinterpret_cast<void*>(&GetKeyDlg)},
    {119, "DbeHook", reinterpret_cast<void*>(&DbeHook)},
    {120, "DbeMessageDlg", reinterpret_cast<void*>(&DbeMessageDlg)},
    // Macros reach the interface by ordinal (then by name): the object query answers them
    // in its macro form, whose long text block the host releases when the run ends.
    {281, "KroObjInfo", reinterpret_cast<void*>(&macro_obj_info)},
    // Add-ons make scanned and linked images with it; macros do not bind it.
    {703, "KroScanImageCreate", reinterpret_cast<void*>(&KroScanImageCreate)},
    {0, nullptr, nullptr},
};
