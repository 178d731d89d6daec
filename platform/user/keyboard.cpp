// The key state that GetKeyState reports and the US keyboard layout that
// TranslateMessage and the driver's typing share.
#include <cstring>

#include "user/queue.h"
#include "win/keys.h"

namespace kr {
namespace {

// Holds one state byte per virtual key and translates between virtual keys, US characters and scan
// codes. keyboard_note_message turns key and mouse button messages into changes of the state
// array, which GetKeyState reads back, so the answer follows the messages noted so far. The
// character and scan code functions keep no state: they search constant tables from the front, and
// MapVirtualKey and VkKeyScan wrap them for the Windows API.
BYTE g_key_state[256];
// Set by a first press of Alt and cleared by another key's press or by keyboard_reset. Alt's
// release leaves it set, so it can still be read at that moment.
bool g_alt_alone = false;

// GetKeyState moves this bit up to the sign bit of its SHORT and passes kToggled through
// unchanged.
constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// The punctuation keys of the US layout (their codes have no names in keys.h): the
// character without and with Shift.
struct OemKey {
    int vk;
    char plain;
    char shifted;
};
constexpr OemKey kOemKeys[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'},
    {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
    {0xDE, '\'', '"'},
};
// Indexed by digit: '2' with Shift gives '@', at index 2. keyboard_key_of_char turns a position
// back into the digit.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Scan codes of the US keyboard (set 1) by virtual key; the drawing windows read them
// (256 + scan code for the cursor block and the function keys).
struct ScanKey {
    int vk;
    int scan;
    bool extended;
};
// Order matters where keys share a scan code, because MapVirtualKey takes the first entry that is
// not extended: 29 gives VK_CONTROL before VK_LCONTROL, and 76 gives VK_NUMPAD5 before VK_CLEAR.
constexpr ScanKey kScanKeys[] = {
    {VK_ESCAPE, 1, false},    {'1', 2, false},          {'2', 3, false},         {'3', 4, false},
    {'4', 5, false},          {'5', 6, false},          {'6', 7, false},         {'7', 8, false},
    {'8', 9, false},          {'9', 10, false},         {'0', 11, false},        {0xBD, 12, false},
    {0xBB, 13, false},        {VK_BACK, 14, false},     {VK_TAB, 15, false},     {'Q', 16, false},
    {'W', 17, false},         {'E', 18, false},         {'R', 19, false},        {'T', 20, false},
    {'Y', 21, false},         {'U', 22, false},         {'I', 23, false},        {'O', 24, false},
    {'P', 25, false},         {0xDB, 26, false},        {0xDD, 27, false},       {VK_RETURN, 28, false},
    {VK_CONTROL, 29, false},  {VK_LCONTROL, 29, false}, {VK_RCONTROL, 29, true}, {'A', 30, false},
    {'S', 31, false},         {'D', 32, false},         {'F', 33, false},        {'G', 34, false},
    {'H', 35, false},         {'J', 36, false},         {'K', 37, false},        {'L', 38, false},
    {0xBA, 39, false},        {0xDE, 40, false},        {0xC0, 41, false},       {VK_SHIFT, 42, false},
    {VK_LSHIFT, 42, false},   {0xDC, 43, false},        {'Z', 44, false},        {'X', 45, false},
    {'C', 46, false},         {'V', 47, false},         {'B', 48, false},        {'N', 49, false},
    {'M', 50, false},         {0xBC, 51, false},        {0xBE, 52, false},       {0xBF, 53, false},
    {VK_DIVIDE, 53, true},    {VK_RSHIFT, 54, false},   {VK_MULTIPLY, 55, false}, {VK_SNAPSHOT, 55, true},
    {VK_MENU, 56, false},     {VK_LMENU, 56, false},    {VK_RMENU, 56, true},    {VK_SPACE, 57, false},
    {VK_CAPITAL, 58, false},  {VK_F1, 59, false},       {VK_F2, 60, false},      {VK_F3, 61, false},
    {VK_F4, 62, false},       {VK_F5, 63, false},       {VK_F6, 64, false},      {VK_F7, 65, false},
    {VK_F8, 66, false},       {VK_F9, 67, false},       {VK_F10, 68, false},     {VK_NUMLOCK, 69, true},
    {VK_PAUSE, 69, false},    {VK_SCROLL, 70, false},   {VK_HOME, 71, true},     {VK_UP, 72, true},
    {VK_PRIOR, 73, true},     {VK_LEFT, 75, true},      {VK_RIGHT, 77, true},    {VK_END, 79, true},
    {VK_DOWN, 80, true},      {VK_NEXT, 81, true},      {VK_INSERT, 82, true},   {VK_DELETE, 83, true},
    {VK_NUMPAD7, 71, false},  {VK_NUMPAD8, 72, false},  {VK_NUMPAD9, 73, false}, {VK_SUBTRACT, 74, false},
    {VK_NUMPAD4, 75, false},  {VK_NUMPAD5, 76, false},  {VK_CLEAR, 76, false},   {VK_NUMPAD6, 77, false},
    {VK_ADD, 78, false},      {VK_NUMPAD1, 79, false},  {VK_NUMPAD2, 80, false}, {VK_NUMPAD3, 81, false},
    {VK_NUMPAD0, 82, false},  {VK_DECIMAL, 83, false},  {VK_F11, 87, false},     {VK_F12, 88, false},
};

const ScanKey* scan_key_of(int vk) {
    for (const ScanKey& k : kScanKeys) {
        if (k.vk == vk) return &k;
    }
    return nullptr;
}

// The toggle is decided before kDown is set, since the old kDown tells a press from a repeat. From
// 0, the sequence press, repeat, release, press gives 0x81, 0x81, 0x01, 0x80.
void set_key(int vk, bool down) {
    BYTE& s = g_key_state[vk & 0xFF];
    if (down) {
        if (!(s & kDown)) s ^= kToggled;  // each press flips the toggle, not each repeat
        s |= kDown;
    } else {
        s &= static_cast<BYTE>(~kDown);
    }
}

}  // namespace

// Answers a character code, or -1 for a key that types nothing. Letters and digits need no table
// because their virtual key codes equal their ASCII capitals and digits.
int keyboard_char(int vk, bool shift, bool ctrl, bool caps_lock) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl and a letter give control codes 1 to 26, whatever Shift and Caps Lock say: Ctrl+C
        // gives 3.
        if (ctrl) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other, so both together type a small letter.
        bool upper = shift != caps_lock;
        return upper ? vk : vk - 'A' + 'a';
    }
    // With Ctrl down the remaining keys type nothing, Enter and Space included. This test has to
    // stay ahead of the switch.
    if (ctrl) return -1;
    if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : vk;
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_ESCAPE: return 27;
        case VK_BACK: return 8;
        case VK_TAB: return '\t';
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        default: break;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    for (const OemKey& k : kOemKeys) {
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    }
    return -1;
}

