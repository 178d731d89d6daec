// Selection lists as macros hold them: 32-bit handles that the list functions a macro
// calls take in place of the list, refused once the list is gone.
#include <gtest/gtest.h>

#include "../store/drawing_fixture.h"
#include "store/osl_interface.h"
#include "core/message_boxes.h"
#include "kro_constants.h"
#include "edit/macro_lists.h"

namespace {

class MacroLists : public DrawingTest {
protected:
    // The routine a macro's call of `name` runs, in the form its prototype gives.
    template <typename F>
    static F routine(const char* name) {
        return reinterpret_cast<F>(macro_list_function("BRIM.DLL", name, 0));
    }
    using Create = int32_t (*)(int16_t, int32_t, int16_t);
    using Free = int16_t (*)(int32_t);
    using Add = int16_t (*)(int32_t, const KRO_OSL_OBJECT*, int16_t);
    using Count = int32_t (*)(int32_t);
};

TEST_F(MacroLists, AListMadeByAMacroIsUsedThroughItsHandleUntilItIsFreed) {
    const object_id a = add_lineset(1, {{0, 0}, {10, 0}});
    const object_id b = add_lineset(1, {{0, 5}, {10, 5}});
    const int32_t list = routine<Create>("KroCreateLocalOsl")(KRO_OBJECT_COLOR, 0, KRO_REDRAW_OSL);
    ASSERT_NE(list, 0);
    const KRO_OSL_OBJECT first{a, 0, 0}, second{b, 0, 0};
    EXPECT_EQ(routine<Add>("KroOslAdd")(list, &first, KRO_TRUE), KRO_OK);
    EXPECT_EQ(routine<Add>("KroOslAdd")(list, &second, KRO_TRUE), KRO_OK);
    EXPECT_EQ(routine<Count>("KroOslCount")(list), 2);
    // 0 is still the drawing's own selection, which is empty.
    EXPECT_EQ(routine<Count>("KroOslCount")(0), 0);
    // A number that names no list is refused, whatever it is.
    for (int32_t other : {list + 1, list ^ 0x10000, -1, 12345})
        EXPECT_EQ(routine<Add>("KroOslAdd")(other, &first, KRO_TRUE), KRO_ERROR) << other;
    EXPECT_EQ(routine<Free>("KroFreeLocalOsl")(list), KRO_OK);
    EXPECT_EQ(routine<Count>("KroOslCount")(list), KRO_ERROR);
    EXPECT_EQ(routine<Free>("KroFreeLocalOsl")(list), KRO_ERROR);
    EXPECT_EQ(routine<Free>("KroFreeLocalOsl")(0), KRO_ERROR);
}

TEST_F(MacroLists, AHandleWhoseListWasFreedElsewhereIsRefused) {
    const int32_t list = routine<Create>("KroCreateLocalOsl")(KRO_OBJECT_COLOR, 0, 0);
    osl* native = nullptr;
    ASSERT_TRUE(macro_list_of(static_cast<uint32_t>(list), &native));
    ASSERT_NE(native, nullptr);
    // Freed as a closing drawing frees its lists, not through the macro's handle.
    ASSERT_EQ(KroFreeLocalOsl(native), KRO_OK);
    EXPECT_FALSE(macro_list_of(static_cast<uint32_t>(list), &native));
    EXPECT_EQ(routine<Count>("KroOslCount")(list), KRO_ERROR);
    // A list made afterwards, even where the freed one lay, has a handle of its own.
    const int32_t next = routine<Create>("KroCreateLocalOsl")(KRO_OBJECT_COLOR, 0, 0);
    EXPECT_NE(next, list);
    EXPECT_EQ(routine<Count>("KroOslCount")(list), KRO_ERROR);
    EXPECT_EQ(routine<Count>("KroOslCount")(next), 0);
    EXPECT_EQ(routine<Free>("KroFreeLocalOsl")(next), KRO_OK);
}

TEST_F(MacroLists, OnlyListFunctionsOfTheCoreLibraryAreRoutedAndCallbacksAreRefused) {
    EXPECT_EQ(routine<Create>("KroCreateLocalOsl")(KRO_OBJECT_COLOR, 0x401000, 0), 0);
    EXPECT_EQ(cur_krd->registered, nullptr);
    EXPECT_EQ(macro_list_function("brim.dll", "KroPutInfoMsg", 253), nullptr);
    EXPECT_EQ(macro_list_function("other.dll", "KroOslAdd", 287), nullptr);
    EXPECT_NE(macro_list_function("brim.dll", "KroObjDimension", 478), nullptr);
}

// A list is taken from its handle wherever it stands: here second, after an object id.
// A number that names no list is refused before the function sees it.
TEST_F(MacroLists, AListInAnyPlaceIsTakenFromItsHandle) {
    using Convert = int16_t (*)(int32_t, int32_t, int16_t, int16_t);
    const Convert convert = routine<Convert>("KroTrueType2CadText");
    ASSERT_NE(convert, nullptr);
    const object_id line = add_lineset(1, {{0, 0}, {10, 0}});
    for (int32_t bogus : {12345, -1, 0x7fffffff}) EXPECT_EQ(convert(line, bogus, 1, 1), KRO_ERROR) << bogus;
    const int32_t list = routine<Create>("KroCreateLocalOsl")(KRO_OBJECT_COLOR, 0, 0);
    // A live list reaches the function, which refuses a line set for what it is.
    EXPECT_EQ(convert(line, list, 1, 1), KRO_ERROR);
    EXPECT_EQ(routine<Count>("KroOslCount")(list), 0);
    EXPECT_EQ(routine<Free>("KroFreeLocalOsl")(list), KRO_OK);
    using Texture = int16_t (*)(int32_t, int32_t, int16_t, int32_t, double, const KRO_DD_POINT*, const KRO_DD_POINT*);
    const Texture texture = routine<Texture>("KroObjTexture");
    ASSERT_NE(texture, nullptr);
    const KRO_DD_POINT origin{0, 0}, dense{0, 0};
    EXPECT_EQ(texture(list, 0, 0, 0, 0.0, &origin, &dense), KRO_ERROR);  // its list was freed
}

}  // namespace
