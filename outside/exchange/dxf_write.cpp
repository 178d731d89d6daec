// The DXF writer: an R12 ASCII file (header extents, line type, layer and text style
// tables, entities), which every program that reads DXF takes.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "exchange/dxf.h"

namespace dxf {

std::string clean_name(const std::string& name, const std::string& fallback) {
    std::string out;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool bad = c < 0x20 || c == 0x7f || std::string_view("<>/\\\":;?*|=`,").find(ch) != std::string_view::npos;
        out += bad ? '_' : ch;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? fallback : out;
}

writer::writer(int precision) : precision_(precision < 0 ? 0 : precision > 16 ? 16 : precision) {}

void writer::pair(int code, const std::string& v, std::string& to) const {
    char c[16];
    std::snprintf(c, sizeof c, "%3d\n", code);
    to += c;
    // A value is one line: line breaks inside it would end the pair.
    for (const char ch : v) to += (ch == '\n' || ch == '\r') ? ' ' : ch;
    to += '\n';
}

void writer::num(int code, double v, std::string& to) const {
    char b[64];
    if (std::fabs(v) < 0.5 * std::pow(10.0, -precision_)) v = 0;  // no "-0.000000"
    std::snprintf(b, sizeof b, "%.*f", precision_, v);
    pair(code, b, to);
}

// A size too small for the fixed decimals keeps its value in exponent form, so that a
// reader does not take a tiny circle for one without a radius.
void writer::size(int code, double v, std::string& to) const {
    if (v > 0 && v < 0.5 * std::pow(10.0, -precision_)) {
        char b[64];
        std::snprintf(b, sizeof b, "%.*e", precision_ > 0 ? precision_ : 1, v);
        pair(code, b, to);
        return;
    }
    num(code, v, to);
}

void writer::header_extents(const point& lo, const point& hi) {
    lo_ = lo;
    hi_ = hi;
}

void writer::add_layer(const std::string& name, int colour, bool off) {
    pair(0, "LAYER", layers_);
    pair(2, name, layers_);
    pair(70, "0", layers_);
    const int c = colour < 1 || colour > 255 ? 7 : colour;
    pair(62, std::to_string(off ? -c : c), layers_);
    pair(6, "CONTINUOUS", layers_);
    ++layer_count_;
}

void writer::add(const entity& e) {
    std::string& o = entities_;
    auto common = [&](const char* type) {
        pair(0, type, o);
        pair(8, e.layer, o);
        if (e.colour >= 1 && e.colour <= 255) pair(62, std::to_string(e.colour), o);
    };
    auto xyz = [&](int base, const point& p) {
        num(base, p.x, o);
        num(base + 10, p.y, o);
        num(base + 20, p.z, o);
    };
    switch (e.what) {
        case kind::line:
            common("LINE");
            xyz(10, e.pts[0]);
            xyz(11, e.pts[1]);
            break;
        case kind::polyline: {
            common("POLYLINE");
            pair(66, "1", o);
            xyz(10, point{0, 0, e.is_3d ? 0 : (e.pts.empty() ? 0 : e.pts[0].z)});
            pair(70, std::to_string((e.closed ? 1 : 0) | (e.is_3d ? 8 : 0)), o);
            for (size_t i = 0; i < e.pts.size(); ++i) {
                pair(0, "VERTEX", o);
                pair(8, e.layer, o);
                xyz(10, e.pts[i]);
                if (i < e.bulges.size() && e.bulges[i] != 0) num(42, e.bulges[i], o);
                if (e.is_3d) pair(70, "32", o);
            }
            pair(0, "SEQEND", o);
            pair(8, e.layer, o);
            break;
        }
        case kind::circle:
            common("CIRCLE");
            xyz(10, e.pts[0]);
            size(40, e.radius, o);
            break;
        case kind::arc:
            common("ARC");
            xyz(10, e.pts[0]);
            size(40, e.radius, o);
            num(50, e.start_angle, o);
            num(51, e.end_angle, o);
            break;
        case kind::text:
            common("TEXT");
            xyz(10, e.pts[0]);
            num(40, e.height, o);
            pair(1, e.text, o);
            if (e.rotation != 0) num(50, e.rotation, o);
            if (e.width_factor != 1) num(41, e.width_factor, o);
            if (e.halign != 0 || e.valign != 0) {
                pair(72, std::to_string(e.halign), o);
                xyz(11, e.pts[0]);
                pair(73, std::to_string(e.valign), o);
            }
            break;
        case kind::point:
            common("POINT");
            xyz(10, e.pts[0]);
            break;
        case kind::face:
        case kind::solid:
            common(e.what == kind::face ? "3DFACE" : "SOLID");
            for (int i = 0; i < 4; ++i) xyz(10 + i, e.pts[static_cast<size_t>(i) < e.pts.size() ? i : e.pts.size() - 1]);
            break;
    }
    ++count_;
}

std::string writer::text() const {
    std::string o;
    pair(0, "SECTION", o);
    pair(2, "HEADER", o);
    pair(9, "$ACADVER", o);
    pair(1, "AC1009", o);
    pair(9, "$EXTMIN", o);
    num(10, lo_.x, o);
    num(20, lo_.y, o);
    num(30, lo_.z, o);
    pair(9, "$EXTMAX", o);
    num(10, hi_.x, o);
    num(20, hi_.y, o);
    num(30, hi_.z, o);
    pair(0, "ENDSEC", o);

    pair(0, "SECTION", o);
    pair(2, "TABLES", o);
    pair(0, "TABLE", o);
    pair(2, "LTYPE", o);
    pair(70, "1", o);
    pair(0, "LTYPE", o);
    pair(2, "CONTINUOUS", o);
    pair(70, "0", o);
    pair(3, "Solid line", o);
    pair(72, "65", o);
    pair(73, "0", o);
    num(40, 0, o);
    pair(0, "ENDTAB", o);
    pair(0, "TABLE", o);
    pair(2, "LAYER", o);
    pair(70, std::to_string(layer_count_), o);
    o += layers_;
    pair(0, "ENDTAB", o);
    pair(0, "TABLE", o);
    pair(2, "STYLE", o);
    pair(70, "1", o);
    pair(0, "STYLE", o);
    pair(2, "STANDARD", o);
    pair(70, "0", o);
    num(40, 0, o);
    num(41, 1, o);
    num(50, 0, o);
    pair(71, "0", o);
    num(42, 2.5, o);
    pair(3, "txt", o);
    pair(4, "", o);
    pair(0, "ENDTAB", o);
    pair(0, "ENDSEC", o);

    pair(0, "SECTION", o);
    pair(2, "BLOCKS", o);
    pair(0, "ENDSEC", o);
    pair(0, "SECTION", o);
    pair(2, "ENTITIES", o);
    o += entities_;
    pair(0, "ENDSEC", o);
    pair(0, "EOF", o);
    return o;
}

bool writer::save(const std::string& path, std::string* error) const {
    const std::string tmp = path + ".tmp";
    const std::string all = text();
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (f) f.write(all.data(), static_cast<std::streamsize>(all.size()));
        if (!f || !f.flush()) {
            f.close();
            ::unlink(tmp.c_str());
            if (error) *error = "cannot write " + path;
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace dxf
