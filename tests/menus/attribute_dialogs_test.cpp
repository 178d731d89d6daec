// The symbol attribute dialogs run as the user runs them: the definitions grid's checks
// per column, New and Delete inside one call, the delete-all question and the call
// sequence's Cancel; the values grid's edit modes, type checks, check-flag question, slots
// of different sizes and the call sequence's Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "attribute_dialogs.h"
#include "dialog_frame_fixture.h"

namespace {

// Drives the two symbol attribute dialogs through scripted answers and then inspects the data they
// were given. The definitions tests hand over a set of records in a global memory block; the
// values tests pair such records with one packed byte block holding a slot for each value. A
// script has to be queued before the dialog function is called, because the dialog consumes it
// while it runs. Result 901 means the user asked to place an attribute: a first call passes flag
// 16, and the call after a placement passes 128 to carry on the same sequence, whose Cancel goes
// back to the state of the first call.
KRO_ATTRIBUTE_DISPLAY definition(const char* name, const char* description, int16_t type, int16_t flags) {
    KRO_ATTRIBUTE_DISPLAY d{};
    std::snprintf(d.szName, sizeof d.szName, "%s", name);
    std::snprintf(d.szDescription, sizeof d.szDescription, "%s", description);
    d.sFieldType = type;
    d.sFlags = flags;
    d.sColor = 3;
    d.wrSize = 10;
    return d;
}

// The fixture stores no memory handle. It recovers the handle from set_.records whenever it frees,
// so the free matches the block the set points at after a dialog has run, even if that is no
// longer the block allocated here.
class AttributeDefinitions : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        reset();
    }
    // Three definitions in a block of their own.
    void reset() {
        // The pointer is null on the first pass from SetUp. Tests that loop over cases call this
        // again for each case, and then the previous block has to go first.
        if (set_.records != nullptr) GlobalFree(GlobalHandle(set_.records));
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3 * sizeof(KRO_ATTRIBUTE_DISPLAY));
        set_.records = static_cast<KRO_ATTRIBUTE_DISPLAY*>(GlobalLock(block));
        set_.records[0] = definition("A", "first", 0, ATTR_DISPLAY);
        set_.records[1] = definition("B", "second", 1, 0);
        set_.records[2] = definition("C", "third", 2, 0);
        set_.count = 3;
    }
    void TearDown() override {
        // GlobalHandle finds the handle from the pointer, so set_.records must still point at a
        // global block here; a test that aimed it at ordinary memory would break this call.
        GlobalFree(GlobalHandle(set_.records));
        DialogFrameTest::TearDown();
    }
    // The answers are queued first, then the dialog runs. The mask keeps the low 16 bits of the
    // result, so a negative answer would compare as a large positive number, -1 as 65535.
    int32_t call(int16_t existing, int16_t flag, const std::string& script) {
        answers(script);
        return CDlgAssignAttributes(&set_, "DOOR", &current_, existing, flag, frame_) & 0xFFFF;
    }
    std::string name(int i) const { return set_.records[i].szName; }
    attr_display_set set_{};
    // Starts at an index no record can have, so a later 0, 1 or 3 shows that the dialog wrote it.
    int16_t current_ = -5;
};

// One typed cell and what should come of it. Row and column are grid coordinates: row 2 is the
// first record, so the record index is the row less 2.
struct cell_case {
    const char* what;
    int row, col;
    const char* text;
    const char* refusal;  // nullptr: accepted
    // Called only when refusal is nullptr. An accepted case therefore needs a function here, since
    // calling an empty std::function throws.
    std::function<void(const KRO_ATTRIBUTE_DISPLAY*)> check;
};

