// The simulated keyboard.
#include "input/sim_keyboard.h"

#include <cstring>
#include <strings.h>

#include "core/app_record.h"

namespace {

// Types a string into the focused window by posting key messages from a timer. simkbd_start with a
// block goes through simkbd_begin, which locks the string and sets the timer; each tick then calls
// simkbd_start without a block. One step posts what is still pending, prepares the next press or
// release according to g.step, and posts that. The whole state is the single g, so one string
// plays at a time, and simkbd_stop frees the block and resets g whenever a step reports the end.
struct pending_message {
    UINT message = 0;
    WPARAM key = 0;
    uint16_t high = 0;
};

struct playback {
    HGLOBAL block;
    const char* text;
    size_t at;
    // The character whose key is down, kept so that the release step can work out the same key
    // again.
    char current;
    int16_t step;  // 0 next character, 1 release an Alt combination, 2 release after one, 3 release
    // Set when an Alt combination is released. While it is set, plain keys are released through
    // step 2 instead of 3; a dialog target clears it.
    bool alt_released;
    // Whether current is a letter for named_key rather than a character to type.
    bool named;
    HWND target;
    // A slot whose message is 0 is empty.
    pending_message pending[2];
    // -1 while posts succeed, otherwise the number of further failures allowed.
    int16_t retries = -1;
    UINT_PTR timer;
};
playback g;

// These flags go into the high word of a key message's lParam, with the scan code in its low byte.
constexpr uint16_t kAltDown = 0x2000;
constexpr uint16_t kKeyUp = 0xC000;
constexpr uint16_t kKeyUpAfterAlt = 0xD000;
constexpr uint16_t kAltComboUp = 0xF000;
constexpr uint16_t kDialog = 0x0800;

void free_block(HGLOBAL block) {
    if (!block) return;
    // The low byte of GlobalFlags is the lock count; each lock is undone before the block is
    // freed.
    for (UINT locks = GlobalFlags(block) & 0xFF; locks > 0; --locks) GlobalUnlock(block);
    GlobalFree(block);
}

uint16_t scan_of(WPARAM vk) { return static_cast<uint16_t>(MapVirtualKey(static_cast<UINT>(vk), MAPVK_VK_TO_VSC) & 0xFF); }

pending_message key_message(UINT message, WPARAM vk, uint16_t flags) {
    return {message, vk, static_cast<uint16_t>(flags | scan_of(vk))};
}

WPARAM named_key(char c) {
    switch (c) {
        case 'D': case 'd': return 0x28;
        case 'H': case 'h': return 8;
        case 'L': case 'l': return 0x25;
        case 'M': case 'm': return 13;
        case 'R': case 'r': return 0x27;
        case 'S': case 's': return 0x20;
        case 'T': case 't': return 9;
        case 'U': case 'u': return 0x26;
        case '[': return 27;
        default: return 0;
    }
}

// The key that types a character; 0 when none does.
WPARAM key_of(char c) {
    const SHORT scan = VkKeyScan(c);
    // The shift state in the high byte is dropped, so "a" and "A" give the same key.
    return scan == -1 ? 0 : static_cast<WPARAM>(scan & 0xFF);
}

bool is_dialog(HWND window) {
    char name[16] = {};
    return window && GetClassName(window, name, sizeof name) > 0 && strncasecmp(name, "#32770", 6) == 0;
}

// The next character, or 0 at the end or at a control character.
char next_char() {
    const char c = g.text[g.at];
    // The ending character is not consumed, so a later call ends here again. The cast keeps bytes
    // above 127 from looking negative and ending the string.
    if (c == '\0' || static_cast<unsigned char>(c) < 32) return '\0';
    ++g.at;
    return c;
}

// Prepares the step's messages: false when the string ended.
bool prepare(bool dialog) {
    if (g.step == 0) {
        const char c = next_char();
        if (c == '\0') return false;
        g.named = false;
        if (c == '/') {
            const char k = next_char();
            const WPARAM vk = k ? key_of(k) : 0;
            if (vk == 0) return false;
            g.current = k;
            // Alt and the key go down in one step; step 1 releases them in the next.
            g.pending[0] = key_message(WM_SYSKEYDOWN, VK_MENU, kAltDown);
            g.pending[1] = key_message(WM_SYSKEYDOWN, vk, kAltDown);
            g.step = 1;
            return true;
        }
        WPARAM vk = 0;
        if (c == '^') {
            const char k = next_char();
            if (k == '\0') return false;
            vk = named_key(k);
            g.named = vk != 0;
            // With no named key for the letter, the character's own key is typed, and named stays
            // false so that the release matches.
            if (vk == 0) vk = key_of(k);
            g.current = k;
        } else {
            const SHORT scan = VkKeyScan(c);
            if (scan == -1) return false;
            g.current = c;
            // A high byte of 1 means Shift alone.
            if (dialog && ((scan >> 8) & 0xFF) == 1) {
                // A dialog's edit control takes a shifted character as the character
                // itself: no key state to fake.
                g.pending[0] = {WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), scan_of(scan & 0xFF)};
                // WM_CHAR needs no release, so the next step reads a new character.
                g.step = 0;
                return true;
            }
            vk = static_cast<WPARAM>(scan & 0xFF);
        }
        if (vk == 0) return false;
        g.pending[0] = key_message(WM_KEYDOWN, vk, 0);
        g.step = g.alt_released ? 2 : 3;
        return true;
    }
    const WPARAM vk = g.named ? named_key(g.current) : key_of(g.current);
    switch (g.step) {
        case 1:
            // The key is released before Alt, the reverse of the press.
            g.pending[0] = key_message(WM_SYSKEYUP, vk, kAltComboUp);
            g.pending[1] = key_message(WM_KEYUP, VK_MENU, kKeyUpAfterAlt);
            g.alt_released = true;
            break;
        case 2: g.pending[0] = key_message(WM_KEYUP, vk, kKeyUpAfterAlt); break;
        default:
            g.pending[0] = key_message(WM_KEYUP, vk, kKeyUp);
            g.alt_released = false;
            break;
    }
    g.step = 0;
    return true;
}

