// The setup dialogs of a translation: "DWGLOAD" edits a working copy of the import
// options, "DWGSAVE" one of the export options; OK hands the copy to the translator.
#pragma once
#include <cstdint>

#include "exchange/trans_options.h"
#include "win32.h"

// The run a dialog is prepared for.
enum trans_run_kind : int16_t { kRunDxf = 0, kRunDwg = 1, kRunDwgBatch = 2, kRunDxfBatch = 3 };

// Copies the record into the import dialog's working copy. `has_paper` says whether the
// file has paper space; `analysis` holds the recommended and largest smallest units of
// model space, then of paper space.
void trans_setup_prepare_load(int16_t kind, int16_t has_paper, const int32_t analysis[4], const trans_load_options& record);
// Copies the record into the export dialog's working copy. `styles_by_layer` says whether
// line styles by layer can be exported.
void trans_setup_prepare_save(int16_t kind, int16_t styles_by_layer, const trans_save_options& record);
// The working copy back into the record.
void trans_setup_take_load(trans_load_options* record);
void trans_setup_take_save(trans_save_options* record);

// Runs the prepared dialog over the main frame: 1 after OK, 0 after Cancel.
int trans_setup_run_load();
int trans_setup_run_save();


extern "C" {
INT_PTR CALLBACK dwg_load_setup_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK dwg_save_setup_Dlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}
