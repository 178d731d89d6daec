// The key state that GetKeyState reports and the US keyboard layout that
// TranslateMessage and the driver's typing share.
#include <cstring>

#include "user/queue.h"
#include "win/keys.h"

namespace kr {
namespace {

BYTE g_key_state[256];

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
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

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

int keyboard_char(int vk, bool shift, bool ctrl, bool caps_lock) {
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return vk - 'A' + 1;
        bool upper = shift != caps_lock;
        return upper ? vk : vk - 'A' + 'a';
    }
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
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: set_key(static_cast<int>(msg.wParam), true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: set_key(static_cast<int>(msg.wParam), false); break;
        case WM_LBUTTONDOWN: set_key(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: set_key(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN: set_key(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: set_key(VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN: set_key(VK_MBUTTON, true); break;
        case WM_MBUTTONUP: set_key(VK_MBUTTON, false); break;
        default: break;
    }
}

void keyboard_reset() { std::memset(g_key_state, 0, sizeof g_key_state); }

}  // namespace kr

SHORT GetKeyState(int vk) {
    BYTE s = kr::g_key_state[vk & 0xFF];
    SHORT result = (s & kr::kDown) ? static_cast<SHORT>(0x8000) : 0;
    return static_cast<SHORT>(result | (s & kr::kToggled));
}
