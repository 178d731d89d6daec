// The command dispatcher: the mode check, the table of handlers with their flags, and
// the commands that depend on the selection.
#include "store/assoc_records.h"
#include "shell/dispatch.h"

#include "api/api_edit.h"
#include "api/api_messages.h"
#include "draw/bubble_grid.h"
#include "clipboard/clip_paste_special.h"
#include "dimension/assoc_edits.h"
#include "display/draw_lists.h"
#include "plot/plot_command.h"
#include "plot/plot_log.h"
#include "plot/plot_setup.h"
#include "plot/plot_text.h"
#include "query/properties.h"
#include "shell/nested_commands.h"
#include "store/osl_interface.h"
#include "api/api_attr_edit.h"
#include "store/object_queries.h"
#include "api/api_moves.h"
#include "views/view_api.h"
#include "core/menus.h"
#include "core/message_boxes.h"
#include "kro_records.h"
#include "macro/macro_bar.h"
#include "macro/macro_windows.h"
#include "win32.h"
#include "edit/undo_replay.h"
#include "attributes/propfilter_file.h"
#include "attributes/attribute_commands.h"
#include "draw/circle_commands.h"
#include "draw/cline_commands.h"
#include "draw/contour_command.h"
#include "draw/curve_commands.h"
#include "edit/edit_arcs.h"
#include "edit/edit_commands.h"
#include "edit/edit_extrude.h"
#include "edit/edit_vertex_commands.h"
#include "edit/break_commands.h"
#include "edit/corner_commands.h"
#include "draw/divide_command.h"
#include "draw/dline_command.h"
#include "draw/draw3d_commands.h"
#include "draw/line_commands.h"
#include "edit/offset_commands.h"
#include "edit/trim_commands.h"
#include "edit/segment_alter.h"
#include "dimension/dim_setup.h"
#include "dimension/dim_setup_dialogs.h"
#include "dimension/dim_commands.h"
#include "display/line_styles.h"
#include "display/palette.h"
#include "display/view_map.h"
#include "render/render_commands.h"
#include "display/drawers.h"
#include "display/gdi_layer.h"
#include "display/redraw.h"
#include "display/scan3d.h"
#include "display/screen_font.h"
#include "views/view_commands.h"
#include "display/workplane.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "render/render_records.h"
#include "exchange/binder.h"
#include "files/mail.h"
#include "files/trans_batch.h"
#include "files/trans_file.h"
#include "shell/defdwg.h"
#include "core/drawing_records.h"
#include "shell/drawing_context.h"
#include "shell/cmdline.h"
#include "core/dialog_centre.h"
#include "shell/windows.h"
#include "core/number_entry.h"
#include "input/digitizer.h"
#include "shell/dde.h"
#include "core/memory.h"
#include "shell/menus.h"
#include "shell/status_bar.h"
#include "input/nested.h"
#include "store/osl.h"
#include "quillan.h"
#include "lumerk.h"
#include "macro/recording.h"
#include "macro/macro_commands.h"
#include "ole/ole_commands.h"
#include "query/query_commands.h"
#include "settings/layer_dialogs.h"
#include "settings/drawing_dialogs.h"
#include "settings/settings_dialogs.h"
#include "settings/settings_options.h"
#include "files/file_commands.h"
#include "store/layer_file.h"
#include "files/file_load_save.h"
#include "settings/font_slots.h"
#include "clipboard/clip_commands.h"
#include "store/app_data.h"
#include "store/aux_records.h"
#include "zrd/drawing_files.h"
#include "store/ref_records.h"
#include "zrd/zrd.h"
#include "store/undo.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_attr_grids.h"
#include "symbols/symbol_commands.h"
#include "text/text_commands.h"
#include "textures/texture_commands.h"

