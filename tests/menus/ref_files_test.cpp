// The reference files dialog run as the user runs it: typed values kept or refused, drag
// fills, row actions handed back with their entry marked (never for a row that is not
// returned), marks that keep the action whole, paths that always end in a zero, and a
// Cancel after a row action that puts back the first call's table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialog_frame_fixture.h"
#include "ref_files_dialog.h"

namespace {

// Drives the dialog through scripts and then checks what it wrote into the caller's buffers: the
// entries, the marks, the layer states and the count in header_[0]. The fixture builds a table of
// four entries with two in use, and call() runs one script against it. The cases in kCases share
// one loop that rebuilds the fixture before each of them; the tests after it look at the state
// buffers, shorten the room for a path or make several calls in a row.
constexpr int kCapacity = 4, kLayers = 3;

class RefFiles : public DialogFrameTest {
protected:
    // Builds the table that the expected numbers refer to. The first reference has x 10, rotation
    // 30 and scale 2, the second keeps 0, 0 and 1, and the last two entries have no file, so a
    // value copied from one reference to another shows up at once.
    void SetUp() override {
        DialogFrameTest::SetUp();
        ASSERT_NE(open_new_drawing(), nullptr);
        // The dialog refuses a path that does not exist, so the files the scripts choose must be
        // on disk first.
        for (const char* name : {"a.zrd", "b.zrd", "c.zrd", "walls.lyr"}) write(path(name), "x");
        // Slot 0 is the number of references in use and is read back after the call. Slots 1 to 3
        // are the layer count, the number of entries and the room for a path, its zero included.
        const int16_t header[5] = {2, kLayers, kCapacity, 260, 32};
        std::memcpy(header_, header, sizeof header_);
        std::memset(marks_, 0, sizeof marks_);
        items_.clear();
        entries_.assign(kCapacity, ref_dlg_entry{});
        // Layers count from 1, so layer n is at index n and each vector needs kLayers + 1 slots.
        // The entries point into these vectors, which must not be resized once the pointers are
        // taken.
        states_.assign(kCapacity, std::vector<int16_t>(kLayers + 1, 2));
        for (int i = 0; i < kCapacity; ++i) {
            ref_dlg_entry& e = entries_[i];
            e.scale = 1.0;
            e.active = 1;
            e.states = states_[i].data();
            e.states_room = kLayers + 1;
            e.layer_count = kLayers;
        }
        set_file(0, path("a.zrd"));
        set_file(1, path("b.zrd"));
        entries_[0].x = 10;
        entries_[0].rotation = 30;
        entries_[0].scale = 2;
        entries_[0].left = 1, entries_[0].right = 50, entries_[0].top = 40, entries_[0].bottom = 2;
        // Layer 2 is hidden here but 2 (V and S) in the first reference, so its column starts out
        // mixed.
        states_[1][2] = 0;
        for (int j = 0; j < kLayers; ++j) items_.push_back(ref_layer_item{1, 2, "L"});
    }
    void set_file(int i, const std::string& file) { std::snprintf(entries_[i].file, 260, "%s", file.c_str()); }
    // `<dir>` in the script stands for the test's folder.
    int32_t call(int16_t flag, std::string script) {
        for (size_t at; (at = script.find("<dir>")) != std::string::npos;) script.replace(at, 5, dir_);
        answers("dialog 102\n" + script + "end\n");
        int16_t f = flag;
        // Only the low 16 bits are compared: 1 or 2 for the button pressed, 901 to 903 for a row
        // action, 3 when the parent is no window.
        return CDlgReferenceFiles(header_, entries_.data(), items_.data(), marks_, &f, frame_) & 0xFFFF;
    }
    int16_t header_[5];
    int16_t marks_[kCapacity];
    std::vector<ref_dlg_entry> entries_;
    std::vector<std::vector<int16_t>> states_;
    std::vector<ref_layer_item> items_;
};

struct grid_case {
    const char* name;
    const char* script;
    int32_t result;
    std::function<void(const ref_dlg_entry*, const int16_t* marks, int16_t count)> check;
};

// Scripts name a grid cell by row, then column. Rows 0 and 1 are headings, and reference i has
// rows 2 + 2i and 3 + 2i: row 4 column 3 is the second reference's rotation, row 5 column 3 its
// scale. Column 1 is the file, 2 the origin, 4 the window, 6 the active switch, 7 the layer file,
// 8 the All pair, and layer n is in column 8 + n.
const grid_case kCases[] = {
    {"a rotation and a scale typed are kept, the row marked changed",
     " cell 1000 4 3 45.5\n cell 1000 5 3 0.25\n press 1\n", 1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t n) {
         EXPECT_EQ(n, 2);
         EXPECT_EQ(e[1].rotation, 45.5);
         EXPECT_EQ(e[1].scale, 0.25);
         EXPECT_EQ(m[0], 0);
         EXPECT_EQ(m[1], 1);
     }},
    {"a rotation that is no number is refused, not read as 0",
     " cell 1000 2 3 abc\n answer ok \"Angle must be between 0 and 360 degrees, please reenteer\"\n"
     " cell 1000 2 4 1\n expect cell 1000 2 3 abc\n press 2\n",
     2, [](const ref_dlg_entry* e, const int16_t*, int16_t) { EXPECT_EQ(e[0].rotation, 30); }},
    {"a rotation of 360 and a scale of 0 are refused",
     " cell 1000 2 3 360\n answer ok \"Angle must be between 0 and 360 degrees, please reenteer\"\n"
     " cell 1000 2 4 1\n cell 1000 2 3 359\n"
     " cell 1000 3 3 0\n answer ok \"Scale value must be greater than 0, please reenteer\"\n"
     " cell 1000 2 4 1\n cell 1000 3 3 3\n press 1\n",
     1,
     [](const ref_dlg_entry* e, const int16_t*, int16_t) {
         EXPECT_EQ(e[0].rotation, 359);
         EXPECT_EQ(e[0].scale, 3);
     }},
    {"c in the second reference's x copies the placement of the first",
     " cell 1000 4 2 c\n press 1\n", 1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         EXPECT_EQ(e[1].x, 10);
         EXPECT_EQ(e[1].rotation, 30);
         EXPECT_EQ(e[1].scale, 2);
         EXPECT_EQ(e[1].right, 50);
         EXPECT_EQ(m[1], 1);
     }},
    {"a drag fill copies the anchor's rotation down and marks the filled rows",
     " celldrag 1000 2 3 7 3\n press 1\n", 1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         // The drag covers rows 2 to 7, but only rows of the anchor's kind are filled: row 4 takes
         // 30 and row 5 keeps its scale. The anchor's own entry does not change, so it gets no
         // mark.
         EXPECT_EQ(e[1].rotation, 30);
         EXPECT_EQ(e[1].scale, 1);  // second rows are another kind
         EXPECT_EQ(m[0], 0);
         EXPECT_EQ(m[1], 1);
     }},
    {"a drag into another column or in the file column is refused",
     " celldrag 1000 2 2 4 3\n answer ok \"Multiple column selection is not allowed\"\n"
     " celldrag 1000 2 1 4 1\n answer ok \"Multiple selection is not allowed in this column\"\n press 1\n",
     1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         EXPECT_EQ(e[1].rotation, 0);
         EXPECT_EQ(m[1], 0);
     }},
    {"the origin button of the second reference hands back 901 with its entry marked",
     " cellbutton 1000 4 2\n", 901,
     [](const ref_dlg_entry*, const int16_t* m, int16_t n) {
         // A row action is marked with the negative of the result code, which tells it apart from
         // the 1 of a plain edit.
         EXPECT_EQ(n, 2);
         EXPECT_EQ(m[0], 0);
         EXPECT_EQ(m[1], -901);
     }},
    {"a row action on an empty row is refused and the dialog stays",
     " cellbutton 1000 6 2\n answer ok \"This row has no reference file: choose its file first\"\n"
     " cellbutton 1000 8 4\n answer ok \"This row has no reference file: choose its file first\"\n"
     " cell 1000 6 7 <dir>/walls.lyr\n answer ok \"This row has no reference file: choose its file first\"\n"
     " cell 1000 2 3 5\n cell 1000 6 7 \"\"\n press 1\n",
     1,
     [](const ref_dlg_entry*, const int16_t* m, int16_t n) {
         // The 5 typed into row 2 right after a refusal is not kept, so the first reference stays
         // unmarked.
         EXPECT_EQ(n, 2);
         EXPECT_EQ(m[0], 0);
         EXPECT_EQ(m[1], 0);
     }},
    {"a window button after a dropped row keeps its mark whole",
     " cell 1000 2 1 \"\"\n cellbutton 1000 4 4\n", 902,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t n) {
         // The button is in row 4, the second reference, but emptying the first file drops that
         // entry and b.zrd moves up to index 0. The mark has to move with it, or the caller would
         // act on the wrong entry.
         EXPECT_EQ(n, 1);
         EXPECT_NE(std::strstr(e[0].file, "b.zrd"), nullptr);
         EXPECT_EQ(m[0], -902);
     }},
    {"a layer file typed for a reference ends the dialog with 903 and the path",
     " cell 1000 4 7 <dir>/walls.lyr\n press 1\n", 903,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         EXPECT_NE(std::strstr(e[1].layer_file, "walls.lyr"), nullptr);
         EXPECT_EQ(m[1], -903);
     }},
    {"a file typed into the first empty row adds a reference, one in a later row does not",
     " cell 1000 8 1 <dir>/c.zrd\n cell 1000 6 1 <dir>/a.zrd\n"
     " cell 1000 3 1 <dir>/nofolder\n answer ok \"Entered path does not exist please reenteer\"\n"
     " cell 1000 2 3 5\n cell 1000 3 1 <dir>\n press 1\n",
     1,
     [](const ref_dlg_entry* e, const int16_t*, int16_t n) {
         // Row 8 is entry 3, and entry 2 is still empty at that point, so c.zrd is not taken; row
         // 6 is entry 2 and gets a.zrd. Row 3 holds the folder of the first file, and typing the
         // same folder again leaves that file in place.
         EXPECT_EQ(n, 3);
         EXPECT_NE(std::strstr(e[2].file, "/a.zrd"), nullptr);
         EXPECT_STREQ(e[3].file, "");
         EXPECT_NE(std::strstr(e[0].file, "a.zrd"), nullptr);
     }},
    {"picking a layer column twice cycles every reference on from the first one's state",
     " cellclick 1000 0 10\n expect cell 1000 4 10 ..\n cellclick 1000 1 10\n expect cell 1000 2 10 V\n"
     " expect cell 1000 3 10 ..\n press 1\n",
     1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         // Layer 2 starts as 2 in the first reference and 0 in the second. The first click takes
         // both to 0, the second takes both to 1, which shows V without S. If each reference
         // cycled from its own state, the second would end at 2.
         EXPECT_EQ(e[0].states[2], 1);
         EXPECT_EQ(e[1].states[2], 1);
         EXPECT_EQ(e[0].states[1], 2);
         EXPECT_EQ(m[0], 1);
         EXPECT_EQ(m[1], 1);
     }},
    {"picking the active column turns every reference off and marks each one",
     " cellclick 1000 0 6\n expect cell 1000 4 6 0\n press 1\n", 1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         EXPECT_EQ(e[0].active, 0);
         EXPECT_EQ(e[1].active, 0);
         EXPECT_EQ(m[0], 1);
         EXPECT_EQ(m[1], 1);
     }},
    {"a name typed without an extension keeps the current one, and the cell shows it",
     " cell 1000 4 1 b\n cell 1000 2 3 30\n expect cell 1000 4 1 b.zrd\n press 1\n", 1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         // The typed name leads to the same file as before, yet the entry is marked: the mark does
         // not depend on the name being a different one.
         EXPECT_NE(std::strstr(e[1].file, "/b.zrd"), nullptr);
         EXPECT_EQ(m[1], 1);
     }},
    {"files chosen in the open dialog: a drawing for the first empty row, a layer file (903)",
     " file <dir>/c.zrd\n cellbutton 1000 6 1\n expect cell 1000 6 1 c.zrd\n"
     " file <dir>/walls.lyr\n cellbutton 1000 2 7\n",
     903,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t n) {
         // The new reference raises the count to 3, and its mark of 1 survives beside the -903 of
         // the row that ended the dialog.
         EXPECT_EQ(n, 3);
         EXPECT_NE(std::strstr(e[2].file, "/c.zrd"), nullptr);
         EXPECT_NE(std::strstr(e[0].layer_file, "/walls.lyr"), nullptr);
         EXPECT_EQ(m[0], -903);
         EXPECT_EQ(m[2], 1);
     }},
    {"the layer buttons cycle a layer's state and the All pair follows",
     " expect cell 1000 4 8 \"\"\n expect cell 1000 2 8 V\n cellbutton 1000 3 9\n expect cell 1000 3 8 \" \"\n"
     " cellbutton 1000 5 10\n expect cell 1000 5 8 S\n cellbutton 1000 2 8\n expect cell 1000 3 8 ..\n press 1\n",
     1,
     [](const ref_dlg_entry* e, const int16_t* m, int16_t) {
         // The S button in row 3 first takes layer 1 from 2 to 1. The All button in row 2 then
         // turns V off for the whole reference, and S goes with it, so the three layers end at 0.
         for (int layer = 1; layer <= kLayers; ++layer) EXPECT_EQ(e[0].states[layer], 0);
         EXPECT_EQ(e[1].states[2], 2);
         EXPECT_EQ(m[0], 1);
         EXPECT_EQ(m[1], 1);
     }},
};

