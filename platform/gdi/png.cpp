// PNG files through libpng: screenshots, and reading back reference pictures.
#include "kr/png.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gdi_internal.h"
#include "kr/driver.h"
#include "kr/files.h"
#include "kr/paths.h"

namespace kr {
namespace {

// Turns 32-bit pixel surfaces into PNG files and back, and compares a drawn surface with a stored
// picture. Writing copies the wanted area into packed RGB rows, encodes them in memory and hands
// the finished bytes to rewrite_file, so a failed encode never reaches the target. Reading decodes
// to one 0x00RRGGBB value a pixel. A libpng failure jumps back to the setjmp in write_rows or
// read_png, and its text travels in a PngReport to the public function, which builds the caller's
// message. The error string is optional: with a null pointer the text is dropped.
void set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// libpng's reports are kept for the caller's message instead of going to stderr.
struct PngReport {
    // Starts zeroed, so an empty first character means that libpng reported nothing; longer
    // messages are cut to 159 characters.
    char text[160] = {};
};

// libpng requires that its error handler does not return. This one copies the message first, then
// jumps to the setjmp of the function that made the png struct.
void png_failed(png_structp png, png_const_charp message) {
    PngReport* r = static_cast<PngReport*>(png_get_error_ptr(png));
    if (r) std::snprintf(r->text, sizeof r->text, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped by an empty handler, not a null one: for a null, libpng falls back on its
// default, which prints them.
void png_warned(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: only plain data lives in the functions that call it.
bool write_rows(FILE* f, int32_t width, int32_t height, std::vector<png_bytep>& rows, PngReport* report) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, report, png_failed, png_warned);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Passes with 0 when first reached; a later libpng error comes back here with 1, and both
    // structs are released in this one place.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    // Eight bits and three channels must match the packed rows that png_write builds: width * 3
    // bytes each, in the order red, green, blue.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool read_png(FILE* f, Image& out, PngReport* report) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, report, png_failed, png_warned);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Volatile because it changes after setjmp: without that its value after a longjmp would be
    // indeterminate, and the free below could get a stale pointer.
    png_bytep volatile row = nullptr;  // plain memory: a longjmp runs no destructors
    if (setjmp(png_jmpbuf(png))) {
        std::free(row);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // png_error does not return: it lands in the setjmp branch above. The bound also keeps both
    // sizes well inside int32_t for the casts below.
    if (w == 0 || h == 0 || w > 65536 || h > 65536) png_error(png, "size");
    // Every kind of PNG becomes 8-bit RGB.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    // Must follow all the transformation calls: it works them into the info struct, so that the
    // row size asked for next is that of the converted rows.
    png_read_update_info(png, info);
    // Checks that the conversions really gave three bytes a pixel, as the row buffer and the loop
    // below count on: a picture 100 wide must have rows of 300 bytes.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 3) png_error(png, "format");
    out.width = static_cast<int32_t>(w);
    out.height = static_cast<int32_t>(h);
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(w) * 3));
    if (row == nullptr) png_error(png, "out of memory");
    // Each row is decoded into the one buffer and packed with red highest: the bytes 12 34 56
    // (hex) become 0x123456, with the top byte zero.
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, row, nullptr);
        for (png_uint_32 x = 0; x < w; ++x)
            out.pixels[static_cast<size_t>(y) * w + x] =
                (static_cast<uint32_t>(row[3 * x]) << 16) | (static_cast<uint32_t>(row[3 * x + 1]) << 8) | row[3 * x + 2];
    }
    // The row buffer is freed only after this call, which can still fail and jump to the branch
    // that frees it.
    png_read_end(png, nullptr);
    std::free(row);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}


// "a.png" gives "a.actual.png". A name without that ending, or one that is nothing but ".png",
// keeps all its characters before the suffix.
std::string actual_path(const std::string& ref) {
    std::string base = ref;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    return base + ".actual.png";
}

}  // namespace