namespace {

// Flags of a row.
constexpr uint8_t P = 1;  // not while recorded dialog input is played back
// No row combines C with S: the emptying comes before the selection check, so such a command would
// find nothing to work on.
constexpr uint8_t C = 2;  // the selection is emptied first
// The check is made in process_command, so a handler with this flag is not entered while the
// selection is empty. A row without it leaves an empty selection to its handler.
constexpr uint8_t S = 4;  // runs only with a selection

// The string number of the message shown when a row flagged S is chosen with an empty selection.
constexpr int kMsgNothingSelected = 2402;

using handler = int32_t (*)(int16_t id);

// One range of command ids, both ends included, that shares a handler and its flags. A single
// command has first equal to last. The handler gets the id, so one function can serve a whole
// range and tell its commands apart.
struct row {
    int16_t first, last;
    uint8_t flags;
    handler run;
};

// The lambdas capture nothing and so convert to the plain function pointer in row. Wrapping the
// call, instead of storing the function's address, lets the handlers differ in parameter and
// return types, as long as the result converts to int32_t.
#define WITH_ID(f) [](int16_t id) -> int32_t { return f(id); }
#define NO_ID(f) [](int16_t) -> int32_t { return f(); }
// The arguments are evaluated each time the command runs, not when the table is set up. The
// printer setup row relies on this: it reads app->frame_window at the moment of the call.
#define WITH(f, ...) [](int16_t) -> int32_t { return f(__VA_ARGS__); }
// For functions without a usable result: returning f() from the lambda would not compile if f
// returns void, so the call stands alone and 0 is returned.
#define WITH_VOID(f)         \
    [](int16_t) -> int32_t { \
        f();                 \
        return 0;            \
    }

// find_row takes the first row that holds the id, so order matters where ranges overlap. The range
// 500-899 near the end covers 580, 663, 672, 677 and others that have rows of their own; those
// must stay above it, or view_nested_command would get them. Some commands appear twice, such as
// undo as 1139 and 2081, because process_command refuses ids 1000-1799 in 3D mode and 2000-2799 in
// 2D mode. A new command for both modes needs an id in each range or one outside them.
const row kTable[] = {
    {1000, 1000, P | C, WITH_ID(cmd_draw_line)},
    {1085, 1088, P | C, WITH_ID(cmd_draw_line)},
    {1001, 1001, P | C, WITH_ID(cmd_draw_2line)},
    {1002, 1002, P | C, WITH_ID(cmd_draw_rectangle)},
    {1005, 1008, P | C, WITH_ID(cmd_draw_circle)},
    {1010, 1012, P | C, WITH_ID(cmd_draw_arc)},
    {1014, 1016, P | C, WITH_ID(cmd_draw_curve)},
    {1017, 1017, P | C, WITH_ID(cmd_draw_text)},
    {1018, 1018, P | C, WITH_ID(ttext_place_cmd)},
    {1027, 1027, P | C, WITH_ID(cmd_draw_node)},
    {1029, 1031, P | C, WITH_ID(cmd_draw_ellipse)},
    {1033, 1036, P | C, WITH_ID(cmd_draw_polygon)},
    {1039, 1040, P, WITH_ID(cmd_offset)},
    {1042, 1042, P | C, NO_ID(cmd_construction)},
    {1055, 1055, P | C, WITH_ID(cmd_fillet)},
    {1056, 1056, P, WITH_ID(cmd_chamfer)},
    {1065, 1074, P | C, WITH_ID(dim_cmd)},
    {1075, 1075, P, WITH_ID(dim_setup_sheet_command)},
    {1081, 1084, P | C, WITH_ID(cmd_bubble_grid)},
    {1089, 1089, P | S, WITH_ID(cmd_divide)},
    {1090, 1090, S, NO_ID(cmd_area_fill)},
    {1092, 1094, 0, WITH_ID(texture_cmd)},
    {1106, 1106, P, WITH_ID(sym_place_cmd)},
    {1107, 1107, P | S, WITH(sym_make_cmd, 0)},
    {1108, 1108, 0, WITH_ID(sym_attributes_cmd)},
    {2063, 2063, 0, WITH_ID(sym_attributes_cmd)},
    {1109, 1109, P | S, WITH_ID(sym_replace_cmd)},
    {1110, 1111, P | S, [](int16_t id) -> int32_t { return sym_expand_cmd(id, 4); }},
    {1112, 1112, 0, WITH_ID(sym_count_cmd)},
    {2067, 2067, 0, WITH_ID(sym_count_cmd)},
    {1113, 1113, P | S, WITH(sym_make_cmd, 1)},
    {1114, 1115, P | S, [](int16_t id) -> int32_t { return sym_expand_cmd(id, 6); }},
    {1116, 1116, P, NO_ID(spell_check_cmd)},
    {1120, 1120, P | S, WITH_ID(cmd_move)},
    {1130, 1133, P | S, WITH_ID(cmd_copy)},
    {1139, 1139, P, WITH_VOID(undo_apply)},
    {2081, 2081, P, WITH_VOID(undo_apply)},
    {1140, 1140, P | S, WITH_ID(cmd_delete_selection)},
    {2100, 2100, P | S, WITH_ID(cmd_delete_selection)},
    {1141, 1141, P | S, WITH_ID(cmd_rotate)},
    {1142, 1142, P | S, WITH_ID(cmd_scale)},
    {1143, 1143, P, WITH_ID(cmd_add_vertex)},
    {1144, 1144, P, WITH_ID(cmd_move_vertex)},
    {1145, 1145, P, WITH_ID(cmd_delete_vertex)},
    {1146, 1146, P, WITH_ID(cmd_break)},
    {1147, 1147, P | S, WITH_ID(cmd_trim_fence)},
    {1148, 1152, P, WITH_ID(cmd_fix_parallel)},
    {1153, 1153, P, WITH_VOID(redo_apply)},
    {2082, 2082, P, WITH_VOID(redo_apply)},
    {1154, 1154, P, WITH_ID(cmd_open_segment)},
    {1155, 1155, P, WITH_ID(cmd_close_segment)},
    {1156, 1156, P, WITH_ID(cmd_delete_segment)},
    {1157, 1157, P, WITH_ID(cmd_extend_trim)},
    {1158, 1158, 0, NO_ID(KroModifyMeasure)},
    {1159, 1159, 0, NO_ID(KroModifyTextOfAssocObjects)},
    {1160, 1160, P | S, WITH_ID(cmd_change_props)},
    {1164, 1166, P | S, WITH_ID(edit_text_cmd)},
    {1161, 1161, 0, WITH(assoc_change_refs_cmd, 0)},
    {1162, 1162, 0, WITH(assoc_change_refs_cmd, 1)},
    {1163, 1163, 0, NO_ID(assoc_make_static_cmd)},
    {1167, 1170, P | S, WITH_ID(cmd_align_2d)},
    {1173, 1176, P | S, WITH_ID(cmd_align_2d)},
    {1171, 1171, P | S, NO_ID(symattr_edit_cmd)},
    {1177, 1177, 0, NO_ID(symattr_defs_grid_cmd)},
    {1178, 1178, P | S, NO_ID(symattr_values_grid_cmd)},
    {1172, 1172, P, NO_ID(cmd_find)},
    {1180, 1180, 0, WITH(query_object_cmd, 0, nullptr, 0)},
    {1181, 1183, 0, WITH_ID(query_measure_cmd)},
    {1184, 1184, 0, WITH(query_size_cmd, 0, nullptr, 0)},
    {1185, 1185, P, WITH(cmd_trim_point, 0)},
    {1186, 1186, P, NO_ID(cmd_combine_lines)},
    {1187, 1187, P, NO_ID(cmd_explode_line)},
    {1188, 1188, P, NO_ID(cmd_move_segment)},
    {1189, 1189, P, NO_ID(cmd_move_arc_end)},
    {1190, 1190, P, NO_ID(cmd_change_radius)},
    {1191, 1191, P, NO_ID(cmd_change_angle)},
    {1192, 1192, P, NO_ID(cmd_change_bulge)},
    {1208, 1208, S, WITH_ID(attr_command)},
    {1210, 1211, S, WITH_ID(attr_command)},
    {1217, 1217, S, WITH_ID(attr_command)},
    {1227, 1228, S, WITH_ID(attr_command)},
    {1219, 1219, 0, WITH_ID(dbe_extract_command)},
    {1220, 1220, 0, WITH_ID(extrude_2d_osl)},
    {1230, 1230, 0, WITH_VOID(colors_command)},
    {2200, 2200, 0, WITH_VOID(colors_command)},
    {1231, 1231, 0, NO_ID(cursor_dialog_command)},
    {1232, 1232, 0, NO_ID(grid_dialog_command)},
    {1234, 1234, 0, NO_ID(paths_dialog_command)},
    {2204, 2204, 0, NO_ID(paths_dialog_command)},
    {1236, 1236, 0, NO_ID(select_dialog_command)},
    {2206, 2206, 0, NO_ID(select_dialog_command)},
    {1237, 1237, 0, NO_ID(unit_dialog_command)},
    {2207, 2207, 0, NO_ID(unit_dialog_command)},
    {1238, 1238, 0, NO_ID(misc_dialog_command)},
    {2208, 2208, 0, NO_ID(misc_dialog_command)},
    {1240, 1240, P | S, NO_ID(sym_export_cmd)},
    {1241, 1241, 0, NO_ID(font_load_command)},
    {2211, 2211, 0, NO_ID(font_load_command)},
    {1242, 1242, 0, NO_ID(linestyle_dialog_command)},
    {2212, 2212, 0, NO_ID(linestyle_dialog_command)},
    {1243, 1243, 0, NO_ID(drawing_dialog_command)},
    {2213, 2213, 0, NO_ID(drawing_dialog_command)},
    {1253, 1254, 0, WITH_ID(edit_paste_cmd)},
    {1832, 1832, 0, WITH_ID(edit_paste_cmd)},
    {1255, 1255, 0, NO_ID(ole_edit_links_dialog)},
    {1269, 1269, 0, WITH(ole_verb_popup, 1)},
    {1270, 1279, 0,
     [](int16_t id) -> int32_t {
         // The popup call with 0 goes first, and the row's result is that of cmd_activate_aux
         // alone. The row for 1269 makes the same call with 1.
         ole_verb_popup(0);
         return cmd_activate_aux(id);
     }},
    {1280, 1280, 0, WITH_ID(ole_insert_object)},
    {1281, 1281, 0, WITH_ID(ole_convert_to_static)},
    {1300, 1300, P,
     [](int16_t id) -> int32_t {
         // Id 1300 lies in the range refused in 3D mode, so through process_command this row is
         // reached only from 2D mode.
         switch_2d_3d_mode(id);
         return 0;
     }},
    {2300, 2300, P,
     [](int16_t id) -> int32_t {
         // The counterpart of 1300: id 2300 is refused in 2D mode, so this row is reached only
         // from 3D mode.
         switch_2d_3d_mode(id);
         return 0;
     }},
    {1800, 1800, 0,
     [](int16_t) -> int32_t {
         // A new drawing is not an edit of the one before.
         undo_off();
         // The result is held in a local so that undo_on runs whether or not the new window could
         // be made. Returning the call directly would leave undo switched off.
         const int32_t result = dwg_new_window();
         undo_on();
         return result;
     }},
    {1801, 1801, 0, NO_ID(file_save_current)},
    {1802, 1802, 0, NO_ID(olesrv_update_container)},
    {1803, 1804, 0, WITH(file_update_all_cmd, 0)},
    {1805, 1805, C, WITH_ID(file_pack_cmd)},
    {1806, 1806, 0, WITH(file_load_by_type, 1, 0, nullptr, nullptr)},
    {1807, 1808, 0, [](int16_t id) -> int32_t { return file_close_cmd(id, ""); }},
    {1809, 1809, 0, WITH(file_save_by_type, 1, 0, nullptr, nullptr)},
    {1810, 1811, 0, WITH_ID(file_reference_cmd)},
    {1812, 1812, 0, WITH_ID(plot_command)},
    {1813, 1813, 0, WITH(plot_printer_setup, app->frame_window)},
    {1814, 1815, 0, WITH_ID(mail_send)},
    {1816, 1816, 0, NO_ID(hpgl_get)},
    {1817, 1817, 0, WITH_ID(close_requested_view)},
    {1820, 1829, 0, WITH_ID(defdwg_load)},
    {1830, 1831, 0, WITH_ID(edit_copy_cut_cmd)},
    {1833, 1837, 0, WITH_ID(dde_command)},
    {1838, 1838, 0, NO_ID(attr_setup_command)},
    {1839, 1840, 0, WITH_ID(attr_post_command)},
    {1841, 1841, 0, WITH_ID(digt_device_setup)},
    {2203, 2203, 0, WITH_ID(digt_device_setup)},
    {1842, 1842, 0, WITH_ID(digt_utility)},
    {1843, 1843, 0, NO_ID(plot_log_export_csv)},
    {672, 672, 0, NO_ID(macro_run_command)},
    {677, 677, 0, NO_ID(macro_compile_command)},
    {1844, 1844, 0, NO_ID(macro_editor_close)},
    {1845, 1845, 0, NO_ID(macro_new_command)},
    {1846, 1846, 0, NO_ID(macro_open_command)},
    {1847, 1847, 0, NO_ID(cmdline_execute)},
    {1849, 1849, 0, NO_ID(symattr_report_cmd)},
    {1850, 1850, 0,
     [](int16_t) -> int32_t {
         // Without current settings the function is called with an empty database name instead of
         // reading through a null pointer.
         return attrdb_create_index(cur_settings ? cur_settings->db_name : "");
     }},
    {1851, 1851, P | C, NO_ID(cmd_curve_contour)},
    {1853, 1853, 0, [](int16_t id) -> int32_t { return trans_dxf_file(id, ""); }},
    {2185, 2185, 0, [](int16_t id) -> int32_t { return trans_dxf_file(id, ""); }},
    {1854, 1854, 0, NO_ID(trans_dwg_batch)},
    {2188, 2188, 0, NO_ID(trans_dwg_batch)},
    {1855, 1855, P, NO_ID(CTbrChangeToolbar)},
    {1860, 1860, P, NO_ID(tarnet_start)},
    {1861, 1861, P, NO_ID(tarnet_export)},
    {1862, 1862, P, NO_ID(tarnet_import)},
    {2000, 2000, P | C, WITH_ID(cmd_draw_3dline)},
    {2001, 2001, P | C, WITH_ID(cmd_draw_3dface)},
    {2002, 2002, P | C, WITH_ID(cmd_draw_3dnode)},
    {2061, 2061, P, WITH_ID(sym3_place_cmd)},
    {2062, 2062, P | S, WITH(sym3_make_cmd, 0)},
    {2064, 2064, P, WITH_ID(sym_replace_cmd)},
    {2065, 2066, P, [](int16_t id) -> int32_t { return sym3_expand_cmd(id, 5); }},
    {2068, 2068, P | S, WITH(sym3_make_cmd, 1)},
    {2069, 2070, P, [](int16_t id) -> int32_t { return sym3_expand_cmd(id, 7); }},
    {2080, 2080, P | S, WITH_ID(cmd_move_3d)},
    {2090, 2090, P | S, WITH_ID(cmd_copy_3d)},
    {2101, 2101, P | S, WITH_ID(cmd_rotate_3d)},
    {2110, 2115, P | S, WITH_ID(cmd_align_3d)},
    {2120, 2120, P | S, WITH_ID(cmd_change_props_3d)},
    {2124, 2124, P | S, WITH_ID(cmd_change_props_3d)},
    {2125, 2125, 0, NO_ID(lib3d_add_vertex)},
    {2126, 2126, 0, NO_ID(lib3d_box)},
    {2127, 2127, 0, NO_ID(lib3d_copy_array)},
    {2128, 2128, 0, NO_ID(lib3d_delete_vertex)},
    {2129, 2129, 0, NO_ID(lib3d_dome)},
    {2130, 2130, 0, NO_ID(lib3d_explode)},
    {2131, 2131, 0, NO_ID(lib3d_fustrum)},
    {2132, 2132, 0, NO_ID(lib3d_join)},
    {2133, 2133, 0, NO_ID(lib3d_mid_point_snap)},
    {2134, 2134, 0, NO_ID(lib3d_move_vertex)},
    {2135, 2135, 0, NO_ID(lib3d_offset_line)},
    {2136, 2136, 0, NO_ID(lib3d_parallelogram)},
    {2137, 2137, 0, NO_ID(lib3d_parallel_lines)},
    {2138, 2138, 0, NO_ID(lib3d_prism)},
    {2139, 2139, 0, NO_ID(lib3d_query_distance)},
    {2141, 2141, 0, NO_ID(lib3d_tube)},
    {2142, 2142, 0, NO_ID(lib3d_torus)},
    {2143, 2143, 0, NO_ID(lib3d_wedge)},
    {2144, 2144, 0, NO_ID(lib3d_scale3d)},
    {2140, 2140, 0, WITH_ID(query3_object_cmd)},
    {2161, 2165, 0, WITH_ID(attr_command_3d)},
    {2180, 2180, 0, WITH_ID(cmd_extrude_3d)},
    {2190, 2190, 0, WITH_ID(hidden_line_command)},
    {2195, 2197, 0, WITH_ID(shade_command)},
    {2201, 2201, 0, NO_ID(cursor3d_dialog_command)},
    {2202, 2202, 0, NO_ID(grid3d_dialog_command)},
    {2799, 2799, 0, [](int16_t) -> int32_t { return 0; }},  // IDM_APPL_DEBUG
    {2801, 2999, 0,
     [](int16_t id) -> int32_t {
         // Ids 2801-2999 lie above the range that the mode check refuses, so the user's menu items
         // run in both 2D and 3D mode.
         user_menu_item_run(id);
         return 0;
     }},
    // The switch the frame posts after an activation; chosen bare, with no window waiting
    // to become current, it has nothing to do (the internal box is for the posted case).
    {3000, 3000, 0,
     [](int16_t) -> int32_t { return app->context_switch_pending && app->pending_switch_view ? kr_contextswitch() : 0; }},
    {3001, 3001, 0, WITH_ID(frame_drop_files)},
    {3006, 3006, 0, WITH_ID(frame_drop_files)},
    {3003, 3003, 0, WITH_ID(cmd_activate_aux)},
    // The view and grid commands chosen while no command waits for a point.
    {580, 580, 0, NO_ID(layer_setup_dialog)},
    {802, 802, 0, NO_ID(layer_setup_dialog)},
    {581, 582, 0, WITH_ID(layer_view_command)},
    {585, 586, 0, WITH_ID(layer_view_command)},
    {663, 664, 0, WITH_ID(layer_view_command)},
    {803, 804, 0, WITH_ID(layer_view_command)},
    {807, 808, 0, WITH_ID(layer_view_command)},
    {880, 881, 0, WITH_ID(layer_view_command)},
    {500, 899, 0, WITH_ID(view_nested_command)},
    {900, 900, 0, WITH_ID(view_nested_command)},
};

#undef WITH_ID
#undef NO_ID
#undef WITH
#undef WITH_VOID

// A plain scan from the top of kTable. The pointer returned leads into the table itself, so it
// stays good for the whole run and nobody frees it.
const row* find_row(int16_t id) {
    // Both bounds count as inside. Id 581 stops at the row 581-582 and goes to layer_view_command,
    // while 600 has no row of its own and runs on to 500-899.
    for (const row& r : kTable)
        if (id >= r.first && id <= r.last) return &r;
    // Gaps between the ranges end here: 1003, for example, lies between the rows for 1002 and
    // 1005-1008 and has no handler.
    return nullptr;
}

// No current drawing, or a drawing without a selection list, counts as empty. The order of the
// tests matters, since each one guards the pointer that the next one follows.
bool selection_empty() { return cur_krd == nullptr || cur_krd->selection == nullptr || cur_krd->selection->count == 0; }

// After a command: the selection menus follow the selection, pane 9907 is emptied.
void after_command() {
    // Runs after the handler, so that the status bar and the menus show the state the command left
    // behind. The early returns in process_command do not come through here; the refusal for the
    // wrong mode repeats the last two calls itself.
    status_pen_sync();
    sel_menu_refresh();
    status_command_name(0, "");
}

}  // namespace