TEST_F(RefFiles, GridCases) {
    for (const grid_case& c : kCases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp for this test, so each pass tears down first. The last SetUp
        // is matched by gtest's own TearDown.
        TearDown();
        SetUp();
        EXPECT_EQ(call(16, std::string(c.script)), c.result);
        c.check(entries_.data(), marks_, header_[0]);
    }
}

TEST_F(RefFiles, LayerButtonsWriteTheStatesBack) {
    // Layer 1 of the first reference: V and S, then S off (1), then V off (0); layer 2 of
    // the second, hidden, is made selectable from its second row.
    EXPECT_EQ(call(16, " cellbutton 1000 3 9\n expect cell 1000 2 9 V\n expect cell 1000 3 9 ..\n"
                       " cellbutton 1000 2 9\n expect cell 1000 3 9 ..\n cellbutton 1000 5 10\n press 1\n"),
              1);
    // states_ is the caller's buffer behind the entry's states pointer, so these values show that
    // the dialog wrote through it.
    EXPECT_EQ(states_[0][1], 0);
    EXPECT_EQ(states_[1][2], 2);
}

TEST_F(RefFiles, PathsAlwaysEndInAZeroAndALongOneIsRefused) {
    // The fields hold the first reference's path and its zero. That entry's path came in
    // without a zero and goes back ended by one; a longer name typed is refused.
    const std::string a = path("a.zrd");
    // Leaves room for exactly a.size() characters and the zero: b.zrd is as long as a.zrd and just
    // fits, abcdef.zrd is five characters too long.
    header_[3] = static_cast<int16_t>(a.size() + 1);
    // Filling all 260 bytes before the path goes in leaves no zero anywhere in the field, so
    // reading it as a plain string would run past the path.
    std::memset(entries_[0].file, 'x', 260);
    std::memcpy(entries_[0].file, a.data(), a.size());
    // The file exists, so the refusal comes from its length and not from a missing path.
    write(path("abcdef.zrd"), "x");
    const std::string refusal =
        "The path is longer than " + std::to_string(a.size()) + " characters, please enter a shorter one";
    EXPECT_EQ(call(16, " cell 1000 4 1 abcdef\n answer ok \"" + refusal + "\"\n cell 1000 2 3 5\n"
                       " cell 1000 4 1 b\n press 1\n"),
              1);
    EXPECT_EQ(std::string(entries_[0].file), a);
    EXPECT_EQ(std::string(entries_[1].file), path("b.zrd"));
}

