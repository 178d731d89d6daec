// Timers on the driver's clock. A timer is due when the clock reaches it; it then
// yields one WM_TIMER (never a pile of them) and, once that is read, is due again a
// period later. Timers due at the same time come in the order they were set.
#include <algorithm>
#include <vector>

#include "kr/clock.h"
#include "user/queue.h"
#include "user/window.h"

namespace kr {
namespace {

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
    uint64_t order;  // when it was set: breaks ties between timers due together
};

struct Timers {
    std::vector<Timer> list;
    uint64_t next_order = 1;
    UINT_PTR next_thread_id = 1;
};

Timers& timers() {
    static Timers t;
    return t;
}

Timer* find(HWND hwnd, UINT_PTR id) {
    for (Timer& t : timers().list) {
        if (t.hwnd == hwnd && t.id == id) return &t;
    }
    return nullptr;
}

}  // namespace

bool timers_next_due_after(uint64_t after_ms, uint64_t* due_ms) {
    bool found = false;
    for (const Timer& t : timers().list) {
        if (t.due > after_ms && (!found || t.due < *due_ms)) {
            *due_ms = t.due;
            found = true;
        }
    }
    return found;
}

bool timers_take_due(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove) {
    uint64_t now = clock_ms();
    Timer* first = nullptr;
    for (Timer& t : timers().list) {
        if (t.due > now || !message_passes(t.hwnd, WM_TIMER, filter, filter_min, filter_max)) continue;
        if (first == nullptr || t.due < first->due || (t.due == first->due && t.order < first->order)) first = &t;
    }
    if (first == nullptr) return false;
    *out = MSG{first->hwnd, WM_TIMER, first->id, reinterpret_cast<LPARAM>(first->proc),
               static_cast<DWORD>(now), POINT{0, 0}};
    if (remove) first->due = now + first->elapse;
    return true;
}

TIMERPROC timer_proc_checked(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    Timer* t = find(hwnd, id);
    return (t != nullptr && t->proc == proc) ? proc : nullptr;
}

void timers_forget_window(HWND hwnd) {
    auto& list = timers().list;
    list.erase(std::remove_if(list.begin(), list.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
               list.end());
}

void timers_reset() { timers() = Timers(); }

}  // namespace kr

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    kr::Timers& all = kr::timers();
    UINT elapse = std::clamp<UINT>(elapse_ms, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    if (!hwnd && (id == 0 || kr::find(hwnd, id) == nullptr)) {
        // A thread timer gets a number of its own unless it names one that runs.
        do {
            id = all.next_thread_id++;
            if (all.next_thread_id == 0) all.next_thread_id = 1;
        } while (id == 0 || kr::find(hwnd, id) != nullptr);
    }
    uint64_t due = kr::clock_ms() + elapse;
    if (kr::Timer* t = kr::find(hwnd, id)) {
        // Setting a running timer again starts its period afresh.
        t->elapse = elapse;
        t->proc = proc;
        t->due = due;
    } else {
        all.list.push_back(kr::Timer{hwnd, id, elapse, proc, due, all.next_order++});
    }
    return (hwnd && id == 0) ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& list = kr::timers().list;
    auto it = std::find_if(list.begin(), list.end(), [&](const kr::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == list.end()) return FALSE;
    list.erase(it);
    return TRUE;
}
