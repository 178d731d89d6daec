// The bar of interface names: what add-ons and the dialog library look up by name is
// there under that name, and does what the name promises.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "dim_setup_layout.h"
#include "dim_setup_sheet.h"
#include "win32.h"

namespace {

TEST(InterfaceNames, AssociativeLibraryExportsAreFoundByName) {
    HMODULE kra = LoadLibrary("kr_assoc");
    ASSERT_NE(kra, nullptr);
    // Expectations and not assertions, so one run lists all the names that cannot be found.
    for (const char* name : {"KraInitOpenSegment", "KraFinishOpenSegment", "KraCreateSetup", "KraGetSetupPtr",
                             "KraGetSetupInfo", "KraModifyRadiDiamMeasure"})
        EXPECT_NE(GetProcAddress(kra, name), nullptr) << name;
}

TEST(InterfaceNames, SetupBlocksThroughTheNamedExports) {
    HMODULE kra = LoadLibrary("kr_assoc");
    ASSERT_NE(kra, nullptr);
    using create_fn = void* (*)(int16_t, const void*);
    using pointer_fn = void* (*)(void*);
    // GetProcAddress hands back an untyped address, so the compiler cannot check these two casts;
    // a change to an export's parameters has to be made in create_fn or pointer_fn too.
    auto create = reinterpret_cast<create_fn>(GetProcAddress(kra, "KraCreateSetup"));
    auto pointer = reinterpret_cast<pointer_fn>(GetProcAddress(kra, "KraGetSetupPtr"));
    ASSERT_TRUE(create && pointer);
    // A chain block without a TrueType face is 248 bytes; with "Arial" 253.
    dim_setup_record setup{};
    std::strcpy(setup.marker_symbol, "ARROW.SYM");
    int32_t size = 0;
    auto* block = static_cast<uint8_t*>(create(2, &setup));
    ASSERT_NE(block, nullptr);
    // A block opens with its own length in 4 bytes, and the marker name follows at byte 4. The
    // length is copied out because a byte pointer promises no alignment for an int32_t.
    std::memcpy(&size, block, 4);
    EXPECT_EQ(size, 248);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 4), "ARROW.SYM");
    std::strcpy(setup.truetype_name, "Arial");
    block = static_cast<uint8_t*>(create(5, &setup));
    std::memcpy(&size, block, 4);
    // The face name adds its letters without a closing zero: 248 + 5 = 253.
    EXPECT_EQ(size, 253);
    // Where each type's record keeps its block.
    const struct {
        int16_t type;
        int at;
    } records[] = {{2, 72}, {5, 72}, {9, 72}, {3, 48}, {4, 40}, {8, 40}, {10, 75}};
    for (const auto& r : records) {
        // The lookup goes by the 16-bit type at byte 4 alone; the rest of the record is zero. Type
        // 3, for one, gives record + 48.
        uint8_t record[128] = {};
        std::memcpy(record + 4, &r.type, 2);
        EXPECT_EQ(pointer(record), record + r.at) << r.type;
    }
}

TEST(InterfaceNames, SetupSheetPagesAreMadeByTheirClassNames) {
    const struct {
        const char* name;
        int dialog;
        const char* caption;
    } pages[] = {
        {"CDimSetupGeneral", 112, "General"},
        {"CDimSetupText", 118, "Text"},
        {"CDimSetupLinear", 113, "Linear"},
        {"CDimSetupContBase", 114, "Continuous\\Baseline"},
        {"CDimSetupOrdinate", 115, "Ordinate"},
        {"CDimSetupAngular", 116, "Angular"},
        {"CDimSetupOther", 117, "Leader,Mark,Radial,Diametric"},
    };
    for (const auto& p : pages) {
        const CRuntimeClass* c = dlg_runtime_class(p.name);
        ASSERT_NE(c, nullptr) << p.name;
        // CreateObject returns a page the caller has to delete, which the unique_ptr does.
        std::unique_ptr<CPropertyPage> page(c->CreateObject());
        ASSERT_NE(page, nullptr) << p.name;
        EXPECT_EQ(page->m_template, p.dialog) << p.name;
        EXPECT_STREQ(page->m_caption, p.caption) << p.name;
    }
    // An unknown name gives null and not some default page.
    EXPECT_EQ(dlg_runtime_class("CDimSetupNothing"), nullptr);
}

}  // namespace
