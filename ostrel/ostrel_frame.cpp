// The dialog library's module handle, its export table and the shared field reader.
#include "ostrel_frame.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "attribute_dialogs.h"
#include "dim_setup_sheet.h"
#include "kr/modules.h"
#include "kro_constants.h"
#include "paths_sheet.h"
#include "ref_files_dialog.h"

// Lists the library's dialog entry points by ordinal and name, and holds the small helpers its
// dialogs lean on. The readers answer false for text they cannot take, so a dialog can refuse the
// entry. Integers are parsed here, while lengths go through the core library's own conversions in
// both directions.
extern "C" int32_t CDlgEditDbAttributes(int32_t handle, int16_t mode, int16_t fields, int16_t skip,
                                        int16_t key_switch, int32_t id, const char* database,
                                        const char* attribute_database, char* key, HWND parent);
extern "C" int32_t CDlgViewDbAttributes(int32_t handle, const char* database, HWND parent);
extern "C" int32_t CDlgViewLayerSetup(int16_t* header, void* entries, char* names, int16_t flag, HWND parent);

KR_ORDINAL_EXPORTS(ostrel) = {
    {1, "CDlgAssignAttributes", reinterpret_cast<void*>(&CDlgAssignAttributes)},
    {2, "CDlgDimensionSetup", reinterpret_cast<void*>(&CDlgDimensionSetup)},
    {3, "CDlgEditAttributes", reinterpret_cast<void*>(&CDlgEditAttributes)},
    {4, "CDlgEditDbAttributes", reinterpret_cast<void*>(&CDlgEditDbAttributes)},
    {5, "CDlgEditPaths", reinterpret_cast<void*>(&CDlgEditPaths)},
    {6, "CDlgReferenceFiles", reinterpret_cast<void*>(&CDlgReferenceFiles)},
    {7, "CDlgViewDbAttributes", reinterpret_cast<void*>(&CDlgViewDbAttributes)},
    {8, "CDlgViewLayerSetup", reinterpret_cast<void*>(&CDlgViewLayerSetup)},
    {0, nullptr, nullptr},
};

// The module is looked up by name on the first call and the static keeps that answer.
HINSTANCE ostrel_instance() {
    static HINSTANCE instance = HINSTANCE(GetModuleHandle("OSTREL"));
    return instance;
}

bool dlg_read_integer(const char* text, int32_t* value) {
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == 0) return false;
    // strtol tells of an overflow only through errno, so an old value must be cleared first.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno != 0) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Text left after the number refuses the whole entry: "12 " gives 12, "12x" fails. The range
    // test matters where long is wider than 32 bits.
    if (*end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

std::string dlg_length_text(int32_t value) {
    char text[64] = {};
    KroDbutoString(value, text);
    return text;
}

bool dlg_read_length(const std::string& text, int32_t* value) {
    // The converter takes a writable char pointer, so it gets a terminated copy and the caller's
    // string stays as it was.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return KroStringtoDbu(buffer.data(), value) == KRO_OK;
}