// Row 2 is record A (alphanumeric, stroke font 0), row 3 B (currency), row 4 C (numeric).
const cell_case kDefinitionCells[] = {
    {"an identifier another row has is refused", 2, 1, "B", "Name must be unique, please reenter", nullptr},
    {"the row's own identifier is taken again", 2, 1, "A", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_STREQ(r[0].szName, "A"); }},
    {"a new identifier is stored, cut to its field", 2, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_STREQ(r[0].szName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"); }},
    {"a currency default takes digits and $", 3, 3, "12.50$", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_STREQ(r[1].szDefaultValue, "12.50$"); }},
    {"a currency default refuses letters", 3, 3, "12 EUR", "Entered Value is wrong type, please reenter", nullptr},
    {"a numeric default takes a sign", 4, 3, "-3.5", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_STREQ(r[2].szDefaultValue, "-3.5"); }},
    {"a numeric default refuses $", 4, 3, "$3", "Entered Value is wrong type, please reenter", nullptr},
    {"an alphanumeric default takes anything", 2, 3, "oak, 2 doors", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_STREQ(r[0].szDefaultValue, "oak, 2 doors"); }},
    {"an offset that is no length is refused", 2, 6, "north", "Coordinate value is out of range, please reenter",
     nullptr},
    {"an offset is stored as a length", 2, 6, "12", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_GT(r[0].wrPosition.y, 0); }},
    {"rotation 360 is refused", 2, 7, "360", "Angle must be between 0 and 360 degrees, please reenter", nullptr},
    {"a negative rotation is refused", 2, 7, "-1", "Angle must be between 0 and 360 degrees, please reenter", nullptr},
    {"a rotation with trailing letters is refused", 2, 7, "45deg",
     "Angle must be between 0 and 360 degrees, please reenter", nullptr},
    {"rotation 359.5 is taken", 2, 7, "359.5", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_FLOAT_EQ(r[0].fRotation, 359.5f); }},
    {"a stroke-font height that is no length is refused", 2, 13, "tall",
     "Text height is out of range, please reenter it in drawing units", nullptr},
    {"colour 0 is refused", 2, 16, "0", "Color value is out of range, please reenter", nullptr},
    {"colour 256 is refused", 2, 16, "256", "Color value is out of range, please reenter", nullptr},
    {"an empty colour is refused", 2, 16, "", "Color value is out of range, please reenter", nullptr},
    {"colour 255 is taken", 2, 16, "255", nullptr,
     [](const KRO_ATTRIBUTE_DISPLAY* r) { EXPECT_EQ(r[0].sColor, 255); }},
};

// Every case starts from fresh records, so a value accepted in one case, such as colour 255, can't
// hide a failure in the next.
TEST_F(AttributeDefinitions, EachColumnChecksWhatIsTyped) {
    for (const cell_case& c : kDefinitionCells) {
        SCOPED_TRACE(c.what);
        reset();
        // The text goes between quotes as it is, so a case whose text holds a quote or a backslash
        // would need escaping first.
        std::string script = "dialog 111\n cell 2109 " + std::to_string(c.row) + " " + std::to_string(c.col) + " \"" +
                             c.text + "\"\n";
        if (c.refusal != nullptr) {
            // OK checks the cell first: the refusal keeps the dialog, and Cancel leaves it.
            script += std::string(" answer ok \"") + c.refusal + "\"\n press 1\n press 2\nend\n";
            EXPECT_EQ(call(1, 16, script), 2);
            EXPECT_EQ(name(0), "A");
            EXPECT_EQ(set_.records[0].fRotation, 0);
            EXPECT_EQ(set_.records[0].sColor, 3);
        } else {
            EXPECT_EQ(call(1, 16, script + " press 1\nend\n"), 1);
            c.check(set_.records);
        }
        // A refusal box that never opened would leave its answer in the queue, and this count
        // would show it.
        EXPECT_EQ(kr::script_answers_queued(), 0u);
    }
}

// Font -1 with a face name makes the height a size in points, shown with two blanks before the
// unit. The run goes from 12 through a refused 0 to 14, all in one opening of the dialog.
TEST_F(AttributeDefinitions, ATrueTypeHeightIsShownAndReadInPoints) {
    set_.records[0].sFont = -1;
    std::strcpy(set_.records[0].szFaceType, "No Such Face Anywhere");
    set_.records[0].wrSize = 12;
    // A face no longer installed shows as the first stroke font.
    EXPECT_EQ(call(1, 16,
                   "dialog 111\n expect cell 2109 2 13 \"12  points\"\n"
                   " cell 2109 2 13 0\n answer ok \"Text height is out of range, please reenter it in points\"\n"
                   " press 1\n cell 2109 2 13 \"14  points\"\n press 1\nend\n"),
              1);
    EXPECT_EQ(set_.records[0].wrSize, 14);
    // The grid falls back to showing a stroke font, but OK must not write that fallback into the
    // record.
    EXPECT_EQ(set_.records[0].sFont, -1);
}

TEST_F(AttributeDefinitions, FlagBoxesTurnTheirBitsOver) {
    EXPECT_EQ(call(1, 16, "dialog 111\n cellclick 2109 2 8\n cellclick 2109 2 11\n cellclick 2109 3 10\n press 1\nend\n"), 1);
    // Record A starts with only ATTR_DISPLAY. The click in column 8 clears that bit and the one in
    // column 11 sets ATTR_CHECK, so exactly ATTR_CHECK is left. Record B starts at 0 and gains
    // ATTR_EDIT from column 10.
    EXPECT_EQ(set_.records[0].sFlags, ATTR_CHECK);
    EXPECT_EQ(set_.records[1].sFlags, ATTR_EDIT);
}

