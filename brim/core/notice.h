// Notices: how an area tells the areas above it that something happened, or asks them
// to do their part, without knowing them. A notice is a small table of functions that
// the areas above fill when the library loads, each with a `notice_fill` object in its
// own file; the area that owns the notice sends it and does not care who listens. The
// table is constant-initialised (no constructor runs), so it is ready before any fill,
// whatever the order in which the library's objects are constructed.
//
// Handlers run in rising order of the number they were filled with (equal numbers in
// the order they were filled), so that a notice whose listeners depend on each other
// keeps a fixed sequence.
#pragma once

template <typename... A>
struct notice {
    using handler = void (*)(A...);
    static constexpr int kMax = 8;
    handler handlers[kMax];
    int orders[kMax];
    int count;

    void send(A... args) const {
        for (int i = 0; i < count; ++i) handlers[i](args...);
    }
    void add(handler h, int order) {
        if (count >= kMax) __builtin_trap();  // a programming error: more listeners than room
        int at = count;
        while (at > 0 && orders[at - 1] > order) {
            handlers[at] = handlers[at - 1];
            orders[at] = orders[at - 1];
            --at;
        }
        handlers[at] = h;
        orders[at] = order;
        ++count;
    }
};

template <typename... A>
struct notice_fill {
    notice_fill(notice<A...>& n, typename notice<A...>::handler h, int order = 0) { n.add(h, order); }
};

// A question the ground asks an area above it, with the answer it takes while no area
// has filled it (one handler: the area that owns the answer).
template <typename R, typename... A>
struct question {
    using handler = R (*)(A...);
    handler answer_by;

    R ask(R fallback, A... args) const { return answer_by ? answer_by(args...) : fallback; }
};

template <typename R, typename... A>
struct question_fill {
    question_fill(question<R, A...>& q, typename question<R, A...>::handler h) { q.answer_by = h; }
};
