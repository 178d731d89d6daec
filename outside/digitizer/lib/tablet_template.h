// A tablet template (".dtf"): the serial device the tablet is on, the part of the tablet
// that maps onto the drawing, and the menu squares with what each one does.
//
//   KRDTF 1
//   port /dev/ttyUSB0 [BAUD]
//   drawing TX1 TY1 TX2 TY2 DX1 DY1 DX2 DY2
//   menu TX1 TY1 TX2 TY2 ROWS COLUMNS
//   square ROW COLUMN macro NAME
//   square ROW COLUMN keys TEXT
//
// Tablet coordinates are the counts the tablet reports (0-65535); drawing coordinates
// are drawing units. Rows and columns count from 1, the first row at TY1. Blank lines and
// lines starting with '#' are ignored; the rest of a square's line is its name or text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct tablet_rect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct tablet_square {
    int16_t row = 0, column = 0;
    bool keys = false;  // a key string to type; otherwise a macro to run
    std::string text;
};

struct tablet_template {
    std::string port;
    int32_t baud = 9600;
    tablet_rect tablet_area;   // the drawing area on the tablet
    tablet_rect drawing_area;  // where it lands in the drawing
    bool has_menu = false;
    tablet_rect menu_area;
    int16_t rows = 0, columns = 0;
    std::vector<tablet_square> squares;
};

// Reads a template's text: true, or false with a reason for people.
bool tablet_template_parse(const std::string& text, tablet_template* out, std::string* why);
std::string tablet_template_text(const tablet_template& t);

// What a tablet report means under a template.
struct tablet_event {
    int16_t kind = 0;  // 0 nothing, 4 macro, 5 keys, 6 position
    int16_t buttons = 0;
    int32_t x = 0, y = 0;
    std::string text;
};
tablet_event tablet_map(const tablet_template& t, int32_t tx, int32_t ty, int16_t buttons);

// Splits the bytes a tablet sent into reports "X,Y,B" ended by CR or LF; the partial
// last line stays in `pending`. Lines that are not reports are dropped.
struct tablet_report {
    int32_t x, y;
    int16_t buttons;
};
void tablet_reports(std::string* pending, const char* bytes, size_t count, std::vector<tablet_report>* out);
