// Resource lookup: registration by module name, names and types in every Win32 form,
// LoadString's copying, and the bytes of data resources through LoadResource.
#include <gtest/gtest.h>

#include <cstring>

#include "kr/resources.h"
#include "rc_helpers.h"
#include "win32.h"

namespace {

const char* kScript = R"(
STRINGTABLE
BEGIN
    7, "Hello"
    8, ""
END
Data RCDATA BEGIN 0x0201, "xy" END
300 RCDATA BEGIN 5 END
"300" RCDATA BEGIN 6 END
Layout GXLAYOUT BEGIN 1L END
Thing 4000 BEGIN 2 END
Box DIALOG 0, 0, 10, 10 BEGIN END
Bar MENU BEGIN MENUITEM "x", 1 END
Keys ACCELERATORS BEGIN "^A", 1 END
)";

// A compiled table registered under a module name for the life of the test.
class Registered {
public:
    Registered(const std::string& text, const char* module) : built_(krrc::build_table(rc_test::compile(text))) {
        kr::resources_register(module, built_->table());
    }
    ~Registered() { kr::resources_unregister(built_->table()); }
    const kr::ResourceTable* table() const { return built_->table(); }

private:
    std::unique_ptr<krrc::BuiltTable> built_;
};

}  // namespace

TEST(ResourceLookup, ModulesByName) {
    EXPECT_EQ(kr::module_resources_by_name("LOOKUP_A"), nullptr);
    {
        Registered a(kScript, "LOOKUP_A");
        EXPECT_EQ(kr::module_resources_by_name("lookup_a"), a.table());
        {
            // A module loaded again registers its new copy before the old one goes.
            Registered b(kScript, "Lookup_A");
            EXPECT_EQ(kr::module_resources_by_name("LOOKUP_A"), b.table());
        }
        EXPECT_EQ(kr::module_resources_by_name("LOOKUP_A"), a.table());
    }
    EXPECT_EQ(kr::module_resources_by_name("LOOKUP_A"), nullptr);
    EXPECT_EQ(kr::module_resources_by_name(nullptr), nullptr);
    // A handle that names no module finds nothing, and nothing is read through it.
    EXPECT_EQ(kr::module_resources(HMODULE()), nullptr);
    EXPECT_FALSE(FindResource(HMODULE(), "Data", RT_RCDATA));
    char buf[8] = "x";
    EXPECT_EQ(LoadString(HINSTANCE(), 7, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST(ResourceLookup, NamesAndTypesInEveryForm) {
    Registered r(kScript, "LOOKUP_B");
    const kr::ResourceTable* t = r.table();
    auto data_of = [&](LPCSTR name, LPCSTR type) -> int {
        const kr::ResourceEntry* e = kr::find_resource(t, name, type);
        return e ? e->data[0] : -1;
    };
    EXPECT_EQ(data_of("Data", RT_RCDATA), 1);
    EXPECT_EQ(data_of("DATA", RT_RCDATA), 1);      // names are matched without regard to case
    EXPECT_EQ(data_of("#10", RT_RCDATA), -1);      // ...and "#n" is a number, not a name
    EXPECT_EQ(data_of(MAKEINTRESOURCE(300), RT_RCDATA), 5);
    EXPECT_EQ(data_of("#300", RT_RCDATA), 5);
    EXPECT_EQ(data_of("#300", "#10"), 5);
    EXPECT_EQ(data_of("300", RT_RCDATA), 6);       // the name "300" is a string
    EXPECT_EQ(data_of("Layout", "gxlayout"), 1);
    EXPECT_EQ(data_of("Thing", MAKEINTRESOURCE(4000)), 2);
    EXPECT_EQ(data_of("Data", RT_BITMAP), -1);
    EXPECT_EQ(data_of("", RT_RCDATA), -1);
    EXPECT_EQ(data_of("#0", RT_RCDATA), -1);
    EXPECT_EQ(data_of("#x", RT_RCDATA), -1);

    ASSERT_NE(kr::find_dialog(t, "box"), nullptr);
    EXPECT_EQ(kr::find_dialog(t, "Bar"), nullptr);
    ASSERT_NE(kr::find_menu(t, "Bar"), nullptr);
    EXPECT_EQ(kr::find_menu(t, "Bar")->items[0].id, 1);
    ASSERT_NE(kr::find_accelerators(t, "Keys"), nullptr);
    EXPECT_EQ(kr::find_accelerators(t, "Keys")->entries[0].key, 1);
    EXPECT_EQ(kr::find_dialog(nullptr, "Box"), nullptr);
}

TEST(ResourceLookup, LoadStringCopiesAsWin32Does) {
    Registered r(kScript, "LOOKUP_C");
    struct Case {
        UINT id;
        int buffer_max;
        int result;
        const char* text;
    } cases[] = {
        {7, 16, 5, "Hello"},
        {7, 6, 5, "Hello"},
        {7, 5, 4, "Hell"},  // cut to fit its NUL
        {7, 1, 0, ""},
        {8, 16, 0, ""},     // an empty string
        {9, 16, 0, ""},     // no such string: the buffer is emptied
        {70000, 16, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(kr::load_string(r.table(), c.id, buf, c.buffer_max), c.result) << c.id << " " << c.buffer_max;
        EXPECT_STREQ(buf, c.text);
    }
    char untouched[4] = "abc";
    EXPECT_EQ(kr::load_string(r.table(), 7, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(kr::load_string(r.table(), 7, nullptr, 8), 0);
    EXPECT_STREQ(kr::find_string(r.table(), 7), "Hello");
    EXPECT_EQ(kr::find_string(r.table(), 6), nullptr);
}

TEST(ResourceLookup, DataResourcesHaveTheirBytes) {
    Registered r(kScript, "LOOKUP_D");
    HRSRC h = kr::resource_handle(kr::find_resource(r.table(), "Data", RT_RCDATA));
    ASSERT_TRUE(h);
    EXPECT_EQ(kr::resource_handle(kr::find_resource(r.table(), "data", RT_RCDATA)), h);
    EXPECT_EQ(SizeofResource(HMODULE(), h), 4u);
    HGLOBAL g = LoadResource(HMODULE(), h);
    ASSERT_TRUE(g);
    EXPECT_EQ(LoadResource(HMODULE(), h), g);  // the same block every time
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(g));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0x01, 0x02, 'x', 'y'}));
    EXPECT_FALSE(FreeResource(g));
    EXPECT_EQ(LockResource(g), p);

    // A block the caller freed is made again, not handed out dead.
    GlobalFree(g);
    HGLOBAL again = LoadResource(HMODULE(), h);
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<const uint8_t*>(LockResource(again))[2], 'x');

    // Templates have no bytes to hand out.
    HRSRC box = kr::resource_handle(kr::find_resource(r.table(), "Box", RT_DIALOG));
    ASSERT_TRUE(box);
    EXPECT_FALSE(LoadResource(HMODULE(), box));
    EXPECT_EQ(SizeofResource(HMODULE(), box), 0u);
    EXPECT_FALSE(LoadResource(HMODULE(), HRSRC()));
    EXPECT_FALSE(kr::resource_handle(nullptr));
}

TEST(ResourceLookup, HandlesOfAnUnloadedModuleAreRefused) {
    HRSRC h;
    {
        Registered r(kScript, "LOOKUP_F");
        h = kr::resource_handle(kr::find_resource(r.table(), "Data", RT_RCDATA));
        ASSERT_EQ(SizeofResource(HMODULE(), h), 4u);
    }
    EXPECT_EQ(SizeofResource(HMODULE(), h), 0u);
    EXPECT_FALSE(LoadResource(HMODULE(), h));
}

TEST(ResourceLookup, IconsAndCursorsDecodeOnce) {
    rc_test::TempDir dir;
    rc_test::IcoImage im = rc_test::solid(4, 4, 0xFF00FF00);
    dir.file("a.ico", rc_test::ico_file(1, {im}));
    im.hot_x = 1;
    dir.file("a.cur", rc_test::ico_file(2, {im}));
    Registered r("Pic ICON \"" + dir.path() + "/a.ico\"\nPic CURSOR \"" + dir.path() + "/a.cur\"\n", "LOOKUP_E");
    const kr::IconGroup* icon = kr::find_icon(r.table(), "pic");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->cursor);
    EXPECT_EQ(icon->images[0].pixels[0], 0xFF00FF00u);
    EXPECT_EQ(kr::find_icon(r.table(), "PIC"), icon);
    const kr::IconGroup* cursor = kr::find_cursor(r.table(), "Pic");
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->cursor);
    EXPECT_EQ(cursor->images[0].hotspot_x, 1);
    EXPECT_EQ(kr::find_icon(r.table(), "Other"), nullptr);
    // An icon's bytes are its file.
    HRSRC h = kr::resource_handle(kr::find_resource(r.table(), "Pic", RT_GROUP_ICON));
    EXPECT_EQ(SizeofResource(HMODULE(), h), rc_test::ico_file(1, {rc_test::solid(4, 4, 0xFF00FF00)}).size());
}
