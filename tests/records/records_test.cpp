/*
 * Checks how drawings and their views are made, named, numbered, switched between and closed. An
 * entry in the list at dwg_list_head ties a krd to its settings and views, and the set in use is
 * reached through cur_krd, cur_krv, cur_settings and cur_entry. The tests set flags in app, call a
 * shell function and compare those globals afterwards. Messages are read back from shown_boxes,
 * and handles such as 0x200 are plain numbers, not windows.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "shell/dde.h"
#include "shell/drawing_context.h"
#include "display/view_state.h"
#include "shell/dispatch.h"
#include "shell/menus.h"
#include "core/settings_ini.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "win32.h"
#include "input/rubber_band.h"
#include "core/memory.h"
#include "../settings/ctbr_recorder.h"
#include "kro_constants.h"
#include "../settings/ctbr_recorder.inc"  // the recording stand-in for Quillan's exports
#include "zrd/drawing_files.h"

namespace {

// Null means the record is not in the list of open drawings, which is how a temporary context is
// told from an open one.
krdlist* entry_of(const krd* d) {
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        if (e->drawing == d) return e;
    return nullptr;
}

int drawing_count() {
    int n = 0;
    for (krd* d = dwg_next(nullptr); d != nullptr; d = dwg_next(d)) ++n;
    return n;
}

// Finds the entry that owns the view, because the title is built from both. A view in no entry
// gives "?".
std::string title_of(const krv* v) {
    char title[300];
    for (krdlist* e = dwg_list_head; e != nullptr; e = e->next)
        for (dwg_view_entry* w = e->views; w != nullptr; w = w->next)
            if (w->view == v) {
                view_title_format(e->drawing, v, title, sizeof title);
                return title;
            }
    return "?";
}

}  // namespace

// Tests start from the fixture's untitled drawing, which is current and the only one in the list
// until they open more.
class Records : public DrawingTest {};

// The templates are filled before open_drawing because a new drawing copies them as it opens. What
// belongs to one store is set afresh: the template's id_counter of 500 still gives 1.
TEST_F(Records, ANewDrawingStartsFromTheTemplates) {
    close_all_drawings();
    settings_template.snap_angle = 150;
    settings_template.text_height = 77;
    settings_template.id_counter = 500;
    krd_template.max_x = 5000000;
    krd_template.nested_snap = 1;
    krv_template.scale = 2.5;
    krv* v = open_drawing(0x321);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(cur_settings->snap_angle, 150);
    EXPECT_EQ(cur_settings->text_height, 77);
    EXPECT_EQ(cur_settings->id_counter, 1);     // a fresh store
    EXPECT_EQ(cur_settings->current_color, 1);  // set with the layer defaults
    EXPECT_EQ(cur_settings->open_time, time_minutes_now());
    EXPECT_EQ(cur_krd->max_x, 5000000);
    EXPECT_EQ(cur_krd->nested_snap, 1);
    EXPECT_EQ(cur_krv->scale, 2.5);
    EXPECT_EQ(cur_krv->window, HWND(0x321));
    EXPECT_EQ(cur_krv->view_number, 0);
    // What the drawing record owns was made for it.
    EXPECT_EQ(cur_krd->layer_count, 256);
    EXPECT_EQ(cur_krd->layers[1].visible, 1);
    EXPECT_EQ(cur_krd->layers[1].selectable, 1);
    EXPECT_EQ(cur_krd->layers[1].style, -1);
    EXPECT_STREQ(cur_krd->layer_names[7], "Layer 7");
    EXPECT_EQ(cur_krd->selection->flags, 0x200);
    EXPECT_EQ(cur_krd->selection->capacity, 1000);
    EXPECT_EQ(cur_krd->selection->vcapacity, 1000);
    EXPECT_EQ(cur_krd->selection->run_start, -1);
    EXPECT_EQ(cur_krd->texture_settings[0], 100);
    EXPECT_EQ(cur_krd->grid_settings[0], KRO_FALSE);
    EXPECT_NE(cur_krd->glyph_buffer, nullptr);
    EXPECT_NE(cur_krd->pages, nullptr);
    EXPECT_EQ(cur_krd->ref_stream_file, -1);
    EXPECT_EQ(cur_krd->building_id, kNoObject);
    EXPECT_EQ(app->context_valid, 1);

    // A drawing becomes the template without anything of its own.
    std::strcpy(cur_krd->file_name, "C:\\plans\\house");
    // The copy must drop what the record owns. If it kept the layers, selection or pages pointers,
    // the template would point into memory that the open drawing still owns.
    dwg_to_template(cur_krd);
    EXPECT_EQ(krd_template.max_x, 5000000);
    EXPECT_EQ(krd_template.layers, nullptr);
    EXPECT_EQ(krd_template.selection, nullptr);
    EXPECT_EQ(krd_template.pages, nullptr);
    EXPECT_STREQ(krd_template.file_name, "");
    EXPECT_EQ(krd_template.ref_stream_file, -1);
    cur_settings->grid_x = 48;
    settings_to_template(cur_settings);
    EXPECT_EQ(settings_template.grid_x, 48);
}

TEST_F(Records, NamesOfNewDrawings) {
    const std::string first = cur_krd->file_name;
    ASSERT_EQ(first.rfind("Untitled", 0), 0u);
    // The first name carries no digits and counts as 1, so "Untitled" is followed by "Untitled2".
    // Otherwise the digits begin at index 8, the length of "Untitled".
    const int n = first == "Untitled" ? 1 : std::stoi(first.substr(8));
    open_drawing(0x200);
    EXPECT_EQ(std::string(cur_krd->file_name), "Untitled" + std::to_string(n + 1));
    std::strcpy(app->pending_drawing_path, "C:\\plans\\House.zrd");
    app->new_drawing = 1;
    ASSERT_EQ(dwg_create(HWND(0x300)), 1);
    EXPECT_STREQ(cur_krd->file_name, "C:\\plans\\House");
    EXPECT_EQ(title_of(cur_krv), "house");
}

// There are 99 numbers, so 120 rounds are sure to wrap. Each drawing is removed before the next
// one opens, yet its number is not given out again at once, because numbering goes on from the
// last one given.
TEST_F(Records, DrawingNumbersAreNotReusedWhileOpen) {
    const int kept = cur_krd->drawing_number;
    std::vector<int> seen;
    for (int i = 0; i < 120; ++i) {
        ASSERT_NE(open_drawing(0x400 + i), nullptr);
        const int number = cur_krd->drawing_number;
        EXPECT_NE(number, kept);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 99);
        EXPECT_STREQ(cur_krd->number_text, std::to_string(number).c_str());
        seen.push_back(number);
        ASSERT_EQ(dwg_remove(cur_entry), 1);
    }
    // Numbers run 1 to 99 and wrap, stepping over the one still open.
    for (size_t i = 1; i < seen.size(); ++i) {
        // After 42 comes 42 % 99 + 1 = 43, and after 99 comes 1. If that number is still open, one
        // more step is taken: with kept = 1, 99 is followed by 2.
        int expect = seen[i - 1] % 99 + 1;
        if (expect == kept) expect = expect % 99 + 1;
        EXPECT_EQ(seen[i], expect) << i;
    }
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 98u);
}

TEST_F(Records, ContextSwitchBetweenTwoDrawings) {
    krv* va = cur_krv;
    krd* da = cur_krd;
    add_node(1, 0, 0);
    const KRO_OSL_OBJECT first{1, 0, 0};
    osl_add(da->selection, &first, 1);
    krv* vb = open_drawing(0x200);
    krd* db = cur_krd;
    ASSERT_NE(da, db);

    EXPECT_EQ(kr_contextswitch(), 0);  // nothing pending
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0], "kr_contextswitch, not in a state to switch");

    app->selection_changed = 0;
    app->view_has_focus = 1;
    // Posting marks the switch as pending; kr_contextswitch then moves all four current pointers
    // together and clears the flag.
    contextswitch_post(va, 7);
    EXPECT_EQ(app->context_switch_pending, 1);
    EXPECT_EQ(kr_contextswitch(), 1);
    EXPECT_EQ(cur_krv, va);
    EXPECT_EQ(cur_krd, da);
    EXPECT_EQ(cur_settings, entry_of(da)->settings);
    EXPECT_EQ(cur_entry, entry_of(da));
    EXPECT_EQ(app->context_switch_pending, 0);
    // Only one of the two has a selection: the menus that need one were refreshed.
    EXPECT_EQ(app->selection_changed, 0);
    EXPECT_EQ(ctbr_record::enabled(1120), 1);
    app->view_has_focus = 0;

    // A drawing kept in 3D makes the switch change the program's mode.
    db->mode_3d = 1;
    // The program is in 2D while db is marked 3D, so this switch must also run the mode change,
    // which shows in current_command.
    app->mode_3d = 0;
    contextswitch_post(vb, 0);
    EXPECT_EQ(kr_contextswitch(), 1);
    EXPECT_EQ(cur_krd, db);
    EXPECT_EQ(app->current_command, IDM_SWITCH);
    EXPECT_EQ(app->mode_3d, 1);

    krv stranger{};
    contextswitch_post(&stranger, 0);
    EXPECT_EQ(kr_contextswitch(), 0);
    EXPECT_EQ(shown_boxes().back(), "kr_contextswitch, can't find krv");
    EXPECT_EQ(cur_krd, db);
    // Cleared by hand, so that the end of the test does not depend on what a failed switch does
    // with the flag.
    app->context_switch_pending = 0;
}

// kr_viewswitch needs no post and saves the context it leaves, so each successful call needs its
// own kr_viewrestore. The depth is the index of the top saved context: -1 with nothing saved, 3
// when all four places are taken.
TEST_F(Records, ViewSwitchStackIsFourDeep) {
    krv* va = cur_krv;
    krd* da = cur_krd;
    krv* vb = open_drawing(0x200);
    krd* db = cur_krd;
    db->draw_all_views = 1;
    contextswitch_post(va, 0);
    kr_contextswitch();
    for (int i = 0; i < 4; ++i) {
        // The targets run vb, va, vb, va at depths 0 to 3, so the loop ends on da with the stack
        // full.
        ASSERT_EQ(kr_viewswitch(i % 2 ? va : vb), 1) << i;
        EXPECT_EQ(kr_viewswitch_depth(), i);
    }
    EXPECT_EQ(cur_krd, da);
    const size_t before = shown_boxes().size();
    // Refused calls must save nothing, or the restores below would come out a step off.
    EXPECT_EQ(kr_viewswitch(vb), 0);
    EXPECT_EQ(kr_viewswitch(vb), 0);
    EXPECT_LE(shown_boxes().size(), before + 1);  // the message is shown once in a run
    if (shown_boxes().size() == before + 1) {
        EXPECT_EQ(shown_boxes().back(), "kr_viewswitch, multiple view switch attempted");
    }
    for (int i = 3; i >= 0; --i) {
        // Checked before each restore: i = 3 still sees da, the last target, i = 2 sees db, and va
        // is back only after the restore at i = 0.
        EXPECT_EQ(cur_krd, i % 2 ? da : db);
        ASSERT_EQ(kr_viewrestore(), 1);
    }
    EXPECT_EQ(cur_krv, va);
    EXPECT_EQ(cur_krd, da);
    EXPECT_EQ(db->draw_all_views, 1);  // switched off while switched to, then restored
    EXPECT_EQ(kr_viewrestore(), 0);
    EXPECT_EQ(shown_boxes().back(), "kr_viewrestore, validity check failed");

    krv stranger{};
    EXPECT_EQ(kr_viewswitch(&stranger), 0);
    EXPECT_EQ(kr_viewswitch_depth(), -1);
    EXPECT_EQ(cur_krv, va);
}

TEST_F(Records, TemporaryContextForReferenceDrawings) {
    krv* outer_v = cur_krv;
    krd* outer_d = cur_krd;
    // An empty name gives an empty temporary drawing, numbered 0 and kept out of the list. The
    // outer context is put aside, readable through temp_context_get, until kr_tempdelete brings it
    // back.
    ASSERT_EQ(kr_tempload(""), KRO_OK);
    EXPECT_NE(cur_krd, outer_d);
    EXPECT_EQ(entry_of(cur_krd), nullptr);  // not an open drawing
    EXPECT_STREQ(cur_krd->file_name, "Untitled:0");
    EXPECT_EQ(cur_krd->drawing_number, 0);
    const object_id id = add_node(1, 5, 5);  // the temporary drawing has a store of its own
    EXPECT_EQ(id, 1);
    krv* v;
    krd* d;
    settings_record* s;
    temp_context_get(&v, &d, &s);
    EXPECT_EQ(v, outer_v);
    EXPECT_EQ(d, outer_d);
    // The refused load leaves the first temporary drawing and the saved context alone, so one
    // kr_tempdelete is enough.
    EXPECT_EQ(kr_tempload(""), KRO_ERROR);  // one temporary context at a time
    EXPECT_EQ(kr_tempdelete(), 1);
    EXPECT_EQ(cur_krv, outer_v);
    EXPECT_EQ(cur_krd, outer_d);
    EXPECT_EQ(app->context_valid, 1);

    // A drawing that cannot be read is reported and not passed off as loaded; one that
    // is not there is not passed off either.
    char folder[] = "/tmp/krrecXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string damaged = std::string(folder) + "/DAMAGED.ZRD";
    std::FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a drawing", f);
    std::fclose(f);
    // A load that fails on its file still leaves the temporary context current, whether the file
    // is damaged or missing. kr_tempdelete must follow this error too, or cur_krd stays on the
    // temporary drawing.
    EXPECT_EQ(kr_tempload(damaged.c_str()), KRO_ERROR);
    std::remove(damaged.c_str());
    rmdir(folder);
    ASSERT_FALSE(shown_boxes().empty());
    EXPECT_EQ(shown_boxes().back(), "Cannot load reference drawing");
    EXPECT_NE(cur_krd, outer_d);
    EXPECT_EQ(kr_tempdelete(), 1);
    EXPECT_EQ(kr_tempload("C:\\refs\\missing.zrd"), KRO_ERROR);
    EXPECT_NE(cur_krd, outer_d);
    object_header* r = nullptr;
    app->walk_restart = 1;
    EXPECT_EQ(obj_walk_next(&r, 1), kStoreOff);  // left empty
    EXPECT_EQ(kr_tempdelete(), 1);
    EXPECT_EQ(cur_krd, outer_d);
}

// This switch needs no post, and a pending one makes it refuse. The program's mode follows the
// drawing switched to: 0 for va, 1 for vb.
TEST_F(Records, TemporarySwitchAndItsChecks) {
    krv* va = cur_krv;
    krv* vb = open_drawing(0x200);
    cur_krd->mode_3d = 1;
    app->mode_3d = 0;
    EXPECT_EQ(kr_temp_contextswitch(va), 1);
    EXPECT_EQ(cur_krv, va);
    EXPECT_EQ(app->mode_3d, 0);
    EXPECT_EQ(kr_temp_contextswitch(vb), 1);
    EXPECT_EQ(app->mode_3d, 1);
    krv stranger{};
    EXPECT_EQ(kr_temp_contextswitch(&stranger), 0);
    EXPECT_EQ(shown_boxes().back(), "kr_temp_contextswitch, can't find krv");
    app->context_switch_pending = 1;
    EXPECT_EQ(kr_temp_contextswitch(va), 0);
    EXPECT_EQ(shown_boxes().back(), "kr_temp_contextswitch, not in a state to switch");
    app->context_switch_pending = 0;
    EXPECT_EQ(cur_krv, vb);
    kr_updwintext(dwg_next(nullptr));  // not the current drawing
    EXPECT_EQ(shown_boxes().back(), "kr_updwintext, krd not current, what happened??");
}

// new_drawing decides what dwg_create does: 1 makes a drawing, 0 adds a window to the current one.
// A lone view has number 0; a second window makes them 1 and 2, so the first window's text must be
// rewritten as well.
TEST_F(Records, WindowsOfOneDrawingAreNumbered) {
    // Real windows, so that their texts can be read back.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RecordsTestChild";
    RegisterClass(&wc);
    const HWND w1 = CreateWindow("RecordsTestChild", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    const HWND w2 = CreateWindow("RecordsTestChild", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    auto text = [](HWND w) {
        char buf[300];
        GetWindowText(w, buf, sizeof buf);
        return std::string(buf);
    };
    close_all_drawings();
    std::strcpy(app->pending_drawing_path, "C:\\Plans\\House.zrd");
    app->new_drawing = 1;
    ASSERT_EQ(dwg_create(w1), 1);
    krv* first = cur_krv;
    EXPECT_EQ(text(w1), "house");
    app->new_drawing = 0;
    ASSERT_EQ(dwg_create(w2), 1);
    krv* second = cur_krv;
    EXPECT_EQ(first->view_number, 1);
    EXPECT_EQ(second->view_number, 2);
    EXPECT_EQ(text(w1), "house:1");
    EXPECT_EQ(text(w2), "house:2");
    EXPECT_EQ(view_next(nullptr), first);
    EXPECT_EQ(view_next(first), second);
    EXPECT_EQ(view_next(second), nullptr);
    EXPECT_EQ(view_in_current_dwg(first), 1);
    EXPECT_EQ(drawing_count(), 1);
    // Closing one window leaves the other without a number.
    EXPECT_EQ(kr_closewindow(second, 0), 0);
    EXPECT_EQ(drawing_count(), 1);
    EXPECT_EQ(first->view_number, 0);
    EXPECT_EQ(text(w1), "house");
    // The views go while their windows still exist, and UnregisterClass fails as long as a window
    // of the class is left.
    close_all_drawings();
    DestroyWindow(w1);
    DestroyWindow(w2);
    UnregisterClass("RecordsTestChild", HINSTANCE());
}

// kr_closewindow returns 0 both when nothing closes and when the drawing goes, so the result
// cannot tell them apart and the drawing count is checked instead.
TEST_F(Records, ClosingTheLastWindow) {
    krv* only = cur_krv;
    app->current_command = 0;
    // A new empty drawing must open first; no window can be made yet, so nothing closes.
    EXPECT_EQ(kr_closewindow(only, 0), 0);
    EXPECT_EQ(shown_boxes().back(), "kr_closewindow, cannot create new window");
    EXPECT_EQ(drawing_count(), 1);
    // While Exit runs the last drawing simply goes.
    app->current_command = 1203;
    EXPECT_EQ(kr_closewindow(only, 1), 0);
    EXPECT_EQ(drawing_count(), 0);
    EXPECT_EQ(cur_krd, nullptr);
    EXPECT_EQ(view_list_head, nullptr);
    app->current_command = 0;
}

TEST_F(Records, OpeningReusesAnUntouchedUntitledDrawing) {
    krd* d = cur_krd;
    // The untitled record is renamed in place, so cur_krd and the drawing count stay the same. The
    // name is stored without its extension.
    EXPECT_EQ(dwg_open_window("C:\\Work\\Plan.DWG"), 1);
    EXPECT_EQ(cur_krd, d);
    EXPECT_STREQ(d->file_name, "C:\\Work\\Plan");
    // A DWG has file_type 2, whereas dwg_name_ext uses 1 for DWG and 2 for DXF, so the two
    // numberings must not be mixed.
    EXPECT_EQ(d->file_type, 2);
    EXPECT_EQ(drawing_count(), 1);
    // Outside the drawing folder the title shows the folder (without the drive).
    EXPECT_EQ(title_of(cur_krv), "\\work\\plan.dwg");
    // Named now: another window would be needed, and none can be made yet.
    EXPECT_EQ(dwg_open_window("C:\\Work\\Other.zrd"), 0);
    EXPECT_EQ(cur_krd, d);

    HWND w;
    // Case is ignored. 1 means the same file, 2 the same path with another extension, and 0 no
    // match.
    EXPECT_EQ(dwg_find_open("c:\\work\\plan.dwg", &w), 1);
    EXPECT_EQ(w, cur_krv->window);
    EXPECT_EQ(dwg_find_open("C:\\WORK\\PLAN.DXF", &w), 2);
    EXPECT_EQ(dwg_find_open("C:\\work\\elsewhere.zrd", &w), 0);
    EXPECT_EQ(dwg_name_in_use("c:\\work\\plan.dwg"), 0);  // the current drawing does not count
    open_drawing(0x200);
    EXPECT_EQ(dwg_name_in_use("c:\\work\\plan.dwg"), 1);
}

TEST(DrawingNames, ExtensionsAreSwapped) {
    // type is the extension wanted (0 zrd, 1 DWG, 2 DXF), and result is the same code for the one
    // the source had. A name with no known extension, or one as short as "ab", gives -1 and is
    // copied unchanged.
    struct Case {
        const char* source;
        int type;
        const char* target;
        int result;
    };
    const Case cases[] = {
        {"C:\\a\\plan.ZRD", 1, "C:\\a\\plan.DWG", 0}, {"plan.dxf", 0, "plan.zrd", 2},
        {"PLAN.DWG", 2, "PLAN.DXF", 1},               {"notes.txt", 1, "notes.txt", -1},
        {"ab", 1, "ab", -1},
    };
    for (const Case& c : cases) {
        char target[260];
        EXPECT_EQ(dwg_name_ext(c.source, target, c.type), c.result) << c.source;
        EXPECT_STREQ(target, c.target);
    }
}

TEST(SharedBuffers, AllocatedAtFrameCreation) {
    ASSERT_EQ(app_alloc_buffers(), 1);
    EXPECT_NE(app->io_buffer, nullptr);
    EXPECT_NE(app->hidden_line_record, nullptr);
    EXPECT_NE(app->aux_work, nullptr);
    ASSERT_NE(app->sql_statement, nullptr);
    EXPECT_STREQ(app->sql_statement, "");
    EXPECT_EQ(dwg_list_head, nullptr);
    for (void* p : {static_cast<void*>(app->io_buffer), app->hidden_line_record, static_cast<void*>(app->aux_work),
                    static_cast<void*>(app->sql_statement)})
        mem_free(p);
}

TEST(ViewSlots, ClearingEmptiesEverySavedViewAndNothingElse) {
    // Filling with 0x5A, which is neither of the values written by the clearing, makes any byte
    // touched outside the expected fields show up by its offset.
    std::vector<unsigned char> bytes(sizeof(settings_record), 0x5A);
    auto* s = reinterpret_cast<settings_record*>(bytes.data());
    view_slots_clear(s);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Ten windows of 16 bytes take up offsets 64 to 223. The offsets are literal, so moving
        // fields in settings_record means changing them here.
        const bool window = i >= 64 && i < 224;  // the ten 2D windows
        // Ten views of 96 bytes start at 504: bytes 592 and 688 both give 88, one view apart.
        // Below 504 the unsigned subtraction wraps, which does no harm because kind also tests i
        // >= 504.
        const size_t in_view = (i - 504) % 96;
        const bool kind = i >= 504 && i < 1464 && (in_view == 88 || in_view == 89);  // 3D projection kinds
        const unsigned char want = window ? 0x00 : kind ? 0xFF : 0x5A;
        ASSERT_EQ(bytes[i], want) << "byte " << i;
    }
}
