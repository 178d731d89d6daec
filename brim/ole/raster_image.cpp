// Linked and scanned raster images.
//
// The images are read here, through libtiff for TIFF files and by our own reader for
// BMP files, into one picture form (32-bit pixels, top row first). A linked image keeps
// its picture behind a 32-bit handle in its data; raster images share theirs through the
// list of loaded images, one entry per file, counted by the objects that use it. A
// raster image's stored rotation is applied when it is drawn: the shared picture itself
// is never turned, so an object sharing it never sees another object's rotation.
#include "ole/raster_image.h"

#include <dlfcn.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <memory>
#include <string>
#include <vector>

#include "api/api_attr_edit.h"
#include "api/api_edit.h"
#include "store/osl_interface.h"
#include "store/object_queries.h"
#include "core/message_boxes.h"
#include "store/osl.h"
#include "kro_records.h"
#include "api/api_moves.h"
#include "core/dialog_centre.h"
#include "core/wait_cursor.h"
#include "display/gdi_layer.h"
#include "display/view_map.h"
#include "display/aux_draw.h"
#include "core/app_record.h"
#include "core/drawing_records.h"
#include "core/menus.h"
#include "core/settings_record.h"
#include "kr/handles.h"
#include "kr/paths.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "ole/cadaux.h"
#include "store/aux_records.h"
#include "store/record_read.h"
#include "store/store.h"
#include "store/undo.h"
#include "zrd/zrd.h"

