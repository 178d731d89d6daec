// Helpers of the printing tests: fresh folders, and printed pages read back through
// poppler's tools and libpng.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace plot_test {

// Gives the printing tests an empty folder and ways to inspect what was printed. PDF checks start
// external tools through run and pick values out of the text it returns, while pdf_is_clean also
// walks the file's own cross-reference table. For pixel checks, render_page has one page turned
// into a PNG, which read_png loads into a Picture.
inline std::string fresh_dir(const std::string& name) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/kr_plot_" + name + "_" +
                            std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Only standard output is collected and the exit status is dropped, so a command that cannot start
// looks the same as one that prints nothing.
inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

inline bool have_poppler() { return std::system("command -v pdftoppm >/dev/null && command -v pdfinfo >/dev/null") == 0; }

inline std::string pdfinfo_field(const std::string& pdf, const std::string& field) {
    const std::string info = run("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find(field + ":");
    if (at == std::string::npos) return "";
    // The + 1 steps over the colon, then the padding is skipped: "Pages:   2" yields "2".
    size_t v = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(v, info.find('\n', v) - v);
}
// A missing field comes back as an empty string, which counts as 0 pages.
inline int pdf_pages(const std::string& pdf) { return std::atoi(pdfinfo_field(pdf, "Pages").c_str()); }
inline std::string pdf_page_size(const std::string& pdf) {
    std::string s = pdfinfo_field(pdf, "Page size");
    // "612 x 792 pts (letter)" becomes "612 x 792".
    return s.substr(0, s.find(" pts"));
}
inline std::string pdf_text(const std::string& pdf) { return run("pdftotext '" + pdf + "' - 2>/dev/null"); }

// Whether a PDF reads without a complaint: pdfinfo says nothing on its error stream, each
// xref entry points at its object, and qpdf, where installed, finds nothing wrong.
inline bool pdf_is_clean(const std::string& pdf, std::string* why) {
    // The order of the redirections matters: errors are sent to the pipe first, then normal output
    // is discarded, so only complaints arrive.
    const std::string errors = run("pdfinfo '" + pdf + "' 2>&1 >/dev/null");
    if (!errors.empty()) {
        *why = "pdfinfo: " + errors;
        return false;
    }
    std::FILE* f = std::fopen(pdf.c_str(), "rb");
    if (f == nullptr) {
        *why = "cannot open " + pdf;
        return false;
    }
    std::string data;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
    const size_t start = data.rfind("startxref\n");
    if (start == std::string::npos) {
        *why = "no startxref";
        return false;
    }
    // 10 is the length of "startxref\n", so parsing begins at the offset's digits.
    const size_t xref = std::strtoull(data.c_str() + start + 10, nullptr, 10);
    if (xref >= data.size() || data.compare(xref, 5, "xref\n") != 0) {
        *why = "startxref does not point at the xref table";
        return false;
    }
    // Skips "xref\n" and the subsection line; for "0 7" the first entry follows that line and the
    // count is 7.
    size_t at = data.find('\n', xref + 5) + 1;
    const int count = std::atoi(data.c_str() + data.find(' ', xref + 5) + 1);
    for (int id = 0; id < count; ++id, at += 20) {
        // Entry 0 heads the list of free objects and has no object to point at.
        if (id == 0) continue;
        const size_t offset = std::strtoull(data.c_str() + at, nullptr, 10);
        const std::string head = std::to_string(id) + " 0 obj";
        if (offset >= data.size() || data.compare(offset, head.size(), head) != 0) {
            *why = "xref entry " + std::to_string(id) + " misses its object";
            return false;
        }
    }
    if (std::system("command -v qpdf >/dev/null") == 0) {
        // The status is echoed into the text because run does not report it.
        const std::string out = run("qpdf --check '" + pdf + "' 2>&1; echo rc=$?");
        if (out.find("rc=0") == std::string::npos) {
            *why = "qpdf: " + out;
            return false;
        }
    }
    return true;
}


struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB
    // Rows are stored top to bottom without gaps; x and y must lie inside the picture.
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

inline Picture read_png(const std::string& path) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure the picture stays 0 by 0 with no pixels, so check its size before calling at.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pic;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.px.resize(static_cast<size_t>(pic.width) * pic.height);
    for (size_t i = 0; i < pic.px.size(); ++i)
        pic.px[i] = (uint32_t(rgb[3 * i]) << 16) | (uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return pic;
}

// Page `page` of a PDF as a picture at `dpi` without smoothing.
inline Picture render_page(const std::string& pdf, int page, int dpi) {
    const std::string base = pdf + ".page";
    // With -singlefile the output is named base.png with no page number added, the name read
    // below.
    run("pdftoppm -png -aa no -aaVector no -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
        " -l " + std::to_string(page) + " '" + pdf + "' '" + base + "'");
    Picture pic = read_png(base + ".png");
    std::remove((base + ".png").c_str());
    return pic;
}

}  // namespace plot_test
