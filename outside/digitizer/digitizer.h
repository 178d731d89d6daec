// The calls between the core library and a digitizer driver. A driver is a library
// loaded by name and bound by these export ordinals; the core relies only on what
// passes through them, so any driver that keeps to these signatures can serve.
//
// Texts end with a zero byte. Tablet template names are at most 64 characters; the
// out names of the open and save calls take 68 bytes; a poll's text takes 260.
#pragma once
#include <cstdint>

#include "win/types.h"

enum : uint16_t {
    DIGT_ORD_OPEN = 2,      // int16_t (const char* dtf, char out[68]): 0 loaded
    DIGT_ORD_SAVE = 3,      // int16_t (const char* dtf, char out[68]): -99 failed
    DIGT_ORD_SETUP = 4,     // int32_t (int32_t status, char dtf[64], const char* help): low word != 0 accepted
    DIGT_ORD_UTILITY = 5,   // int16_t (): 0 when the view should be fitted to the drawing
    DIGT_ORD_CLOSE = 6,     // void ()
    DIGT_ORD_START = 7,     // int16_t (HWND, int16_t* msg1, int16_t* msg2, int16_t* mode): 0 started
    DIGT_ORD_STOP = 8,      // void (HWND)
    DIGT_ORD_POLL = 9,      // int16_t (WPARAM, LPARAM, char text[260], int16_t* buttons, int32_t* x, int32_t* y)
    DIGT_ORD_FRAME = 10,    // void (WPARAM, LPARAM)
    // Optional: what made the driver's last call fail, naming the file or device and the
    // cause ("/dev/ttyUSB0: No such file or directory"); 0 with the text, -99 when it
    // knows of none. A driver without it leaves the core library's messages plain.
    DIGT_ORD_ERROR = 11,    // int16_t (char text[260])
};

// Results of a poll.
inline constexpr int16_t DIGT_POLL_MACRO = 4;     // run the macro named in the text
inline constexpr int16_t DIGT_POLL_KEYS = 5;      // type the text
inline constexpr int16_t DIGT_POLL_POSITION = 6;  // x, y in drawing units, with buttons
inline constexpr int16_t DIGT_FAILED = -99;

inline constexpr int kDigtNameSize = 64;
inline constexpr int kDigtOutNameSize = 68;
inline constexpr int kDigtTextSize = 260;

using digt_open_fn = int16_t (*)(const char* dtf, char* out);
using digt_save_fn = int16_t (*)(const char* dtf, char* out);
using digt_setup_fn = int32_t (*)(int32_t status, char* dtf, const char* help);
using digt_utility_fn = int16_t (*)();
using digt_close_fn = void (*)();
using digt_start_fn = int16_t (*)(HWND frame, int16_t* msg1, int16_t* msg2, int16_t* mode);
using digt_stop_fn = void (*)(HWND frame);
using digt_poll_fn = int16_t (*)(WPARAM, LPARAM, char* text, int16_t* buttons, int32_t* x, int32_t* y);
using digt_frame_fn = void (*)(WPARAM, LPARAM);
using digt_error_fn = int16_t (*)(char* text);
