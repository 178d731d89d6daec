// The status bar, the macro bar and the selection bar: the first two built here at the
// first build, the third a tool bar of the definition file captioned SELECTION. The core
// library pushes texts, the colour, states and visibility into them.
#include <cctype>
#include <cstdio>
#include <string>

#include "kr/transcript.h"
#include "quillan.h"
#include "tbr_state.h"

namespace {

// Builds a status bar and a macro bar in the hosted control, then lets C callers change texts,
// colour, enabled and checked states and visibility of these and of the selection bar. The builder
// does not store the new bands' positions; the update functions find their bands through the
// positions in the shared tbr record, so those must be set before an update has effect. Until then
// the updates return 0. Tools are addressed by index computed from their ids, which ties the
// update functions to the order of the two tables here.
struct Pane {
    int16_t id;
    int32_t name, description;
    int32_t width, value;
};
// Order matters: the separator 9917 sits at index 6, so ids 9901 to 9906 take indexes 0 to 5 and
// 9907 to 9916 take 7 to 16. CTbrUpdateStatusBar relies on this.
constexpr Pane kPanes[] = {
    {9901, 4353, 4354, 20, 3}, {9902, 4355, 4356, 6, 4},  {9903, 4357, 4358, 6, 4},  {9904, 4359, 4360, 5, 4},
    {9905, 4361, 4362, 2, 4},  {9906, 4363, 4364, 14, 3}, {9917, 0, 0, 0, 0},        {9907, 4365, 4366, 9, 3},
    {9908, 4367, 4368, 4, 4},  {9909, 4369, 4370, 4, 4},  {9910, 4371, 4372, 6, 4},  {9911, 4373, 4374, 5, 4},
    {9912, 4375, 4376, 4, 4},  {9913, 4377, 4378, 2, 4},  {9914, 4379, 4380, 2, 4},  {9915, 4381, 4382, 0, 4},
    {9916, 4383, 4384, 11, 3},
};

// A name of 0 gives the tool an empty name.
struct MacroTool {
    int16_t id;
    int32_t name, description, caption;
};
// The ids must stay consecutive from 9930, because the update functions use id - 9930 as the
// tool's index.
constexpr MacroTool kMacroTools[] = {
    {9930, 4385, 4386, 4387}, {9931, 4388, 4389, 4390}, {9932, 0, 4391, 4392}, {9933, 0, 4393, 4394},
    {9934, 0, 4395, 4396},    {9935, 0, 4397, 4398},    {9936, 0, 4399, 4400}, {9937, 0, 4401, 4402},
};

tbar::Picture* g_swatch_owner = nullptr;  // the one swatch alive

// Band positions count from 1, so 0 or less means there is no such band and gives null.
tbar::Band* known(int16_t position) { return position >= 1 ? tbr_control().band(position) : nullptr; }

// Accepts a null band, so callers can pass the result of known() straight in.
tbar::Tool* tool_at(tbar::Band* b, int position) {
    if (b == nullptr || position < 0 || position >= static_cast<int>(b->tools.size())) return nullptr;
    return &b->tools[static_cast<size_t>(position)];
}

// When no swatch can be made, the pane keeps the picture it had.
void set_swatch(tbar::Tool* pane, COLORREF rgb, uint32_t mask) {
    tbar::Picture* swatch = nullptr;
    if (!tbr_color_swatch(rgb, &swatch)) return;
    pane->picture = *swatch;
    pane->picture.mask = mask;
    g_swatch_owner = swatch;
}

}  // namespace

void tbr_build_status_and_macro_bars() {
    tbar::Control& c = tbr_control();
    RECT client{0, 0, 0, 0};
    GetClientRect(tbr.main_window, &client);
    HDC screen = GetDC(HWND());
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(HWND(), screen);
    // One 66th of the client width in twips: 1320 pixels at 96 dpi give 1320 * 1440 / 96 = 19800,
    // and a unit of 300. A dpi of 0 would divide by zero, so the unit becomes 0.
    const int32_t unit = dpi > 0 ? (client.right - client.left) * 1440 / dpi / 66 : 0;

    const int status = c.add_band("STATUS BAR");
    tbar::Band* s = c.band(status);
    s->caption = "STATUS BAR";
    s->values[16] = 1;
    s->visible = true;
    s->kind = tbar::Kind::StatusBar;
    s->values[5] = unit;
    for (const Pane& p : kPanes) {
        const std::string name = p.name ? tbr_message(p.name) : "separator";
        tbar::Tool* t = c.band_add_tool(status, p.id, name);
        if (p.id == 9917) {
            t->style = tbar::kSeparator;
            continue;
        }
        t->values[8] = unit;
        t->values[37] = p.value;
        t->description = tbr_message(p.description);
        // The colour pane is a picture button or a text pane depending on status_color.
        // CTbrUpdateStatusColor tests the same field, so it must not change between build and
        // update. The table's width for this pane is not used.
        if (p.id == 9915) {
            if (tbr.status_color) {
                t->style = tbar::kButton;
                t->values[15] = 1;
                t->values[27] = 2;
                t->values[334] = unit;
                t->values[335] = unit;
                set_swatch(t, 0, 0);
            } else {
                t->style = tbar::kTextPane;
                t->values[15] = 2;
                t->values[255] = 0;
                t->values[336] = 2;
            }
            continue;
        }
        t->style = tbar::kTextPane;
        t->values[255] = 0;
        t->values[336] = 2;
        t->values[15] = p.width;
        if (p.id == 9901) t->values[344] = 0;
    }

    const int macro = c.add_band("MACRO BAR");
    tbar::Band* m = c.band(macro);
    m->caption = "MACRO BAR";
    m->values[16] = 1;
    m->visible = false;
    m->kind = tbar::Kind::ToolBar;
    m->values[312] = 0;
    m->values[116] = 0;
    m->values[1] = 768;
    m->values[5] = unit;
    for (const MacroTool& mt : kMacroTools) {
        tbar::Tool* t = c.band_add_tool(macro, mt.id, mt.name ? tbr_message(mt.name) : "");
        t->style = tbar::kButton;
        t->values[27] = 1;
        t->values[344] = 0;
        t->values[15] = 6;
        t->values[8] = unit;
        t->values[37] = 4;
        t->description = tbr_message(mt.description);
        t->caption = tbr_message(mt.caption);
    }
}

