// Numeric and style expressions of krrc, with C's precedence. Values wrap as 32-bit
// numbers do; NOT is the classic spelling of ~, and in a style it takes bits out.
#include "krrc.h"

namespace krrc {

namespace {

// Keeps the low 32 bits and reads them as signed: 2147483648 becomes -2147483648, and 4294967295
// becomes -1.
int64_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Nesting (parentheses, chains of unary operators) is bounded, so that no script can
// exhaust the stack.
constexpr int kMaxNesting = 200;
// The depth currently open, shared by parentheses and unary operators; it returns to its former
// value when an expression ends, by an error too.
int nesting = 0;

struct Nest {
    explicit Nest(const Token& at) {
        // A constructor that throws gets no destructor call, so the count is taken back here.
        // Level 200 is still accepted, level 201 is refused.
        if (++nesting > kMaxNesting) {
            --nesting;
            throw Error(at.where, "expression nests too deeply");
        }
    }
    ~Nest() { --nesting; }
};

Value parse_or_or(TokenSource& in);

Value primary(TokenSource& in) {
    Token t = in.next();
    if (t.kind == Tok::Number) return Value{t.value, t.is_long};
    if (is_punct(t, "(")) {
        // Lives until the closing parenthesis has been read, so the whole inner expression counts
        // as one level deeper.
        Nest nest(t);
        Value v = parse_or_or(in);
        Token close = in.next();
        if (!is_punct(close, ")")) throw Error(close.where, "expected ')'");
        return v;
    }
    if (t.kind == Tok::Ident) throw Error(t.where, "'" + t.text + "' is not defined");
    if (t.kind == Tok::End) throw Error(t.where, "expected a number");
    throw Error(t.where, "expected a number, found '" + t.text + "'");
}

Value unary(TokenSource& in) {
    const Token& t = in.peek();
    if (is_punct(t, "-") || is_punct(t, "+") || is_punct(t, "~") || is_punct(t, "!") || is_keyword(t, "NOT")) {
        // Copied before the operand is read, because the operator is needed again once the source
        // has moved on.
        Token op = in.next();
        Nest nest(op);
        // Recursion applies the operators from the inside out: - ~ 5 first gives -6, then 6.
        Value v = unary(in);
        if (op.text == "-") v.v = wrap32(-v.v);
        else if (op.text == "!") v.v = v.v == 0;
        else if (op.text != "+") v.v = wrap32(~v.v);  // ~ and NOT
        return v;
    }
    return primary(in);
}

// One level of left-associative binary operators.
template <typename Next, typename Apply>
Value binary(TokenSource& in, std::initializer_list<const char*> ops, Next next, Apply apply) {
    // Each operand is read by the next tighter level, which is what gives the operators their
    // precedence. Folding into a as the loop runs makes them group from the left: 10 - 3 - 2 is 5.
    Value a = next(in);
    for (;;) {
        const Token& t = in.peek();
        const char* op = nullptr;
        for (const char* o : ops)
            if (is_punct(t, o)) op = o;
        if (op == nullptr) return a;
        Token tok = in.next();
        Value b = next(in);
        // Wrapped after every operator, so 2147483647 + 1 goes on as -2147483648. The operator's
        // own position is passed for error messages.
        a.v = wrap32(apply(std::string(op), a.v, b.v, tok.where));
        a.is_long = a.is_long || b.is_long;
    }
}

Value parse_mul(TokenSource& in) {
    return binary(in, {"*", "/", "%"}, unary, [](const std::string& op, int64_t a, int64_t b, const Where& w) -> int64_t {
        if (op == "*") return a * b;
        if (b == 0) throw Error(w, "division by zero");
        // Division drops the fraction towards zero, and the remainder takes the sign of a: -7 / 2
        // is -3 and -7 % 2 is -1.
        return op == "/" ? a / b : a % b;
    });
}
Value parse_add(TokenSource& in) {
    return binary(in, {"+", "-"}, parse_mul,
                  [](const std::string& op, int64_t a, int64_t b, const Where&) { return op == "+" ? a + b : a - b; });
}
Value parse_shift(TokenSource& in) {
    return binary(in, {"<<", ">>"}, parse_add, [](const std::string& op, int64_t a, int64_t b, const Where& w) -> int64_t {
        if (b < 0 || b > 31) throw Error(w, "shift count out of range");
        // Shifting as unsigned fills with zeros from the left, also for negative values: -1 >> 28
        // is 15.
        uint32_t u = static_cast<uint32_t>(a);
        return op == "<<" ? static_cast<int64_t>(u << b) : static_cast<int64_t>(u >> b);
    });
}
Value parse_rel(TokenSource& in) {
    return binary(in, {"<", ">", "<=", ">="}, parse_shift, [](const std::string& op, int64_t a, int64_t b, const Where&) -> int64_t {
        return op == "<" ? a < b : op == ">" ? a > b : op == "<=" ? a <= b : a >= b;
    });
}
Value parse_eq(TokenSource& in) {
    return binary(in, {"==", "!="}, parse_rel,
                  [](const std::string& op, int64_t a, int64_t b, const Where&) -> int64_t { return op == "==" ? a == b : a != b; });
}
// As in C, comparisons bind tighter than &: 6 & 2 == 2 is 6 & 1, which is 0.
Value parse_and(TokenSource& in) {
    return binary(in, {"&"}, parse_eq, [](const std::string&, int64_t a, int64_t b, const Where&) { return a & b; });
}
Value parse_xor(TokenSource& in) {
    return binary(in, {"^"}, parse_and, [](const std::string&, int64_t a, int64_t b, const Where&) { return a ^ b; });
}
Value parse_or(TokenSource& in) {
    return binary(in, {"|"}, parse_xor, [](const std::string&, int64_t a, int64_t b, const Where&) { return a | b; });
}
// Both sides are evaluated before they are combined, so 0 && 1 / 0 still reports the division by
// zero. The same goes for ||.
Value parse_and_and(TokenSource& in) {
    return binary(in, {"&&"}, parse_or, [](const std::string&, int64_t a, int64_t b, const Where&) -> int64_t { return a && b; });
}
Value parse_or_or(TokenSource& in) {
    return binary(in, {"||"}, parse_and_and, [](const std::string&, int64_t a, int64_t b, const Where&) -> int64_t { return a || b; });
}

}  // namespace

// Looks at the token without reading it. An identifier counts as a start although primary refuses
// it, so evaluating it then reports that it is not defined.
bool starts_expr(const Token& t) {
    return t.kind == Tok::Number || (t.kind == Tok::Ident && !is_keyword(t, "NOT")) || is_punct(t, "(") ||
           is_punct(t, "-") || is_punct(t, "+") || is_punct(t, "~") || is_punct(t, "!") || is_keyword(t, "NOT");
}

// Stops at the first token that cannot continue the expression and leaves it in the source for the
// caller.
Value eval_expr(TokenSource& in) { return parse_or_or(in); }

// Applies the terms from left to right to the start value, so order matters: from 0, 1 | NOT 1
// gives 0, but NOT 1 | 1 gives 1.
uint32_t eval_style(TokenSource& in, uint32_t start) {
    uint32_t style = start;
    for (;;) {
        bool remove = false;
        // Read here so that a leading NOT never reaches unary, where it would be a plain
        // complement. Inside parentheses it still is one: (NOT 1) puts in every bit but the
        // lowest.
        if (is_keyword(in.peek(), "NOT")) {
            in.next();
            remove = true;
        }
        // A term binds tighter than |: NOT A | B takes A out and puts B in.
        uint32_t v = static_cast<uint32_t>(parse_xor(in).v);
        // With a start of 0x50000000, NOT 0x10000000 | 1 leaves 0x40000000 and then 0x40000001.
        style = remove ? style & ~v : style | v;
        if (!is_punct(in.peek(), "|")) return style;
        in.next();
    }
}

}  // namespace krrc