namespace {

// ---- Pictures ------------------------------------------------------------------------

struct picture {
    int32_t width = 0, height = 0;
    double res_x = 0, res_y = 0;  // dots per inch; 0 when the file gives none
    bool bilevel = false;         // one bit a pixel: the ink is drawn in the object's colour
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
};

// Error codes of the image reader, as its messages number them (12000 + code).
constexpr int kErrMemory = 2;
constexpr int kErrNotFound = 6;
constexpr int kErrIo = 10;
constexpr int kErrTiff = 19;
constexpr int kErrFormat = 22;
constexpr int kErrCorrupt = 24;
constexpr int32_t kMaxPixels = 64 * 1024 * 1024;

// libtiff is loaded the first time a TIFF file is read, not with the program: it brings
// the libraries of every codec it knows (JPEG, WebP, JBIG, LERC, zstd, LZMA), whose
// loading every start would pay and most runs never use.
struct tiff_library {
    decltype(&TIFFSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&TIFFSetWarningHandler) SetWarningHandler = nullptr;
    decltype(&TIFFOpen) Open = nullptr;
    decltype(&TIFFGetField) GetField = nullptr;
    decltype(&TIFFGetFieldDefaulted) GetFieldDefaulted = nullptr;
    decltype(&TIFFReadRGBAImageOriented) ReadRGBAImageOriented = nullptr;
    decltype(&TIFFClose) Close = nullptr;
};

template <typename F>
bool take(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// The library's functions, or nullptr when it cannot be loaded (the read then fails as
// an unreadable TIFF file does).
const tiff_library* tiff() {
    static const tiff_library* loaded = [] () -> const tiff_library* {
        // The run-time name of libtiff's library, as its package installs it.
        void* library = dlopen("libtiff.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static tiff_library l;
        const bool ok = take(library, "TIFFSetErrorHandler", l.SetErrorHandler) &&
                        take(library, "TIFFSetWarningHandler", l.SetWarningHandler) &&
                        take(library, "TIFFOpen", l.Open) && take(library, "TIFFGetField", l.GetField) &&
                        take(library, "TIFFGetFieldDefaulted", l.GetFieldDefaulted) &&
                        take(library, "TIFFReadRGBAImageOriented", l.ReadRGBAImageOriented) &&
                        take(library, "TIFFClose", l.Close);
        return ok ? &l : nullptr;
    }();
    return loaded;
}

int read_tiff(const std::string& native, picture* out) {
    const tiff_library* t = tiff();
    if (t == nullptr) return kErrTiff;
    t->SetErrorHandler(nullptr);
    t->SetWarningHandler(nullptr);
    TIFF* tif = t->Open(native.c_str(), "r");
    if (tif == nullptr) return kErrTiff;
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, unit = RESUNIT_INCH;
    float rx = 0, ry = 0;
    t->GetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    t->GetField(tif, TIFFTAG_IMAGELENGTH, &h);
    t->GetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    t->GetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!t->GetField(tif, TIFFTAG_XRESOLUTION, &rx)) rx = 0;
    if (!t->GetField(tif, TIFFTAG_YRESOLUTION, &ry)) ry = 0;
    if (w == 0 || h == 0 || w > 32767 || h > 32767 || static_cast<uint64_t>(w) * h > kMaxPixels) {
        t->Close(tif);
        return kErrCorrupt;
    }
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    const int ok = t->ReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0);
    t->Close(tif);
    if (!ok) return kErrCorrupt;
    const double per_inch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    out->width = static_cast<int32_t>(w);
    out->height = static_cast<int32_t>(h);
    out->res_x = rx > 0 ? rx * per_inch : 0;
    out->res_y = ry > 0 ? ry * per_inch : 0;
    out->bilevel = bits == 1;
    out->pixels.resize(rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i)
        out->pixels[i] = (TIFFGetR(rgba[i]) << 16) | (TIFFGetG(rgba[i]) << 8) | TIFFGetB(rgba[i]);
    return 0;
}

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Uncompressed BMP files of 1, 4, 8, 24 and 32 bits a pixel; every size is checked
// against the file before it is used.
int read_bmp(const std::vector<uint8_t>& f, picture* out) {
    if (f.size() < 54) return kErrCorrupt;
    const uint32_t bits_at = le32(&f[10]), head = le32(&f[14]);
    if (head < 40 || 14 + static_cast<uint64_t>(head) > f.size()) return kErrCorrupt;
    const int32_t w = static_cast<int32_t>(le32(&f[18]));
    const int32_t hs = static_cast<int32_t>(le32(&f[22]));
    const int bpp = le16(&f[28]);
    const uint32_t compression = le32(&f[30]);
    const uint32_t used = le32(&f[46]);
    const int32_t h = hs < 0 ? -hs : hs;
    if (compression != 0 || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) return kErrFormat;
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || static_cast<int64_t>(w) * h > kMaxPixels) return kErrCorrupt;
    const uint32_t colours = bpp <= 8 ? (used != 0 && used < (1u << bpp) ? used : (1u << bpp)) : 0;
    const uint64_t table_at = 14 + static_cast<uint64_t>(head);
    if (table_at + 4ull * colours > f.size()) return kErrCorrupt;
    const uint64_t stride = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
    if (bits_at + stride * static_cast<uint64_t>(h) > f.size()) return kErrCorrupt;
    auto colour_at = [&](uint32_t i) -> uint32_t {
        if (i >= colours) return 0;
        const uint8_t* c = &f[table_at + 4ull * i];
        return (c[2] << 16) | (c[1] << 8) | c[0];
    };
    out->width = w;
    out->height = h;
    const int32_t ppm_x = static_cast<int32_t>(le32(&f[38])), ppm_y = static_cast<int32_t>(le32(&f[42]));
    out->res_x = ppm_x > 0 ? ppm_x * 0.0254 : 0;
    out->res_y = ppm_y > 0 ? ppm_y * 0.0254 : 0;
    out->bilevel = bpp == 1;
    out->pixels.resize(static_cast<size_t>(w) * h);
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* line = &f[bits_at + stride * static_cast<uint64_t>(hs < 0 ? row : h - 1 - row)];
        uint32_t* to = &out->pixels[static_cast<size_t>(row) * w];
        for (int32_t x = 0; x < w; ++x) {
            switch (bpp) {
                case 1: to[x] = colour_at((line[x >> 3] >> (7 - (x & 7))) & 1); break;
                case 4: to[x] = colour_at((line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
                case 8: to[x] = colour_at(line[x]); break;
                case 24: to[x] = (line[3 * x + 2] << 16) | (line[3 * x + 1] << 8) | line[3 * x]; break;
                default: to[x] = (line[4 * x + 2] << 16) | (line[4 * x + 1] << 8) | line[4 * x]; break;
            }
        }
    }
    return 0;
}

// Reads an image file by its path (either separator, drives mapped). 0 or an error code.
int read_picture(const std::string& name, picture* out) {
    const std::string native = kr::path_native(name);
    if (native.empty() || !kr::path_is_plain_file(name)) return kErrNotFound;
    FILE* f = std::fopen(native.c_str(), "rb");
    if (f == nullptr) return kErrIo;
    uint8_t magic[4] = {};
    const size_t got = std::fread(magic, 1, 4, f);
    if (got == 4 && ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                     (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42))) {
        std::fclose(f);
        return read_tiff(native, out);
    }
    if (got < 2 || magic[0] != 'B' || magic[1] != 'M') {
        std::fclose(f);
        return kErrFormat;
    }
    std::vector<uint8_t> bytes;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size <= 0 || size > 512L * 1024 * 1024) {
        std::fclose(f);
        return size <= 0 ? kErrIo : kErrMemory;
    }
    bytes.resize(static_cast<size_t>(size));
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return whole ? read_bmp(bytes, out) : kErrIo;
}