extern "C" int16_t CTbrUpdateStatusBar(int16_t pane, const char* text) {
    // Every text sent to a pane is seen in the transcript of a headless run.
    kr::transcript_status(pane, text ? text : "");
    tbar::Band* b = known(tbr.status_band);
    if (b == nullptr || pane < 9901 || pane > 9916) return 0;
    // From 9907 on, the index is one higher to step over the separator: 9906 gives 5, 9907 gives
    // 7.
    tbar::Tool* t = tool_at(b, pane < 9907 ? pane - 9901 : pane - 9900);
    if (t == nullptr) return 0;
    // A null or empty text becomes three spaces, so the caption is never empty.
    t->caption = text != nullptr && text[0] != '\0' ? text : "   ";
    if (pane == 9901) tbr_control().recalc_layout();
    else tbr_control().redraw_band(tbr.status_band);
    return 1;
}

// With status_color set only rgb affects the pane; otherwise only the number does, written as its
// caption. The transcript receives the number in both cases, even when the bar does not exist.
extern "C" int16_t CTbrUpdateStatusColor(int16_t color, int32_t rgb) {
    kr::transcript_status(9915, std::to_string(color).c_str());
    tbar::Band* b = known(tbr.status_band);
    tbar::Tool* t = tool_at(b, 9915 - 9900);
    if (t == nullptr) return 0;
    if (tbr.status_color) {
        set_swatch(t, static_cast<COLORREF>(rgb), rgb == 0 ? 0xC0C0C0 : 0);
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d", color);
        t->caption = text;
    }
    tbr_control().redraw_band(tbr.status_band);
    return 1;
}

extern "C" int16_t CTbrUpdateMacroBarText(int16_t id, const char* text) {
    tbar::Tool* t = tool_at(known(tbr.macro_band), id - 9930);
    if (t == nullptr || id < 9930 || id > 9937) return 0;
    // The caller's text is left as it is: the caption is an upper-case copy.
    std::string caption = text ? text : "";
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& ch : caption) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    t->caption = caption;
    tbr_control().redraw_band(tbr.macro_band);
    return 1;
}

// The two arrays run in parallel. Reading stops at a negative id or after nine entries; an id
// without a tool is skipped together with its flag. Null arrays change no tool, yet the call still
// returns 1.
extern "C" int16_t CTbrUpdateMacroBarEnabled(const int16_t* ids, const int16_t* flags) {
    tbar::Band* b = known(tbr.macro_band);
    if (b == nullptr) return 0;
    for (int k = 0; ids != nullptr && flags != nullptr && k < 9 && ids[k] >= 0; ++k)
        if (tbar::Tool* t = tool_at(b, ids[k] - 9930); t != nullptr && ids[k] >= 9930) t->enabled = flags[k] != 0;
    tbr_control().redraw_band(tbr.macro_band);
    return 1;
}

namespace {

// Shows or hides a bar and lays the bands out again; 0 when the bar was never built.
int16_t set_bar_visible(int16_t band, int16_t flag) {
    tbar::Band* b = known(band);
    if (b == nullptr) return 0;
    b->visible = flag != 0;
    tbr_control().recalc_layout();
    return 1;
}

}  // namespace

extern "C" int16_t CTbrUpdateMacroBarVisible(int16_t flag) { return set_bar_visible(tbr.macro_band, flag); }

extern "C" int16_t CTbrUpdateSelectionBarVisible(int16_t flag) { return set_bar_visible(tbr.selection_band, flag); }

// Checks the tools whose id matches and unchecks the others among the first nine, so an id that
// matches none clears them.
extern "C" int16_t CTbrUpdateSelectionToolState(int16_t id) {
    tbar::Band* b = known(tbr.selection_band);
    if (b == nullptr) return 0;
    for (size_t k = 0; k < b->tools.size() && k < 9; ++k) b->tools[k].checked = b->tools[k].id == id;
    tbr_control().redraw_band(tbr.selection_band);
    return 1;
}

// The flags array needs one entry per tool that is not a separator, since its length is not
// passed. Null leaves the states as they are.
extern "C" int16_t CTbrUpdateSelectionToolEnable(const int16_t* flags) {
    tbar::Band* b = known(tbr.selection_band);
    if (b == nullptr) return 0;
    size_t next = 0;
    for (tbar::Tool& t : b->tools) {
        if (t.style == tbar::kSeparator || flags == nullptr) continue;
        // The index advances only for real tools: with a tool, a separator and a tool, flags[0]
        // and flags[1] go to the first and third.
        t.enabled = flags[next++] != 0;
    }
    tbr_control().recalc_layout();
    return 1;
}