// The reverse of keyboard_char for printable characters. It prefers the main keys to the keypad:
// '*' answers Shift and '8', not VK_MULTIPLY. On false, *vk is left as it was and *shift is false.
bool keyboard_key_of_char(char ch, int* vk, bool* shift) {
    *shift = false;
    if (ch >= 'a' && ch <= 'z') {
        *vk = ch - 'a' + 'A';
        return true;
    }
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
        *vk = ch;
        *shift = ch >= 'A' && ch <= 'Z';
        return true;
    }
    if (ch == ' ') {
        *vk = VK_SPACE;
        return true;
    }
    // strchr also finds the terminating NUL, so '\0' is kept out; it would otherwise pass as an
    // eleventh digit key.
    if (const char* p = ch != '\0' ? std::strchr(kShiftedDigits, ch) : nullptr; p != nullptr) {
        *vk = '0' + static_cast<int>(p - kShiftedDigits);
        *shift = true;
        return true;
    }
    for (const OemKey& k : kOemKeys) {
        if (k.plain == ch || k.shifted == ch) {
            *vk = k.vk;
            *shift = k.shifted == ch;
            return true;
        }
    }
    return false;
}

void keyboard_note_message(const MSG& msg) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        // Bit 30 of lParam says that the key was already down. Without this test, Alt repeating
        // after Alt+F would count as Alt alone again.
        bool repeat = (msg.lParam & (1L << 30)) != 0;
        if (msg.wParam == VK_MENU) {
            if (!repeat) g_alt_alone = true;
        } else {
            g_alt_alone = false;
        }
    }
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: set_key(static_cast<int>(msg.wParam), true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: set_key(static_cast<int>(msg.wParam), false); break;
        // Mouse buttons share the array with the keys, so GetKeyState(VK_LBUTTON) works the same
        // way.
        case WM_LBUTTONDOWN: set_key(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: set_key(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN: set_key(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: set_key(VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN: set_key(VK_MBUTTON, true); break;
        case WM_MBUTTONUP: set_key(VK_MBUTTON, false); break;
        default: break;
    }
}

// Clears the toggle bits too, so Caps Lock counts as off afterwards.
void keyboard_reset() {
    std::memset(g_key_state, 0, sizeof g_key_state);
    g_alt_alone = false;
}

bool keyboard_alt_alone() { return g_alt_alone; }

// Answers 0 for a key outside the table. The code comes without the extended mark, which
// keyboard_is_extended reports separately.
int keyboard_scan_code(int vk) {
    const ScanKey* k = scan_key_of(vk);
    return k ? k->scan : 0;
}

bool keyboard_is_extended(int vk) {
    const ScanKey* k = scan_key_of(vk);
    return k != nullptr && k->extended;
}

}  // namespace kr

// A key that is down makes the result negative, so both a sign test and a mask of 0x8000 work:
// state 0x81 answers 0x8001.
SHORT GetKeyState(int vk) {
    BYTE s = kr::g_key_state[vk & 0xFF];
    SHORT result = (s & kr::kDown) ? static_cast<SHORT>(0x8000) : 0;
    return static_cast<SHORT>(result | (s & kr::kToggled));
}

UINT MapVirtualKey(UINT code, UINT map_type) {
    switch (map_type) {
        case MAPVK_VK_TO_VSC: return static_cast<UINT>(kr::keyboard_scan_code(static_cast<int>(code)));
        case MAPVK_VSC_TO_VK:
        case MAPVK_VSC_TO_VK_EX:
            // The first key of the table with the scan code: the plain key before its
            // left and right forms and before the keypad.
            for (const kr::ScanKey& k : kr::kScanKeys) {
                // Skipping extended keys settles shared codes: 72 gives VK_NUMPAD8, although VK_UP
                // comes first in the table.
                if (static_cast<UINT>(k.scan) != code || k.extended) continue;
                if (map_type == MAPVK_VSC_TO_VK_EX) {
                    if (k.vk == VK_SHIFT) return VK_LSHIFT;
                    if (k.vk == VK_CONTROL) return VK_LCONTROL;
                    if (k.vk == VK_MENU) return VK_LMENU;
                }
                // The table lists 54 under VK_RSHIFT alone, so the plain mapping has to turn it
                // into VK_SHIFT here.
                if (code == 54) return map_type == MAPVK_VSC_TO_VK_EX ? VK_RSHIFT : VK_SHIFT;
                return static_cast<UINT>(k.vk);
            }
            return 0;
        case MAPVK_VK_TO_CHAR: {
            int ch = kr::keyboard_char(static_cast<int>(code), false, false, false);
            if (ch < 0) return 0;
            // Without Shift keyboard_char answers small letters, while this mapping reports the
            // capital.
            if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
            return static_cast<UINT>(ch);
        }
        default: return 0;
    }
}

// The low byte is the virtual key, 0x100 means Shift and 0x200 means Ctrl: 'A' gives 0x141. A
// character that no key types gives -1.
SHORT VkKeyScan(CHAR ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
        case '\r': return VK_RETURN;
        case '\t': return VK_TAB;
        case '\b': return VK_BACK;
        case 27: return VK_ESCAPE;
        default: break;
    }
    // Code 3 gives 0x243, which is Ctrl and 'C'. Enter, Tab and Backspace lie in this range too
    // and have to be answered by the switch first.
    if (c >= 1 && c <= 26) return static_cast<SHORT>(0x200 | ('A' + c - 1));  // Ctrl and a letter
    int vk = 0;
    bool shift = false;
    if (!kr::keyboard_key_of_char(ch, &vk, &shift)) return -1;
    return static_cast<SHORT>(vk | (shift ? 0x100 : 0));
}
