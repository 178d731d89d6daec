/*
 * Builds the text of the debugger's variable lists and shows it in output windows.
 * macro_variables_window_open creates the window and records it, then macro_variables_list fills
 * it from macro_variables_text. That asks the engine for the variables at the current run
 * position; the engine hands them to add_line, which appends to a `listing` passed through the
 * user pointer. macro_value_text and macro_number_text format the values. Without a current
 * context the text is empty.
 */
#include "macro/macro_variables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/message_boxes.h"
#include "lumerk.h"
#include "macro/macro_host.h"
#include "macro/macro_windows.h"
#include "zml/zml.h"

namespace {

constexpr size_t kShownCharacters = 80;

struct listing {
    std::string scope;  // "[name]"
    std::string text;
    std::string last_base;
    int count = 0;
};

// The part of a variable's name that all its lines share: up to an index or a member.
std::string base_of(const std::string& name) { return name.substr(0, name.find_first_of("(.")); }

// Writes one line, such as "[main]: total&(2) = 5". base_of gives "total" for "total(2)" and "p"
// for "p.x"; a name with a member takes its suffix at the end, as in "a(2).x%".
void add_line(const char* name, const char* type, const char* value, void* user) {
    auto* l = static_cast<listing*>(user);
    const char* suffix = "";
    const std::string shown = macro_value_text(type, value, &suffix);
    std::string n = name;
    // An array element's suffix stands before its index: "total&(2)".
    const size_t paren = n.find('(');
    if (paren != std::string::npos && n.find('.') == std::string::npos)
        n.insert(paren, suffix);
    else
        n += suffix;
    std::string scope = l->scope + ":";
    // A plain variable equals its own base and so keeps its scope even after a line with the same
    // base.
    const std::string base = base_of(name);
    // The later lines of an array or a record leave the scope blank.
    if (l->count > 0 && base == l->last_base && base != name) scope.assign(scope.size(), ' ');
    l->last_base = base;
    l->text += scope + " " + n + " = " + shown + "\r\n";
    ++l->count;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string macro_number_text(double value, int digits) {
    if (digits < 1) digits = 1;
    if (digits > 17) digits = 17;
    if (value == 0 || !std::isfinite(value)) return "0";
    // The first `digits` significant digits and the place of the decimal point.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
    std::string mantissa;
    for (const char* p = buffer; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa += *p;
    // With 6 digits, 1234567 prints as 1.23457e+06: the mantissa is "123457" and e is 7. For 0.05
    // the mantissa is "5" and e is -1, one zero after the point.
    const int e = std::atoi(std::strchr(buffer, 'e') + 1) + 1;  // digits before the point
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.empty()) return "0";
    std::string out = value < 0 ? "-" : "";
    const int k = static_cast<int>(mantissa.size());
    // The digits the plain form needs: leading zeros count for small numbers, trailing ones for
    // large. 1234567 needs 7, over the limit of 6, and becomes "1.23457E+6"; 0.05 needs 2 and
    // becomes ".05".
    const int width = e < 0 ? k - e : (k > e ? k : e);
    if (width > digits) {
        out += mantissa[0];
        if (k > 1) out += "." + mantissa.substr(1);
        // The letter follows the precision: E for the 6 digits of a float, D for the 15 of the
        // other number types.
        out += digits < 7 ? 'E' : 'D';
        out += e - 1 >= 0 ? "+" : "-";
        out += std::to_string(e - 1 >= 0 ? e - 1 : 1 - e);
        return out;
    }
    if (e > 0) {
        // Zeros stripped from the mantissa come back here: 300 has mantissa "3" and e 3.
        for (int i = 0; i < e; ++i) out += i < k ? mantissa[i] : '0';
        if (k > e) out += "." + mantissa.substr(e);
    } else {
        out += "." + std::string(-e, '0') + mantissa;
    }
    return out;
}

std::string macro_value_text(const char* type, const char* value, const char** suffix) {
    const std::string t = type ? type : "";
    const std::string v = value ? value : "";
    if (t == "string" || t.rfind("char[", 0) == 0) {
        *suffix = "$";
        // The engine quotes the text.
        std::string inner = v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
        // A cut text ends in "..." with no closing quote, which tells it from a whole one.
        if (inner.size() > kShownCharacters) return "\"" + inner.substr(0, kShownCharacters) + "...";
        return "\"" + inner + "\"";
    }
    const double number = std::strtod(v.c_str(), nullptr);
    if (t == "short" || t == "long") {
        *suffix = t == "short" ? "%" : "&";
        return macro_number_text(number, 15);
    }
    if (t == "float") {
        *suffix = "!";
        return macro_number_text(number, 6);
    }
    if (t == "double") {
        *suffix = "#";
        return macro_number_text(number, 15);
    }
    *suffix = "";
    return get_string(8939);
}

std::string macro_variables_text(int16_t globals) {
    uint32_t context = 0;
    ZML_POSITION position{};
    if (ZmlCurrentContext(&context) != 0 || ZmlPosition(context, &position, sizeof position) != 0) return "";
    listing l;
    char name[128] = "";
    if (globals)
        ZmlModuleName(macro_engine_handle(), position.module, name);
    else
        ZmlProcedureName(macro_engine_handle(), position.module, position.procedure, name);
    l.scope = "[" + lower(name) + "]";
    if (ZmlVariables(context, globals ? 0 : 1, &add_line, &l) != 0) return "";
    if (l.count == 0) l.text = std::string("  ") + get_string(globals ? 8885 : 8886) + "\r\n";
    return l.text;
}

void macro_variables_list(HWND window, int16_t globals) {
    if (!IsWindow(window)) return;
    HWND editor = macro_output_editor(window);
    if (!editor) return;
    uint32_t context = 0;
    // Checked before anything is changed: without a run position the window keeps its previous
    // list.
    if (ZmlCurrentContext(&context) != 0) return;
    SendMessage(editor, WM_SETREDRAW, FALSE, 0);
    HCURSOR old = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    const std::string text = macro_variables_text(globals);
    SetWindowText(editor, text.c_str());
    SetCursor(old);
    SendMessage(editor, EM_SETSEL, 0, 0);
    SendMessage(editor, EM_SCROLLCARET, 0, 0);
    // Drawing was off while the text changed, so it must be turned on again and the whole control
    // invalidated for the new list to appear.
    SendMessage(editor, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(editor, nullptr, TRUE);
}

int32_t macro_variables_window_open(macro_wnd_data* data, int16_t globals) {
    if (data == nullptr) return 0;
    HWND window = macro_output_window_create(get_string(globals ? 8927 : 8926));
    if (!window) {
        error_box(get_string(globals ? 8819 : 8818));
        return 0;
    }
    if (globals) {
        data->globals_window = window;
    } else {
        data->locals_window = window;
    }
    macro_output_set_owner(window, macro_windows.active);
    UpdateWindow(window);
    data->flags |= globals ? kMacroGlobalsOpen : kMacroLocalsOpen;
    macro_variables_list(window, globals);
    return 1;
}
