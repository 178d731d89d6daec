// The routine a macro's call of a function that takes selection lists runs: the same
// function with a 32-bit list handle in place of every list, each handle turned into its
// list (macro_lists.h) before the call. A handle that names no live list refuses the
// call with KRO_ERROR (a function without a result does nothing).
#pragma once
#include <tuple>
#include <type_traits>

#include "edit/macro_lists.h"
#include "kro_constants.h"

struct macro_list_routine {
    const char* name;  // the name macros call it by
    void* code;
};

// The routines for every registered function of the core library that takes a list,
// made at build time from the functions' declarations; ended by a null name.
extern const macro_list_routine kMacroListRoutines[];

namespace macro_list_detail {

// What a macro passes for an argument of type A, and how it becomes the A.
template <typename A>
struct wire {
    using type = A;
    static bool take(A v, A* out) {
        *out = v;
        return true;
    }
};
template <>
struct wire<osl*> {
    using type = int32_t;
    static bool take(int32_t handle, osl** out) { return macro_list_of(static_cast<uint32_t>(handle), out); }
};
template <>
struct wire<const osl*> {
    using type = int32_t;
    static bool take(int32_t handle, const osl** out) {
        osl* l = nullptr;
        const bool ok = macro_list_of(static_cast<uint32_t>(handle), &l);
        *out = l;
        return ok;
    }
};

template <typename R>
R refused() {
    if constexpr (!std::is_void_v<R>) return static_cast<R>(KRO_ERROR);
}

template <auto Fn>
struct call;
template <typename R, typename... A, R (*Fn)(A...)>
struct call<Fn> {
    static R run(typename wire<A>::type... w) {
        bool ok = true;
        // Braced initialisation takes the arguments in order.
        std::tuple<A...> args{[&ok](auto v) {
            std::remove_cvref_t<A> out{};
            ok = wire<A>::take(v, &out) && ok;
            return out;
        }(w)...};
        if (!ok) return refused<R>();
        return std::apply(Fn, args);
    }
};

}  // namespace macro_list_detail

template <auto Fn>
void* macro_list_call() {
    return reinterpret_cast<void*>(&macro_list_detail::call<Fn>::run);
}