TEST_F(RefFiles, CancelAfterARowActionPutsTheFirstCallsTableBack) {
    // Flag 16 makes this a first call, whose incoming table Cancel must be able to restore; flag
    // 128 below continues from it.
    EXPECT_EQ(call(16, " cell 1000 4 3 90\n cellbutton 1000 4 2\n"), 901);
    EXPECT_EQ(entries_[1].rotation, 90);
    // The caller moves the reference; Cancel on the next call undoes both.
    entries_[1].x = 500;
    EXPECT_EQ(call(128, " expect cell 1000 4 3 90\n press 2\n"), 2);
    EXPECT_EQ(entries_[1].rotation, 0);
    EXPECT_EQ(entries_[1].x, 0);
    EXPECT_EQ(marks_[1], 0);
    // Cancel on a first call writes nothing, not even the marks.
    marks_[0] = 7;
    // With flag 16 again this is a new first call. The emptied file would drop a reference, but
    // after Cancel the count is still 2 and the mark still 7.
    EXPECT_EQ(call(16, " cell 1000 2 1 \"\"\n press 2\n"), 2);
    EXPECT_EQ(marks_[0], 7);
    EXPECT_EQ(header_[0], 2);
    // No parent: nothing shown.
    int16_t f = 16;
    EXPECT_EQ(CDlgReferenceFiles(header_, entries_.data(), items_.data(), marks_, &f, HWND(0x7FFFFF)) & 0xFFFF, 3);
}

}  // namespace