// ---- Loaded images -------------------------------------------------------------------

// Linked images: one picture per open, named by a 32-bit handle in the data.
constexpr auto kLinkedImage = static_cast<HandleKind>(static_cast<uint16_t>(HandleKind::FirstUser) + 41);

// Raster images: the shared list, named by slot number (a 16-bit word in the data).
struct raster_image_node {
    std::unique_ptr<picture> image;
    std::string name;  // the full name as loaded
    int users = 0;
};
std::vector<raster_image_node> g_rasters;

picture* raster_of(int16_t slot) {
    if (slot < 0 || slot >= static_cast<int16_t>(g_rasters.size())) return nullptr;
    return g_rasters[static_cast<size_t>(slot)].image.get();
}

void raster_release(int16_t slot) {
    if (raster_of(slot) == nullptr) return;
    raster_image_node& n = g_rasters[static_cast<size_t>(slot)];
    // The last object using the picture frees it; the others keep drawing it.
    if (--n.users <= 0) {
        n.image.reset();
        n.name.clear();
        n.users = 0;
    }
}

int16_t raster_add(std::unique_ptr<picture> image, const std::string& name) {
    size_t slot = 0;
    while (slot < g_rasters.size() && g_rasters[slot].image) ++slot;
    if (slot >= 32767) return -1;
    if (slot == g_rasters.size()) g_rasters.emplace_back();
    g_rasters[slot].image = std::move(image);
    g_rasters[slot].name = name;
    g_rasters[slot].users = 1;
    return static_cast<int16_t>(slot);
}