// A post failed: the messages stay pending for the next step, ten times at most.
bool retry_or_end() {
    if (g.retries == 0) return false;
    // The first failure sets 9 and the next nine count down to 0, so the eleventh failure in a row
    // ends the playback.
    g.retries = static_cast<int16_t>(g.retries < 0 ? 9 : g.retries - 1);
    return true;
}

// One step of the playback: false when it ended.
bool step() {
    if (g.pending[0].message != 0 || g.pending[1].message != 0) {
        // Leftover messages go to the old target, because the focus is read only after they are
        // out.
        if (!simkbd_post()) return retry_or_end();
        g.retries = -1;
    }
    g.target = GetFocus();
    if (!g.target) return false;
    // The focused control's parent decides, since the focus is on a control inside the dialog.
    const bool dialog = is_dialog(GetParent(g.target));
    if (!prepare(dialog)) return false;
    if (dialog) {
        g.alt_released = false;
        for (pending_message& m : g.pending)
            if (m.message != 0) m.high |= kDialog;
    }
    if (!simkbd_post()) return retry_or_end();
    g.retries = -1;
    return true;
}

}  // namespace

bool simkbd_post() {
    for (pending_message& m : g.pending) {
        if (m.message == 0) continue;
        // Messages already posted have been cleared, so a retry resumes at the one that failed and
        // sends none twice.
        if (!PostMessage(g.target, m.message, m.key, MAKELPARAM(1, m.high))) return false;
        m = pending_message();
    }
    return true;
}

int16_t simkbd_begin(HGLOBAL block) {
    if (!block) return -99;
    HWND focus = GetFocus();
    HWND top = focus ? GetAncestor(focus, GA_ROOT) : HWND();
    const bool usable = app->digitizer_state != 0 && focus && (top == app->frame_window || is_dialog(top));
    // Overwrites g without freeing its block, so nothing may be playing here; simkbd_start checks
    // that first.
    g = playback();
    if (!usable) {
        // The block is freed on failure too, so the caller must not use it after this call.
        free_block(block);
        return -99;
    }
    g.block = block;
    g.text = static_cast<const char*>(GlobalLock(block));
    g.timer = g.text ? SetTimer(HWND(), 0, 10, simkbd_timer_proc) : 0;
    if (g.timer == 0) {
        simkbd_stop();
        return -99;
    }
    app->digitizer_poll_state = 4;
    return 0;
}

int16_t simkbd_start(HGLOBAL block, int32_t) {
    if (block) {
        if (g.block) {
            free_block(block);
            return 0;
        }
        if (simkbd_begin(block) != 0) return -99;
    } else {
        if (!g.block) return -99;
        // If something else has changed the poll state, the playback gives way and ends.
        if (app->digitizer_poll_state != 4) {
            simkbd_stop();
            return -99;
        }
    }
    if (!step()) {
        simkbd_stop();
        return -99;
    }
    return 0;
}

void simkbd_stop() {
    // The digitizer goes back to idle polling, unless it was switched off meanwhile.
    if (app->digitizer_state != 0) app->digitizer_poll_state = 1;
    if (g.timer != 0) KillTimer(HWND(), g.timer);
    free_block(g.block);
    // After the reset a second stop finds no timer to kill and no block to free.
    g = playback();
}

bool simkbd_playing() { return g.block != HGLOBAL(); }

void CALLBACK simkbd_timer_proc(HWND, UINT, UINT_PTR, DWORD) { simkbd_start(HGLOBAL(), 0); }
