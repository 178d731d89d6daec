// The grid of the reference files dialog: two rows per entry of the reference table (file,
// position, rotation and scale, window, active box, layer file and a pair of buttons per
// layer), edited in the dialog's working rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../outside/grid/grid.h"

// One entry of the table as the dialog edits it. `mark` is 0, bit 0 once the row was
// edited, or the negative code of the row action that ends the dialog.
struct ref_grid_row {
    double rotation = 0, scale = 1.0;
    int32_t x = 0, y = 0, left = 0, right = 0, top = 0, bottom = 0;
    int16_t mark = 0;
    int16_t active = 1;
    std::string file, layer_file;
};

struct ref_layer_copy {
    int16_t data = 0, state = 0;
    std::string name;
};

// Notifications to the dialog (the high word of its WM_COMMAND) and the ends they make.
inline constexpr int kRefNotifyOrigin = 0x385, kRefNotifyWindow = 0x386, kRefNotifyLayerFile = 0x387;
inline constexpr int kRefGridId = 1000;

class RefFilesGrid : public krgrid::GridWnd {
public:
    enum Col { kNum = 0, kFile, kPos, kRotScale, kWinA, kWinB, kAct, kLyr, kAll, kFirstLayer };

    // Set by the dialog before fill().
    int layers = 0;     // layers of the current drawing, layer 0 left out
    int count = 0;      // rows that will be returned; grows when the first empty row gets a file
    int capacity = 0;
    int name_size = 260;
    std::vector<ref_grid_row>* rows = nullptr;
    std::vector<ref_layer_copy>* items = nullptr;
    std::vector<int16_t>* states = nullptr;  // capacity x layers, state of layer j + 1 of entry i at i * layers + j
    int action_entry = -1;                   // the entry of the row action that ended the dialog

    void fill();

    static int entry_of(int row) { return row / 2 - 1; }
    static int first_row(int entry) { return 2 * entry + 2; }

protected:
    bool check_cell(int row, int col, const std::string& text) override;
    void cell_click(int row, int col) override;
    void cell_button(int row, int col) override;
    bool column_pick(int col) override;
    bool drag_end(int row0, int col0, int row1, int col1) override;

private:
    int16_t& state(int entry, int layer) { return (*states)[static_cast<size_t>(entry) * layers + layer]; }
    void touch(int entry);
    bool refuse(const char* message);
    bool returned(int entry) const;
    void end_with(int entry, int16_t mark, int notification);
    void show_entry(int entry);
    void show_placement(int entry);
    void show_paths(int entry);
    void show_layer(int entry, int layer);
    void show_all(int entry);
    bool check_path(int row, int col, std::string text);
    bool choose_ref_file(int entry, int col);
};