// Takes the id through a fixed series of gates: drawing mode, table lookup, dialog playback,
// emptying the selection, and the check for a selection. Only then does the handler run, followed
// by the update of associative objects and the refresh of menus and status bar. The order counts,
// because a command refused by an earlier gate must not have emptied the selection.
int32_t process_command() {
    KroClearMenuEvent();
    // Read once into a local, so that the mode check, the lookup and the handler all work on the
    // same id even if current_command is set anew along the way.
    const int16_t id = app->current_command;
    // In 3D mode 1140 is refused and 2100 passes; in 2D mode it is the other way round. Ids
    // outside both ranges, such as 1801 or 580, pass in either mode.
    const bool other_mode = app->mode_3d ? (id >= 1000 && id <= 1799) : (id >= 2000 && id <= 2799);
    if (other_mode) {
        char caption[kMessageBufferSize];
        // The caption is copied out before get_string is called again for the message, so it does
        // not depend on the first result outlasting the second call.
        str_copy_n(caption, get_string(7120), sizeof caption);
        KroPutInfoMsg(caption, get_string(2122));
        // The selection menus and the command name are reset here because this return skips
        // after_command.
        sel_menu_refresh();
        status_command_name(0, "");
        return -99;
    }
    status_refresh_all();
    status_command_name(id, "");
    // Id 3004 gets the status refresh above but no lookup, and the caller sees the same -99 as for
    // an id without a handler.
    if (id == 3004) return -99;
    const row* r = find_row(id);
    // Nothing but the status bar has been touched at this point; the selection is still as it was.
    if (r == nullptr) return -99;
    // Returns 0 as though the command had run, and does so before the selection is emptied, so
    // played-back input keeps its selection. Only the value 1 stops the command.
    if ((r->flags & P) && app->playback_active == 1) return 0;
    // Must stay ahead of the handler: a drawing command with this flag starts with nothing
    // selected, whatever was picked before it.
    if (r->flags & C) sel_display_clear();
    // Handlers report their own failures; a command that works on the selection says when
    // there is none (its menu item is greyed then, but a tool, a key or a macro still
    // reaches it).
    if (!(r->flags & S) || !selection_empty())
        r->run(id);
    else
        error_box(get_string(kMsgNothingSelected));
    // Whatever the command changed, the associative objects measuring it follow now.
    assoc_update_modified();
    // Reached also when the box about the empty selection was shown, so the command name set above
    // is cleared in that case too.
    after_command();
    // The handler's own result is dropped: when defdwg_load returns -99 for a file that did not
    // load, the caller still gets 0. Callers can learn from the return value that an id was
    // refused, but not that its command failed.
    return 0;
}