bool same_text(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// ---- Data ----------------------------------------------------------------------------

double f64(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
void put_f64(uint8_t* p, double v) { std::memcpy(p, &v, 8); }
void put_i16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }
void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

std::string stored_name(const uint8_t* data) {
    const char* name = reinterpret_cast<const char*>(data + kImageName);
    return std::string(name, strnlen(name, kImageNameSize - 1));
}

void put_name(uint8_t* data, const std::string& name) {
    char* to = reinterpret_cast<char*>(data + kImageName);
    std::memset(to, 0, kImageNameSize);
    std::memcpy(to, name.data(), std::min<size_t>(name.size(), kImageNameSize - 1));
}

// Inches per unit of the drawing's unit type (metres, centimetres, millimetres; others 1).
double inch_factor() {
    if (cur_settings == nullptr) return 1.0;
    switch (cur_settings->unit_type) {
        case 4: return 39.37007874015748;
        case 5: return 0.3937007874015748;
        case 6: return 0.03937007874015748;
        default: return 1.0;
    }
}

// ---- Finding the file ----------------------------------------------------------------

bool is_file(const std::string& name) { return !name.empty() && kr::path_is_plain_file(name); }

std::string join(std::string folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

std::string file_part(const std::string& name) {
    const size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A folder setting without its trailing separator (a bare drive keeps it); "" when it
// names no existing folder.
std::string usable_folder(const char* setting) {
    std::string f = setting != nullptr ? setting : "";
    if (f.size() > 1 && (f.back() == '\\' || f.back() == '/') && !(f.size() == 3 && f[1] == ':')) f.pop_back();
    if (f.empty()) return "";
    const DWORD a = GetFileAttributes(f.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? f : "";
}

// The file to open for the stored name. The stored name changes only when a file was
// found under another name: a failed search leaves it as it was, so that the image can
// still be found once its folder is back.
std::string resolve_name(uint8_t* data, bool linked) {
    const std::string name = stored_name(data);
    const bool bare = name.find('\\') == std::string::npos && name.find('/') == std::string::npos &&
                      !(name.size() > 1 && name[1] == ':');
    std::string found;
    if (bare) {
        const std::string c = join(app->scanned_image_folder, name);
        if (is_file(c)) found = c;
    } else if (is_file(name)) {
        return name;
    } else {
        const std::string file = file_part(name);
        std::string dir = cur_krd != nullptr ? cur_krd->file_name : "";
        const size_t cut = dir.find_last_of("\\/");
        dir = cut == std::string::npos ? "" : dir.substr(0, cut);
        if (!dir.empty() && is_file(join(dir, file))) found = join(dir, file);
        const char* order_linked[] = {app->drawing_folder, app->scanned_image_folder, app->screen_bitmap_folder};
        const char* order_raster[] = {app->drawing_folder, app->screen_bitmap_folder, app->scanned_image_folder};
        for (const char* setting : linked ? order_linked : order_raster) {
            if (!found.empty()) break;
            const std::string folder = usable_folder(setting);
            if (folder.empty()) break;
            if (is_file(join(folder, file))) found = join(folder, file);
        }
    }
    if (found.empty()) return name;
    if (found.size() < kImageNameSize - 1) put_name(data, found);
    return found;
}

// ---- Messages ------------------------------------------------------------------------

std::string text_of(int32_t id) {
    const char* t = get_string(id);
    return t != nullptr ? t : "";
}

void error_box(const std::string& text, const char* caption) {
    MessageBox(app->frame_window, text.c_str(), caption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// The re-attach dialog's folder and file name, kept until the program ends.
char g_reattach_folder[260] = "";
char g_reattach_file[260] = "";

// Asks for the image file again. The chosen name is stored (in full when it fits, the
// dialog's folder and file remembered). KRO_OK once a picture is open.
int32_t reattach(uint8_t* data, picture* out) {
    if (g_reattach_folder[0] == '\0') std::snprintf(g_reattach_folder, sizeof g_reattach_folder, "%s", app->scanned_image_folder);
    if (g_reattach_file[0] == '\0') std::strcpy(g_reattach_file, "*.tif;*.rlc");
    char filter[96] = {};
    const std::string a = text_of(1734).substr(0, 40), b = text_of(1834).substr(0, 40);
    std::memcpy(filter, a.c_str(), a.size());
    std::memcpy(filter + a.size() + 1, b.c_str(), b.size());
    const std::string title = text_of(12052).substr(0, 50);
    char file[260];
    std::snprintf(file, sizeof file, "%s", g_reattach_file);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = cur_krv != nullptr ? cur_krv->window : app->frame_window;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = g_reattach_folder;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK;
    ofn.lpfnHook = CenterParentHook;
    if (!GetOpenFileName(&ofn)) return KRO_ERROR;
    const std::string chosen = file;
    if (chosen.size() >= kImageNameSize) return KRO_ERROR;  // no short form of a long name here
    put_name(data, chosen);
    const size_t cut = chosen.find_last_of("\\/");
    std::snprintf(g_reattach_folder, sizeof g_reattach_folder, "%s", cut == std::string::npos ? "" : chosen.substr(0, cut).c_str());
    std::snprintf(g_reattach_file, sizeof g_reattach_file, "%s", file_part(chosen).c_str());
    cursor_wait_begin();
    const int code = read_picture(chosen, out);
    cursor_wait_end();
    return code == 0 ? KRO_OK : KRO_ERROR;
}

// ---- Drawing -------------------------------------------------------------------------

// Where an image lies in its object's coordinates, and which pixel an object point shows.
struct image_map {
    const picture* image;
    double corner[4][2];                               // object corners of the image's box
    double k_x, k_y;                                   // object units per pixel
    double cos_r, sin_r, origin_x, origin_y;           // raster images: the stored rotation
    bool rotated;
    int16_t colour;
};

// The pixel an object point shows; false outside the image.
bool pixel_at(const image_map& m, double ox, double oy, int32_t* px, int32_t* py) {
    double x, y;
    if (m.rotated) {
        // Undo the turn of the picture about its top-left corner, then its placement.
        const double ux = ox + m.origin_x, uy = oy + m.origin_y;
        x = (ux * m.cos_r + uy * m.sin_r) / m.k_x;
        y = -(-ux * m.sin_r + uy * m.cos_r) / m.k_y;
    } else {
        x = ox / m.k_x;
        y = m.image->height - oy / m.k_y;
    }
    const double fx = std::floor(x), fy = std::floor(y);
    if (fx < 0 || fy < 0 || fx >= m.image->width || fy >= m.image->height) return false;
    *px = static_cast<int32_t>(fx);
    *py = static_cast<int32_t>(fy);
    return true;
}

void draw_in_view(void* context) {
    const image_map& m = *static_cast<const image_map*>(context);
    if (cur_krv == nullptr || !aux_draw_dc) return;
    // Three corners of the image's box on screen give the screen-to-object mapping.
    double s[3][2];
    int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 4; ++i) {
        int32_t p[3] = {static_cast<int32_t>(std::lround(m.corner[i][0])), static_cast<int32_t>(std::lround(m.corner[i][1])), 0};
        KroTransformPoint(p);
        int32_t sx, sy;
        world_to_screen(p[0], p[1], &sx, &sy);
        if (i < 3) s[i][0] = sx, s[i][1] = sy;
        box[0] = std::min(box[0], sx), box[1] = std::min(box[1], sy);
        box[2] = std::max(box[2], sx), box[3] = std::max(box[3], sy);
    }
    box[0] = std::max(box[0], 0), box[1] = std::max(box[1], 0);
    box[2] = std::min<int32_t>(box[2], cur_krv->width - 1), box[3] = std::min<int32_t>(box[3], cur_krv->height - 1);
    if (box[2] <= box[0] || box[3] <= box[1]) return;
    // Object = corner0 + a*(corner1-corner0) + b*(corner2-corner0); screen likewise.
    const double ax = s[1][0] - s[0][0], ay = s[1][1] - s[0][1], bx = s[2][0] - s[0][0], by = s[2][1] - s[0][1];
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-9) return;
    const double e1x = m.corner[1][0] - m.corner[0][0], e1y = m.corner[1][1] - m.corner[0][1];
    const double e2x = m.corner[2][0] - m.corner[0][0], e2y = m.corner[2][1] - m.corner[0][1];
    std::vector<uint32_t> row;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    for (int32_t y = box[1]; y <= box[3]; ++y) {
        int32_t run = -1;
        row.clear();
        auto flush = [&](int32_t end) {
            if (run < 0) return;
            if (m.image->bilevel) {
                AuxDrawScreenLine(static_cast<int16_t>(run), static_cast<int16_t>(y), static_cast<int16_t>(end - 1), static_cast<int16_t>(y));
            } else {
                info.bmiHeader.biWidth = static_cast<LONG>(row.size());
                SetDIBitsToDevice(aux_draw_dc, run, y, static_cast<DWORD>(row.size()), 1, 0, 0, 0, 1, row.data(), &info,
                                  DIB_RGB_COLORS);
            }
            run = -1;
            row.clear();
        };
        for (int32_t x = box[0]; x <= box[2] + 1; ++x) {
            bool ink = false;
            uint32_t colour = 0;
            if (x <= box[2]) {
                const double dx = x + 0.5 - s[0][0], dy = y + 0.5 - s[0][1];
                const double a = (dx * by - dy * bx) / det, b = (ax * dy - ay * dx) / det;
                int32_t px, py;
                if (pixel_at(m, m.corner[0][0] + a * e1x + b * e2x, m.corner[0][1] + a * e1y + b * e2y, &px, &py)) {
                    colour = m.image->pixels[static_cast<size_t>(py) * m.image->width + px];
                    // A bilevel image draws its dark pixels (the ink) and leaves the rest.
                    ink = m.image->bilevel ? ((colour >> 16 & 255) + (colour >> 8 & 255) + (colour & 255)) < 384 : true;
                }
            }
            if (ink) {
                if (run < 0) run = x;
                row.push_back(colour);
            } else {
                flush(x);
            }
        }
    }
}

int32_t draw_picture(image_map& m) {
    set_line_style_pen(0);
    set_draw_color(m.colour);
    aux_each_image_view(draw_in_view, &m);
    return KRO_OK;
}

// The box and mapping of a raster image: the picture turned by the stored rotation,
// hanging below and to the right of the reference point.
void raster_map(const uint8_t* data, const picture& p, image_map* m) {
    const double upu = cur_settings != nullptr ? cur_settings->points_per_unit : 1.0;
    double sx = f64(data + kImageScaleX) / f64(data + kImageResX);
    double sy = f64(data + kImageScaleX) / f64(data + kImageResY);
    if (!std::isfinite(sx) || sx == 0) sx = 1.0;
    if (!std::isfinite(sy) || sy == 0) sy = 1.0;
    const double f = inch_factor();
    m->image = &p;
    m->k_x = sx / f * upu;
    m->k_y = sy / f * upu;
    double r = f64(data + kImageRotation);
    if (!std::isfinite(r) || r >= 360 || r < 0) r = 0;
    const double rad = r * M_PI / 180.0;
    m->cos_r = std::cos(rad), m->sin_r = std::sin(rad);
    m->rotated = true;
    // The picture's corners turned about its top-left corner; their box's top-left
    // corner goes to the reference point.
    const double w = p.width * m->k_x, h = p.height * m->k_y;
    const double cx[4] = {0, w, 0, w}, cy[4] = {0, 0, -h, -h};
    double min_x = 1e300, max_y = -1e300, max_x = -1e300, min_y = 1e300;
    for (int i = 0; i < 4; ++i) {
        const double x = cx[i] * m->cos_r - cy[i] * m->sin_r, y = cx[i] * m->sin_r + cy[i] * m->cos_r;
        min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
    m->origin_x = min_x, m->origin_y = max_y;
    const double bw = max_x - min_x, bh = max_y - min_y;
    const double box[4][2] = {{0, -bh}, {bw, -bh}, {0, 0}, {bw, 0}};
    std::memcpy(m->corner, box, sizeof box);
}

void linked_map(const uint8_t* data, const picture& p, image_map* m) {
    const double upu = cur_settings != nullptr ? cur_settings->points_per_unit : 1.0;
    // Linked images are measured in inches too: divided by the unit's inch factor as
    // raster images are, so that they keep their size in metric drawings.
    const double f = inch_factor();
    double rx = f64(data + kImageResX), ry = f64(data + kImageResY);
    if (!(rx > 0)) rx = 1.0;
    if (!(ry > 0)) ry = 1.0;
    m->image = &p;
    m->k_x = upu / rx * f64(data + kImageScaleX) / f;
    m->k_y = upu / ry * f64(data + kImageScaleY) / f;
    if (m->k_x == 0 || !std::isfinite(m->k_x)) m->k_x = 1.0;
    if (m->k_y == 0 || !std::isfinite(m->k_y)) m->k_y = 1.0;
    m->rotated = false;
    const double w = std::round(p.width * m->k_x), h = std::round(p.height * m->k_y);
    const double box[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    std::memcpy(m->corner, box, sizeof box);
}

picture* linked_of(const uint8_t* data) {
    return static_cast<picture*>(kr::handle_get(static_cast<uint32_t>(read_i32(data + kImageHandle)), kLinkedImage));
}

void linked_close(uint8_t* data) {
    const auto h = static_cast<uint32_t>(read_i32(data + kImageHandle));
    auto* p = static_cast<picture*>(kr::handle_get(h, kLinkedImage));
    if (p != nullptr) {
        kr::handle_free(h, kLinkedImage);
        delete p;
    }
    put_i32(data + kImageHandle, 0);
}

}  // namespace

// ---- Loading -------------------------------------------------------------------------

int32_t cadaux_image_load(uint8_t* data, int16_t ask) {
    if (data == nullptr) return KRO_ERROR;
    linked_close(data);
    cursor_wait_begin();
    const std::string name = resolve_name(data, true);
    auto image = std::make_unique<picture>();
    int code = read_picture(name, image.get());
    cursor_wait_end();
    if (code == kErrNotFound) {
        if (!ask) return KRO_ERROR;
        char text[1024];
        std::snprintf(text, sizeof text, "%s %s\n%s\n%s", text_of(12006).c_str(), stored_name(data).c_str(),
                      text_of(12000 + code).c_str(), text_of(12051).c_str());
        if (MessageBox(app->frame_window, text, nullptr, MB_YESNO | MB_ICONERROR | MB_TASKMODAL) != IDYES) return KRO_ERROR;
        if (reattach(data, image.get()) != KRO_OK) return KRO_ERROR;
        code = 0;
    } else if (code != 0) {
        char text[1024];
        std::snprintf(text, sizeof text, "%s %s\n%s", text_of(12050).c_str(), stored_name(data).c_str(),
                      text_of(12000 + code).c_str());
        KroPutErrorMsg(text);
        return KRO_ERROR;
    }
    // A file that gives no resolution is taken at the screen's 96 dots per inch, so that
    // the image has a size to measure and draw.
    if (f64(data + kImageResX) == 0) put_f64(data + kImageResX, image->res_x > 0 ? image->res_x : 96.0);
    if (f64(data + kImageResY) == 0) put_f64(data + kImageResY, image->res_y > 0 ? image->res_y : 96.0);
    put_i16(data + kImageWidth, static_cast<int16_t>(image->width));
    put_i16(data + kImageHeight, static_cast<int16_t>(image->height));
    const uint32_t h = kr::handle_new(kLinkedImage, image.get());
    if (h == 0) return KRO_ERROR;
    image.release();
    put_i32(data + kImageHandle, static_cast<int32_t>(h));
    return KRO_OK;
}

int32_t cadaux_raster_load(uint8_t* data, int16_t ask) {
    if (data == nullptr) return KRO_ERROR;
    const std::string stored = stored_name(data);
    if (!ask) {
        for (size_t i = 0; i < g_rasters.size(); ++i) {
            if (g_rasters[i].image && same_text(g_rasters[i].name, stored.c_str())) {
                ++g_rasters[i].users;
                put_i16(data + kImageRaster, static_cast<int16_t>(i));
                return KRO_OK;
            }
        }
    }
    cursor_wait_begin();
    const std::string name = resolve_name(data, false);
    auto image = std::make_unique<picture>();
    const int code = read_picture(name, image.get());
    cursor_wait_end();
    if (code != 0) {
        put_i16(data + kImageRaster, -1);
        if (ask) {
            char text[1024];
            std::snprintf(text, sizeof text, "%s %s\n%s %d %s", text_of(12050).c_str(), stored.c_str(),
                          text_of(12048).c_str(), -code, text_of(12000 + code).c_str());
            error_box(text, "IMAGE Decompress");
        }
        return KRO_ERROR;
    }
    const int16_t slot = raster_add(std::move(image), stored_name(data));
    put_i16(data + kImageRaster, slot);
    if (slot < 0) return KRO_ERROR;
    if (cur_krd != nullptr) cur_krd->raster_loaded = 1;
    return KRO_OK;
}

void cadaux_raster_rotate(int32_t aux_id, double angle) {
    if (angle == 0 || !std::isfinite(angle)) return;
    uint8_t data[kImageBytes];
    if (KroGetAuxData(aux_id, nullptr, data, kImageBytes) != kImageBytes) return;
    if (read_i16(data) != kCadauxRasterImage) return;
    double r = std::fmod(f64(data + kImageRotation) + angle, 360.0);
    if (r < 0) r += 360.0;
    put_f64(data + kImageRotation, r);
    KroEditAuxData(aux_id, data, kImageBytes);
}

bool raster_image_turn(int32_t aux_id, double angle) {
    char name[12] = {};
    uint8_t head[2] = {};
    if (KroGetAuxData(aux_id, name, head, 2) != 2 || read_i16(head) != kCadauxRasterImage) return false;
    if (strcasecmp(name, "CADAUX") != 0) return false;
    if (angle == 0 || !std::isfinite(angle)) return true;
    // The turn lives in the image's data, not in any instance record: undo turns it back
    // by the logged angle, redo turns it again.
    const int32_t at[2] = {0, 0};
    int32_t turn[2];
    std::memcpy(turn, &angle, sizeof turn);
    undo_log_change(aux_id, UNDO_ROTATE_2D, at, turn);
    cadaux_raster_rotate(aux_id, angle);
    return true;
}

bool raster_instance_rotate(const object_header* instance, double angle) {
    if (instance == nullptr || instance->type != KIND_AUX || instance->bytecn < kObjHeaderBytes + kInstanceDataBytes)
        return false;
    const auto* body = reinterpret_cast<const uint8_t*>(instance) + kObjHeaderBytes;
    return raster_image_turn(read_i32(body + kInstanceMasterId), angle);
}

// ---- The entries -----------------------------------------------------------------------

int32_t image_notify(int16_t event, int32_t id, uint8_t* data) {
    if (event == AUX_EVENT_LOAD && read_i16(data) == kCadauxRasterImage && !zrd_maker_mark())
        put_i16(data, kCadauxLinkedImage);
    const bool linked = read_i16(data) == kCadauxLinkedImage;
    switch (event) {
        case AUX_EVENT_LOAD:
        case AUX_EVENT_NEW:
        case AUX_EVENT_MODE_COPY: {
            // Whatever a file held in the handle words is not ours.
            put_i32(data + kImageHandle, 0);
            put_i16(data + kImageRaster, -1);
            const int16_t modified = cur_krd != nullptr ? cur_krd->modified : 0;
            const int32_t loaded = linked ? cadaux_image_load(data, 1) : cadaux_raster_load(data, 1);
            // A new image that cannot be shown is not made. An image of a drawing (or a
            // copy) whose file is missing or unreadable stays, unloaded, with its name, so
            // that the drawing loses nothing; it is drawn again once its file is back.
            if (loaded != KRO_OK && event == AUX_EVENT_NEW) return KRO_ERROR;
            if (id != -990) KroEditAuxData(id, data, kImageBytes);
            if (cur_krd != nullptr && (event == AUX_EVENT_LOAD || loaded != KRO_OK)) cur_krd->modified = modified;
            return KRO_OK;
        }
        case AUX_EVENT_CLEAR:
        case AUX_EVENT_DELETED:
            if (linked) {
                if (linked_of(data) == nullptr) return KRO_OK;
                linked_close(data);
            } else {
                const int16_t slot = read_i16(data + kImageRaster);
                if (slot < 0) return KRO_OK;
                raster_release(slot);
                put_i16(data + kImageRaster, -1);
            }
            if (id != -990) {
                const int16_t modified = cur_krd != nullptr ? cur_krd->modified : 0;
                KroEditAuxData(id, data, kImageBytes);
                if (cur_krd != nullptr) cur_krd->modified = modified;
            }
            return KRO_OK;
        default: return KRO_OK;
    }
}

int32_t image_extent(int32_t instance_id, const uint8_t* data, int32_t* minimum, int32_t* maximum) {
    minimum[0] = minimum[1] = maximum[0] = maximum[1] = 0;
    if (read_i16(data) == kCadauxLinkedImage) {
        const double upu = cur_settings != nullptr ? cur_settings->points_per_unit : 1.0;
        const double f = inch_factor();
        const double rx = f64(data + kImageResX), ry = f64(data + kImageResY);
        if (!(rx > 0) || !(ry > 0)) return KRO_OK;
        const double x = std::round(read_i16(data + kImageWidth) * upu * f64(data + kImageScaleX) / rx / f);
        const double y = std::round(upu * f64(data + kImageScaleY) / ry / f * read_i16(data + kImageHeight));
        auto clamp = [](double v) { return static_cast<int32_t>(std::max(-2147483647.0, std::min(2147483647.0, v))); };
        (x < 0 ? minimum[0] : maximum[0]) = clamp(x);
        (y < 0 ? minimum[1] : maximum[1]) = clamp(y);
        return KRO_OK;
    }
    (void)instance_id;
    const picture* p = raster_of(read_i16(data + kImageRaster));
    if (p == nullptr) return KRO_ERROR;
    image_map m{};
    raster_map(data, *p, &m);
    minimum[0] = 0;
    minimum[1] = static_cast<int32_t>(std::lround(m.corner[0][1]));
    maximum[0] = static_cast<int32_t>(std::lround(m.corner[1][0]));
    maximum[1] = 0;
    return KRO_OK;
}

int32_t image_draw(int32_t, uint8_t* data, int16_t colour) {
    image_map m{};
    m.colour = aux_colour_index(colour);
    if (read_i16(data) == kCadauxLinkedImage) {
        const picture* p = linked_of(data);
        if (p == nullptr) return KRO_ERROR;
        linked_map(data, *p, &m);
        return draw_picture(m);
    }
    const picture* p = raster_of(read_i16(data + kImageRaster));
    if (p == nullptr) {
        if (cadaux_raster_load(data, 0) != KRO_OK) return KRO_ERROR;
        p = raster_of(read_i16(data + kImageRaster));
        if (p == nullptr) return KRO_ERROR;
    }
    raster_map(data, *p, &m);
    return draw_picture(m);
}

void raster_images_free() { g_rasters.clear(); }
int raster_images_loaded() {
    int n = 0;
    for (const auto& r : g_rasters) n += r.image ? 1 : 0;
    return n;
}

namespace {
// A scanned raster image turns its picture when its instance turns.
const question_fill<bool, const object_header*, double> turned_fill{store_instance_turned_by_type,
                                                                   raster_instance_rotate};
}  // namespace

namespace {
const question_fill<bool, int32_t, double> aux_turned_fill{store_aux_data_turned, raster_image_turn};
}  // namespace

double unit_inch_factor() { return inch_factor(); }