bool png_write(const char* path, const Surface& s, const RECT* area, std::string* error) {
    RECT r{0, 0, s.width, s.height};
    // Clipping the area to the surface keeps the copy loop inside the pixels; an area wholly
    // outside becomes empty and is refused below.
    if (area) r = gdi::rect_intersect(*area, r);
    if (path == nullptr || gdi::rect_empty(r)) {
        set_error(error, "nothing to write");
        return false;
    }
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Rows lie end to end without padding: 2 x 2 pixels take 12 bytes and the second row starts at
    // byte 6. The row pointers point into this vector, so it must not be resized before write_rows
    // is done.
    std::vector<png_byte> data(static_cast<size_t>(w) * h * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        png_bytep row = &data[static_cast<size_t>(y) * w * 3];
        rows[static_cast<size_t>(y)] = row;
        const uint32_t* src = s.row(r.top + y) + r.left;
        for (int32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
    }
    // Made in memory, then written as every whole file is: through a private temporary
    // file beside the target, never through a link planted under either name.
    char* bytes = nullptr;
    // open_memstream brings the pointer and the size up to date on a flush or close, so neither is
    // used before the fclose below.
    size_t size = 0;
    FILE* f = open_memstream(&bytes, &size);
    if (f == nullptr) {
        set_error(error, std::string("cannot write ") + path + ": " + std::strerror(errno));
        return false;
    }
    PngReport report;
    bool ok = write_rows(f, w, h, rows, &report);
    // fclose stands first in the condition so that the stream is closed even when the encoding
    // failed.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        set_error(error, std::string("cannot write ") + path + (report.text[0] ? std::string(": ") + report.text : ""));
    } else if (!rewrite_file(path_from_native(path).c_str(), bytes, size)) {
        set_error(error, std::string("cannot write ") + path);
        ok = false;
    }
    std::free(bytes);
    return ok;
}

// On failure `out` may already hold the new size and some of the rows, since read_png fills it as
// it goes; use it only after true.
bool png_read(const char* path, Image& out, std::string* error) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr) {
        set_error(error, std::string("cannot open ") + (path ? path : "(null)"));
        return false;
    }
    PngReport report;
    bool ok = read_png(f, out, &report);
    std::fclose(f);
    if (!ok)
        set_error(error, std::string(path) + " is not a PNG file this reader takes" +
                             (report.text[0] ? std::string(" (") + report.text + ")" : ""));
    return ok;
}

bool screen_shot(const char* path, const RECT* area, std::string* error) {
    return png_write(path, screen_surface(), area, error);
}

bool bitmap_shot(HBITMAP bitmap, const char* path, std::string* error) {
    const Surface* s = bitmap_surface(bitmap);
    if (s == nullptr) {
        set_error(error, "not a bitmap");
        return false;
    }
    return png_write(path, *s, nullptr, error);
}

bool matches_reference(const Surface& s, const std::string& ref, std::string* message) {
    // Only the exact value "1" switches to rewriting. Nothing is compared then, and the result
    // tells whether the write succeeded.
    const char* update = std::getenv("KORVELIN_UPDATE_REFS");
    if (update && std::strcmp(update, "1") == 0) {
        std::string err;
        bool ok = png_write(ref.c_str(), s, nullptr, &err);
        if (message) *message = ok ? "reference rewritten: " + ref : err;
        return ok;
    }
    std::string actual = actual_path(ref);
    Image img;
    std::string err;
    std::string why;
    if (!png_read(ref.c_str(), img, &err)) {
        why = err;
    } else if (img.width != s.width || img.height != s.height) {
        why = "size " + std::to_string(s.width) + "x" + std::to_string(s.height) + ", reference " +
              std::to_string(img.width) + "x" + std::to_string(img.height);
    } else {
        int64_t differ = 0;
        int32_t fx = -1, fy = -1;
        // The surface's top byte is masked off because the decoded reference has zero there. The
        // scan runs row by row, so the first difference reported is the topmost, and the leftmost
        // in its row.
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                if ((s.at(x, y) & 0xFFFFFF) != img.pixels[static_cast<size_t>(y) * img.width + x]) {
                    if (differ++ == 0) {
                        fx = x;
                        fy = y;
                    }
                }
        if (differ == 0) {
            // A match removes the picture left by an earlier mismatch, so that it is not taken for
            // a current one.
            std::remove(actual.c_str());
            return true;
        }
        why = std::to_string(differ) + " pixels differ, the first at (" + std::to_string(fx) + ", " +
              std::to_string(fy) + ")";
    }
    png_write(actual.c_str(), s, nullptr, nullptr);
    if (message) *message = ref + ": " + why + "; the picture drawn is in " + actual;
    return false;
}

}  // namespace kr
