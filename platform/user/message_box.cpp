// Message boxes and beeps. The box is a window of its own (message_box_window.cpp); in a
// scripted run the script answers it. Every box is kept with its flags so that tests can see how it was asked.
#include "kr/driver.h"
#include "user/message_box.h"
#include "user/window.h"

namespace kr {
namespace {

// A long run shows many boxes; the log keeps the latest.
constexpr size_t kLogLimit = 256;

std::vector<MessageBoxRecord>& box_log() {
    static std::vector<MessageBoxRecord> log;
    return log;
}

std::vector<UINT>& beeps() {
    static std::vector<UINT> log;
    return log;
}

template <typename T>
void keep(std::vector<T>& log, T item) {
    if (log.size() >= kLogLimit) log.erase(log.begin());
    log.push_back(std::move(item));
}

}  // namespace

const std::vector<MessageBoxRecord>& message_box_log() { return box_log(); }
const std::vector<UINT>& beep_log() { return beeps(); }

void message_box_log_clear() {
    box_log().clear();
    beeps().clear();
}

}  // namespace kr

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // As in Win32, a box with an owner that is not a window, or with buttons that do not
    // exist, fails without showing.
    bool bad_owner = owner && !IsWindow(owner);
    bool bad_buttons = (type & MB_TYPEMASK) > MB_RETRYCANCEL;
    std::string shown_caption = caption ? caption : "Error";
    std::string shown_text = text ? text : "";
    // Logged before it is answered, so that a box that ends the run is on record too.
    kr::keep(kr::box_log(), kr::MessageBoxRecord{owner, shown_caption, shown_text, type, 0});
    if (bad_owner || bad_buttons) return 0;
    int result = kr::message_box_run(owner, shown_text, shown_caption, type);
    kr::box_log().back().result = result;
    return result;
}

BOOL MessageBeep(UINT type) {
    kr::keep(kr::beeps(), type);
    return TRUE;
}