// New closes the dialog and opens it again within the same call, which is why one call needs two
// dialog blocks in its script. With the cursor on row 3, the copy takes row 3 and pushes B to row
// 4 and C to row 5.
TEST_F(AttributeDefinitions, NewOnTheSecondRowInsertsACopyWithoutIdentifier) {
    EXPECT_EQ(call(1, 16,
                   "dialog 111\n cellclick 2109 3 2\n press 3\nend\n"
                   "dialog 111\n expect cell 2109 3 1 \"\"\n expect cell 2109 3 2 second\n"
                   " expect cell 2109 4 1 B\n expect cell 2109 5 1 C\n cell 2109 3 1 B2\n press 1\nend\n"),
              1);
    // Fatal on purpose: name(3) below reads a fourth record, which belongs to the set only if the
    // count has grown.
    ASSERT_EQ(set_.count, 4);
    EXPECT_EQ(name(0), "A");
    EXPECT_EQ(name(1), "B2");
    EXPECT_STREQ(set_.records[1].szDescription, "second");
    EXPECT_EQ(name(2), "B");
    EXPECT_EQ(name(3), "C");
    // The edited row 3 is record 1.
    EXPECT_EQ(current_, 1);
}

// The deletion happens on OK, after which the dialog opens again with the remaining rows moved up:
// B from row 3 to 2, C from row 4 to 3. A second OK is needed to finish the call.
TEST_F(AttributeDefinitions, ClearingAnIdentifierDeletesItsRow) {
    EXPECT_EQ(call(1, 16, "dialog 111\n cell 2109 2 1 \"\"\n press 1\nend\ndialog 111\n"
                          " expect cell 2109 2 1 B\n expect cell 2109 3 1 C\n press 1\nend\n"),
              1);
    ASSERT_EQ(set_.count, 2);
    EXPECT_EQ(name(0), "B");
    EXPECT_EQ(name(1), "C");
    EXPECT_EQ(current_, 0);
}

TEST_F(AttributeDefinitions, TheLastRowOfAnExistingSetGoesOnlyWithYes) {
    // Cuts the set to record A; B and C stay in the block but no longer belong to the set. The
    // question appears after the dialog has closed, so its answers stand outside the dialog
    // blocks. No brings the row back with its identifier A.
    set_.count = 1;
    EXPECT_EQ(call(1, 16,
                   "dialog 111\n cell 2109 2 1 \"\"\n press 1\nend\n"
                   "answer no \"Do you want to delete all attributes?\"\n"
                   "dialog 111\n expect cell 2109 2 1 A\n cell 2109 2 1 \"\"\n press 1\nend\n"
                   "answer yes \"Do you want to delete all attributes?\"\n"),
              1);
    EXPECT_EQ(set_.count, 0);
    EXPECT_EQ(current_, 0);
    // An existing set that is empty shows nothing.
    EXPECT_EQ(CDlgAssignAttributes(&set_, "DOOR", &current_, 1, 16, frame_), 3);
}

// Three states are in play: the set as first handed over (A, B, C), the set returned with 901 (Z,
// B, C, NEW), and the same with the position filled in. Cancel has to return to the first of them,
// not to the one the second call was given.
TEST_F(AttributeDefinitions, CancelAfterPlacingRestoresTheFirstCallsSet) {
    EXPECT_EQ(call(1, 16,
                   "dialog 111\n press 3\nend\n"
                   "dialog 111\n cell 2109 5 1 NEW\n cell 2109 2 1 Z\n cellbutton 2109 5 5\nend\n"),
              901);
    // Tells the caller which record to place: the button was pressed on row 5, which is record 3.
    EXPECT_EQ(current_, 3);
    EXPECT_EQ(set_.count, 4);
    EXPECT_EQ(name(0), "Z");
    set_.records[3].wrPosition.x = 77;  // the caller placed the attribute
    EXPECT_EQ(call(1, 128, "dialog 111\n press 2\nend\n"), 2);
    EXPECT_EQ(set_.count, 3);
    EXPECT_EQ(name(0), "A");
    EXPECT_EQ(name(2), "C");
}

// Passing 0 for existing lets an empty set open with one blank row; with 1 the same empty set
// answers 3 and shows nothing.
TEST_F(AttributeDefinitions, CancelOnAFirstCallUndoesTheEditsOfANewSet) {
    set_.count = 0;
    set_.records[0] = KRO_ATTRIBUTE_DISPLAY{};
    EXPECT_EQ(call(0, 16, "dialog 111\n cell 2109 2 1 AREA\n press 3\nend\ndialog 111\n press 2\nend\n"), 2);
    EXPECT_EQ(set_.count, 0);
    EXPECT_EQ(name(0), "");
    // New on the one row of an empty set makes the first record, all zero; OK keeps it.
    EXPECT_EQ(call(0, 16, "dialog 111\n cell 2109 2 1 AREA\n press 3\nend\ndialog 111\n expect cell 2109 2 1 \"\"\n cell 2109 2 1 OWNER\n"
                          " press 1\nend\n"),
              1);
    ASSERT_EQ(set_.count, 1);
    EXPECT_EQ(name(0), "OWNER");
}

// The one row shown for an empty set becomes its first record when the user names it and
// presses OK, or places it with its position button; a row left unnamed is no record.
TEST_F(AttributeDefinitions, TheFirstRowOfAnEmptySetIsKeptWithoutNew) {
    const struct {
        const char* what;
        const char* script;
        int32_t result;
        int16_t count;
        const char* first;
    } cases[] = {
        {"named and OK", "dialog 111\n cell 2109 2 1 AREA\n cell 2109 2 2 \"Floor area\"\n press 1\nend\n", 1, 1, "AREA"},
        {"placed", "dialog 111\n cell 2109 2 1 AREA\n cellbutton 2109 2 5\nend\n", 901, 1, "AREA"},
        {"left unnamed", "dialog 111\n cell 2109 2 2 \"Floor area\"\n press 1\nend\n", 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_.count = 0;
        set_.records[0] = KRO_ATTRIBUTE_DISPLAY{};
        EXPECT_EQ(call(0, 16, c.script), c.result);
        EXPECT_EQ(set_.count, c.count);
        EXPECT_EQ(name(0), c.first);
        // Two cases end with one record, but only the one closed with OK typed a description; the
        // placed one did not.
        if (c.count == 1 && c.result == 1) EXPECT_STREQ(set_.records[0].szDescription, "Floor area");
        // Result 901 leaves the call sequence open. This call ends it with OK, so that the next
        // case begins a new one.
        if (c.result == 901) EXPECT_EQ(call(0, 128, "dialog 111\n press 1\nend\n"), 1);
        EXPECT_EQ(kr::script_answers_queued(), 0u);
    }
}

// ---- Values ----------------------------------------------------------------------------

TEST(AttributeValueModes, WhichValueCellsTakeTyping) {
    // Mode 1 goes by ATTR_PROMPT and mode 2 by ATTR_EDIT. Mode 3 refuses prompt alone and takes
    // prompt together with edit. The other modes tried, 0 and 7, let the user type even with no
    // flag set.
    struct {
        int16_t mode, flags;
        bool editable;
    } const cases[] = {
        {1, ATTR_PROMPT, true}, {1, ATTR_EDIT, false}, {2, ATTR_EDIT, true}, {2, ATTR_PROMPT, false},
        {3, ATTR_PROMPT, false}, {3, ATTR_PROMPT | ATTR_EDIT, true}, {0, 0, true}, {7, 0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(attr_value_editable(c.mode, c.flags), c.editable) << c.mode << " " << c.flags;
}

// The values lie in one byte block: 16 bytes of the caller's, then for each value x and y of 4
// bytes, a 2-byte slot length, 2 more bytes, and the text slot itself. With slots of 4, 20 and 8
// bytes the values start at 16, 32 and 64, and the block ends at 84.
class AttributeValues : public DialogFrameTest {
protected:
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        defs_ = {definition("ROOM", "Room", 0, ATTR_PROMPT | ATTR_EDIT),
                 definition("AREA", "Area", 2, ATTR_PROMPT | ATTR_EDIT | ATTR_CHECK),
                 definition("RENT", "Rent", 1, ATTR_EDIT)};
        // The set borrows the vector's storage, so defs_ must not grow while set_ is in use.
        set_.records = defs_.data();
        set_.count = 3;
        // Slots of 4, 20 and 8 bytes after the caller's 16.
        block_.assign(16, 0xEE);
        add_value(10, 20, 4, "R1");
        add_value(0, 0, 20, "42");
        add_value(5, 5, 8, "");
    }
    // The resize fills with zeros, and these end the text, because only its characters are copied.
    // The text must therefore be shorter than n: "42" in a slot of 20 leaves 18 zeros behind it.
    void add_value(int32_t x, int32_t y, int16_t n, const char* text) {
        const size_t at = block_.size();
        block_.resize(at + 12 + n, 0);
        std::memcpy(&block_[at], &x, 4);
        std::memcpy(&block_[at + 4], &y, 4);
        std::memcpy(&block_[at + 8], &n, 2);
        std::memcpy(&block_[at + 12], text, std::strlen(text));
    }
    // Slots differ in size, so value i is reached only by stepping over those before it, 12 bytes
    // plus the slot length each time. For i = 2 that is 16, 32, 64, and the text begins at 76. The
    // length is read low byte first.
    std::string text(int i) const {
        size_t at = 16;
        for (int k = 0; k < i; ++k) at += 12 + static_cast<size_t>(block_[at + 8] | block_[at + 9] << 8);
        return reinterpret_cast<const char*>(&block_[at + 12]);
    }
    int32_t x(int i) const {
        size_t at = 16;
        for (int k = 0; k < i; ++k) at += 12 + static_cast<size_t>(block_[at + 8] | block_[at + 9] << 8);
        int32_t v;
        std::memcpy(&v, &block_[at], 4);
        return v;
    }
    int32_t call(int16_t mode, int16_t flag, const std::string& script) {
        answers(script);
        return CDlgEditAttributes(&set_, block_.data(), "DOOR", &current_, mode, flag, frame_) & 0xFFFF;
    }
    std::vector<KRO_ATTRIBUTE_DISPLAY> defs_;
    attr_display_set set_{};
    std::vector<uint8_t> block_;
    int16_t current_ = -5;
};

// Rows count from 1 here, not from 2 as in the definitions grid. AREA is numeric and has
// ATTR_CHECK: "big" fails the type check before any question is asked, while 27.5 passes it and
// then has to be confirmed. ROOM and RENT lack the flag and change without a question.
TEST_F(AttributeValues, ValuesAreCheckedCutToTheirSlotAndWalkedBySlot) {
    const std::vector<uint8_t> head(block_.begin(), block_.begin() + 16);
    EXPECT_EQ(call(0, 16,
                   "dialog 106\n expect cell 1002 2 5 AREA\n expect cell 1002 3 6 Currency\n"
                   " cell 1002 2 2 big\n answer ok \"Entered Value is wrong type, please reenter\"\n"
                   " press 1\n cell 1002 2 2 27.5\n answer yes \"Do you want to change this value?\"\n"
                   " cell 1002 1 2 HALL-12\n cell 1002 3 2 1,200$\n press 1\nend\n"),
              1);
    EXPECT_EQ(text(0), "HAL");  // a slot of 4 holds three characters
    EXPECT_EQ(text(1), "27.5");
    EXPECT_EQ(text(2), "1,200$");
    EXPECT_EQ(x(0), 10);
    EXPECT_EQ(std::vector<uint8_t>(block_.begin(), block_.begin() + 16), head);  // the caller's bytes
    EXPECT_EQ(current_, 0);
}

// An empty text passes the numeric type check, so the question alone decides: No leaves 42 in the
// slot, Yes clears it.
TEST_F(AttributeValues, NoToTheCheckQuestionKeepsTheOldValue) {
    EXPECT_EQ(call(0, 16,
                   "dialog 106\n cell 1002 2 2 \"\"\n answer no \"Do you want to change this value?\"\n"
                   " press 1\nend\n"),
              1);
    EXPECT_EQ(text(1), "42");
    EXPECT_EQ(call(0, 16,
                   "dialog 106\n cell 1002 2 2 \"\"\n answer yes \"Do you want to change this value?\"\n"
                   " press 1\nend\n"),
              1);
    EXPECT_EQ(text(1), "");
}

TEST_F(AttributeValues, CancelAfterPlacingRestoresTheFirstCallsValues) {
    EXPECT_EQ(call(0, 16, "dialog 106\n cell 1002 1 2 R9\n cell 1002 1 4 12\n cellbutton 1002 3 3\nend\n"), 901);
    EXPECT_EQ(current_, 2);
    // The edits are already in the block when 901 comes back, so the caller places the attribute
    // with the new values in view.
    EXPECT_EQ(text(0), "R9");
    EXPECT_EQ(call(0, 128, "dialog 106\n press 2\nend\n"), 2);
    EXPECT_EQ(text(0), "R1");
    // Cancel on a first call writes nothing.
    EXPECT_EQ(call(0, 16, "dialog 106\n cell 1002 1 2 R7\n press 2\nend\n"), 2);
    EXPECT_EQ(text(0), "R1");
}

}  // namespace
