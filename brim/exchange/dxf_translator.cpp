// The DXF translator over the drawing store: the reader's entities become line sets,
// circles, arcs, texts, nodes and faces of the current drawing, and the drawing's objects
// become entities of a written file. What either side cannot take is counted and put
// into the translation log (the error log), never dropped silently.
#include "exchange/dxf_translator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exchange/binder.h"
#include "exchange/dxf.h"
#include "exchange/dxf_block_symbols.h"
#include "exchange/trans_options.h"
#include "core/drawing_records.h"
#include "core/key_poll.h"
#include "core/message_boxes.h"
#include "store/builders.h"
#include "geometry/data_records.h"
#include "geometry/geo3d.h"
#include "display/view3d_orient.h"
#include "fonts/stroke_font.h"
#include "kr/paths.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "quillan.h"
#include "store/store.h"
#include "store/symbol_masters.h"
#include "store/object_header.h"
#include "store/objid.h"
#include "symbols/symbol_reload.h"
#include "symbols/symbol_attributes.h"
#include "symbols/symbol_files.h"
#include "store/aux_records.h"
#include "text/truetype.h"
#include "store/osl_interface.h"
#include "textures/texture_interface.h"
#include "store/vertex_layout.h"

namespace {

dxf_translation_report last_report;

constexpr double kPi = 3.14159265358979323846;

// The drafting signs of the stroke fonts (the vertical bar is the diameter sign, the
// tilde and 176 the degree sign, the grave accent the plus-minus sign of a symmetric
// tolerance), and of TrueType texts, which use the Windows code page's degree and
// plus-minus signs. A text read in takes 176 for the degree sign, which the stroke fonts
// draw as their degree sign.
constexpr dxf::sign_bytes kStrokeSigns{"|", "\xB0~", "`"};
constexpr dxf::sign_bytes kTrueTypeSigns{"", "\xB0", "\xB1"};

void log_line(dxf_translation_report& r, const std::string& line) { r.lines += line + "\n"; }

// Every line of the report into the error log, when it is open.
void report_to_error_log(const dxf_translation_report& r) {
    if (app->error_log == nullptr) return;
    FILE* f = static_cast<FILE*>(app->error_log);
    std::fputs(r.lines.c_str(), f);
    std::fflush(f);
}

// A file's bytes, in pages of their own, ended by a NUL. The pages are asked for as huge
// pages and made present in one call before the read: a file of megabytes would otherwise
// cost a fault for each 4 KB page the read first touches (and a zero-fill of a string
// before it), several times the read itself.
class file_bytes {
public:
    file_bytes() = default;
    file_bytes(file_bytes&& o) noexcept : data_(o.data_), size_(o.size_), mapped_(o.mapped_) {
        o.data_ = nullptr;
        o.size_ = o.mapped_ = 0;
    }
    file_bytes& operator=(file_bytes&& o) noexcept {
        if (this != &o) {
            release();
            std::swap(data_, o.data_);
            std::swap(size_, o.size_);
            std::swap(mapped_, o.mapped_);
        }
        return *this;
    }
    file_bytes(const file_bytes&) = delete;
    file_bytes& operator=(const file_bytes&) = delete;
    ~file_bytes() { release(); }

    const char* data() const { return data_ ? data_ : ""; }
    size_t size() const { return size_; }

    // The whole file in one read; false when it cannot be read whole.
    bool read(const std::string& path) {
        release();
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st{};
        bool ok = fstat(fd, &st) == 0 && st.st_size >= 0 && reserve(static_cast<size_t>(st.st_size));
        size_t at = 0;
        while (ok && at < size_) {
            const ssize_t n = ::read(fd, data_ + at, size_ - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;  // cut short while read: not the whole file
            else at += static_cast<size_t>(n);
        }
        close(fd);
        if (!ok) release();
        return ok;
    }

private:
    bool reserve(size_t size) {
        constexpr size_t kHuge = size_t{1} << 21;
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t unit = size + 1 >= kHuge ? kHuge : page;
        const size_t length = (size + 1 + unit - 1) / unit * unit;
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        // Both only hasten: where the system has neither, the read touches the pages.
        if (unit == kHuge) madvise(p, length, MADV_HUGEPAGE);
        madvise(p, length, MADV_POPULATE_WRITE);
        data_ = static_cast<char*>(p);
        size_ = size;
        mapped_ = length;
        return true;
    }
    void release() {
        if (mapped_) munmap(data_, mapped_);
        data_ = nullptr;
        size_ = mapped_ = 0;
    }

    char* data_ = nullptr;
    size_t size_ = 0, mapped_ = 0;
};

// ---- Colours ------------------------------------------------------------------------------
// The file's colour numbers name colours of its own table; the drawing's numbers name
// entries of its palette. Each is taken to the nearest colour of the other side. The
// foreground (7 on both sides) stays the foreground, and the background (the drawing's
// colour 0) is never chosen for an object.

int colour_distance(const unsigned char a[3], const unsigned char b[3]) {
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// The drawing's colour for each file colour number (index 0 unused).
std::array<int16_t, 256> palette_of_file_colours() {
    std::array<int16_t, 256> t{};
    t[0] = 7;
    for (int c = 1; c < 256; ++c) {
        if (c == 7) {
            t[c] = 7;
            continue;
        }
        unsigned char rgb[3];
        dxf::colour_rgb(c, rgb);
        int best = 7, best_d = 1 << 30;
        for (int i = 1; i < 256; ++i) {
            const int d = colour_distance(rgb, cur_krd->palette[i]);
            if (d < best_d) best = i, best_d = d;
        }
        t[c] = static_cast<int16_t>(best);
    }
    return t;
}

// The file's colour number for each colour of the drawing (0, the background, gives 7).
std::array<int16_t, 256> file_colours_of_palette() {
    std::array<unsigned char[3], 256> file{};
    for (int c = 1; c < 256; ++c) dxf::colour_rgb(c, file[c]);
    std::array<int16_t, 256> t{};
    t[0] = 7;
    for (int i = 1; i < 256; ++i) {
        if (i == 7) {
            t[i] = 7;
            continue;
        }
        int best = 7, best_d = 1 << 30;
        for (int c = 1; c < 256; ++c) {
            const int d = colour_distance(cur_krd->palette[i], file[c]);
            if (d < best_d) best = c, best_d = d;
        }
        t[i] = static_cast<int16_t>(best);
    }
    return t;
}

// ---- Reading ------------------------------------------------------------------------------

// Stored text justification from the file's: left 4, centre 3, right 5; top 1, bottom 2,
// middle 3 (the baseline is taken as the bottom).
int16_t hjust_of(int h) { return h == 1 || h == 4 ? 3 : h == 2 ? 5 : 4; }
int16_t vjust_of(int v, int h) { return h == 4 || v == 2 ? 3 : v == 3 ? 1 : 2; }

class store_sink : public dxf::sink {
public:
    // `symbols`, when given, makes the blocks symbol files instead of groups.
    store_sink(dxf_translation_report& rep, dxf_block_symbols* symbols)
        : rep_(rep), ppu_(cur_settings->points_per_unit > 0 ? cur_settings->points_per_unit : 1),
          colours_(palette_of_file_colours()), symbols_(symbols) {}

    // Blocks that cannot become groups are placed object by object, which for blocks of
    // blocks can be a great many: the status bar says how many, and Esc stops the import.
    bool expanding(long placed) override {
        char text[96];
        std::snprintf(text, sizeof text, "Placing the objects of blocks: %ld (Esc stops)", placed);
        CTbrUpdateStatusBar(9901, text);
        if (KroAbort(static_cast<int16_t>(KRO_FALSE)) != KRO_YES) return true;
        stopped = true;
        return false;
    }
    bool stopped = false;

    void layer(const dxf::layer_def& l) override {
        // The import options may leave out hidden (off) and frozen layers with their objects.
        const int16_t which = trans_translator_load.layer;
        if (((which & 1) != 0 && l.off) || ((which & 2) != 0 && l.frozen)) {
            left_out_layers_[l.name] = l.frozen && (which & 2) != 0 ? "frozen" : "hidden";
            return;
        }
        const int n = layer_number(l.name);
        if (n <= 0) return;
        cur_krd->layers[n].color = colours_[l.colour >= 1 && l.colour <= 255 ? l.colour : 7];
        cur_krd->layers[n].visible = (l.off || l.frozen) ? 0 : 1;
    }

    bool add(const dxf::entity& e) override {
        if (!in_chosen_space(e.paper)) return true;
        if (!left_out_layers_.empty()) {
            const auto it = left_out_layers_.find(e.layer);
            if (it != left_out_layers_.end()) {
                ++asked_[std::string("objects on ") + it->second + " layers"];
                return true;
            }
        }
        const int n = layer_number(e.layer);
        if (n <= 0) {
            ++left_["objects on layers beyond the drawing's 255"];
            return true;
        }
        const int colour = e.colour == 256 ? colour_of_layer(n) : e.colour == 0 ? 7 : colours_[e.colour & 255];
        cur_settings->current_color = static_cast<int16_t>(colour);
        cur_settings->current_style = 0;
        cur_settings->current_weight = 0;
        switch (e.what) {
            case dxf::kind::line: return polyline(e.pts, {}, false, n, "LINE");
            case dxf::kind::polyline:
                if (e.is_3d) return polyline3d(e, n);
                return polyline(e.pts, e.bulges, e.closed, n, e.bulges.empty() ? "LWPOLYLINE" : "POLYLINE");
            case dxf::kind::circle:
            case dxf::kind::arc: return circle(e, n);
            case dxf::kind::text: return text(e, n);
            case dxf::kind::point: return node(e, n);
            case dxf::kind::face: return face(e, n);
            case dxf::kind::ellipse: return true;  // the reader gives ellipses as polylines
            case dxf::kind::hatch: return hatch(e, n);
            case dxf::kind::solid: {
                ++notes_["SOLID as its outline"];
                const std::vector<dxf::point> ring = {e.pts[0], e.pts[1], e.pts[3], e.pts[2]};
                return polyline(ring, {}, true, n, "SOLID");
            }
        }
        return true;
    }

    // An INSERT kept whole: its block becomes a symbol file and master (when the options
    // ask for symbols) or else a group of the drawing, made at its first use, and the
    // insert an instance of it. A block the drawing cannot hold as a 2D symbol or group
    // (objects in space, too many members, nested too deeply, or using itself) is left to
    // the reader, which places its objects. Each block's outcome is a line of the log.
    int insert(const dxf::insert_ref& ins, const std::map<std::string, dxf::block_def>& blocks) override {
        if (!in_chosen_space(ins.paper)) return 1;
        const object_id master = group_of_block(ins, blocks, 0);
        if (master == kBlockStop) return -1;
        if (master <= 0) return 0;
        const object_id id = place_group(master, ins);
        if (id == kBlockStop) return -1;
        if (id <= 0) return 0;
        ++instances;
        return 1;
    }

    // The options import model space alone or paper space alone; what lies in the other
    // is counted. The members of a block being made a group lie where its insert does.
    bool in_chosen_space(bool paper) {
        if (capture_ != nullptr || paper == (trans_translator_load.nPaperSpace == 1)) return true;
        ++asked_[paper ? "objects of paper space" : "objects of model space"];
        return false;
    }

    std::map<std::string, long> left_, notes_;
    std::map<std::string, long> asked_;  // left out as the options ask
    long instances = 0;   // INSERTs made group or symbol instances
    long groups = 0;      // blocks made groups
    long symbols = 0;     // blocks made symbols
    long made = 0;

private:
    int colour_of_layer(int n) const {
        const int c = cur_krd->layers[n].color;
        return c >= 1 && c <= 255 ? c : 7;
    }

    // The drawing's layer for a file's layer name: layers are taken in the order the file
    // names them, from 1. A name longer than the drawing's names is cut, made unique, and
    // said in the log.
    int layer_number(const std::string& name) {
        // A name seen before is found with one comparison in most files: a small table
        // by a hash of the name remembers the layer it gave last.
        const size_t size = name.size();
        const size_t slot = size == 0 ? 0
                                      : (size * 31 + static_cast<unsigned char>(name[0]) * 7 +
                                         static_cast<unsigned char>(name[size - 1]) * 131 +
                                         static_cast<unsigned char>(name[size / 2])) % kRecentLayers;
        recent_layer& r = recent_[slot];
        if (r.layer > 0 && r.name == name) return r.layer;
        const auto it = layers_.find(name);
        if (it != layers_.end()) {
            if (it->second > 0) {
                r.name = name;
                r.layer = it->second;
            }
            return it->second;
        }
        if (next_layer_ > 255) return layers_[name] = -1;
        const int n = next_layer_++;
        const size_t room = static_cast<size_t>(cur_krd->layer_names.stride - 1);
        std::string kept = name.substr(0, room);
        for (char& c : kept)
            if (static_cast<unsigned char>(c) < 0x20) c = '_';
        if (kept != name || taken_.count(kept)) {
            const std::string mark = "~" + std::to_string(n);
            if (kept.size() + mark.size() > room) kept.resize(room - mark.size());
            kept += mark;
            log_line(rep_, "layer \"" + name + "\" renamed \"" + kept + "\"");
        }
        taken_[kept] = n;
        std::memset(cur_krd->layer_names[n], 0, static_cast<size_t>(cur_krd->layer_names.stride));
        std::memcpy(cur_krd->layer_names[n], kept.data(), kept.size());
        if (cur_krd->layers[n].color == 0) cur_krd->layers[n].color = 7;
        cur_krd->layers[n].visible = 1;
        cur_krd->layers[n].selectable = 1;
        return layers_[name] = n;
    }

    static constexpr object_id kBlockStop = -2;  // the drawing took no more objects

    // Objects of a block on layer "0" take the layer of the insert that places them, and
    // those coloured "by block" its colour: such a block makes one group for each layer and
    // colour it is placed with.
    static bool takes_insert_props(const dxf::block_def& b) {
        for (const dxf::entity& e : b.entities)
            if (e.layer == "0" || e.colour == 0) return true;
        for (const dxf::insert_ref& i : b.inserts)
            if (i.layer == "0" || i.colour == 0) return true;
        return false;
    }

    // The group of the block an insert places: made once, or 0 when the block cannot be one.
    object_id group_of_block(const dxf::insert_ref& ins, const std::map<std::string, dxf::block_def>& blocks, int depth) {
        const auto it = blocks.find(ins.block);
        if (it == blocks.end() || depth >= 16) return 0;
        const dxf::block_def& b = it->second;
        const bool inherits = takes_insert_props(b);
        const std::string key = inherits ? ins.block + '\x01' + ins.layer + '\x01' + std::to_string(ins.colour) : ins.block;
        const auto known = groups_.find(key);
        if (known != groups_.end()) return known->second;
        const std::string what = "block \"" + ins.block + "\"" +
                                 (inherits ? " on layer \"" + ins.layer + "\" colour " +
                                                 (ins.colour == 256 || ins.colour < 0 ? std::string("by layer") : std::to_string(ins.colour))
                                           : "");
        auto refused = [&](const char* why) {
            log_line(rep_, what + " placed as its objects: " + why);
            return object_id{0};
        };
        const size_t members = b.entities.size() + b.inserts.size();
        groups_[key] = 0;  // while it is made, a block that uses itself is not a group
        if (members == 0) return refused("it is empty");
        if (static_cast<int>(members) > group_max_members()) return refused("more objects than a group holds");
        // A block of 3D objects alone becomes a 3D group; 3D objects beside flat ones or
        // blocks cannot share one master, so such a block is placed as its objects.
        size_t solid_members = 0;
        for (const dxf::entity& e : b.entities)
            if (is_3d_entity(e)) ++solid_members;
        const bool three_d = solid_members > 0;
        if (three_d && solid_members != members) return refused("it holds 3D objects");
        for (const dxf::insert_ref& i : b.inserts)
            if (i.dimension) return refused("it holds a dimension's picture");
        auto inherit = [&](dxf::insert_ref i) {
            if (i.layer == "0") i.layer = ins.layer;
            if (i.colour == 0) i.colour = ins.colour;
            return i;
        };
        // Groups of the blocks it holds first, so that their members are not taken as its own.
        std::vector<object_id> inner_groups;
        for (const dxf::insert_ref& i : b.inserts) {
            const object_id inner = group_of_block(inherit(i), blocks, depth + 1);
            if (inner == kBlockStop) return kBlockStop;
            if (inner <= 0) return refused(depth + 1 >= 16 ? "nested too deeply" : "a block it places cannot be one");
            inner_groups.push_back(inner);
        }
        std::vector<object_id> made_ids;
        std::vector<object_id>* const outer = capture_;
        const long made_before = made;
        const auto left_before = left_;
        const auto notes_before = notes_;
        capture_ = &made_ids;
        bool ok = true;
        for (const dxf::entity& e : b.entities) {
            if (!ok) break;
            if (e.layer != "0" && e.colour != 0) {
                ok = add(e);
                continue;
            }
            dxf::entity own = e;
            if (own.layer == "0") own.layer = ins.layer.empty() ? std::string("0") : ins.layer;
            if (own.colour == 0) own.colour = ins.colour;
            ok = add(own);
        }
        for (size_t k = 0; ok && k < b.inserts.size(); ++k) ok = place_group(inner_groups[k], inherit(b.inserts[k])) != kBlockStop;
        capture_ = outer;
        // Every member must have been made (none left out), else the block is placed as
        // objects where it is used.
        const bool whole = ok && made_ids.size() == members && left_ == left_before;
        object_id master = 0;
        std::string outcome;
        if (whole) {
            int32_t base[3];
            if (three_d) {
                if (world(b.base, base, "BLOCK")) {
                    if (symbols_ != nullptr) {
                        std::string file, how;
                        master = symbols_->make3(ins.block, made_ids, base, &file, &how);
                        outcome = master > 0 ? " as 3D symbol " + file + " in " + symbols_->folder() + " (" + how + ")"
                                             : " kept as a group: " + how;
                        if (master > 0) ++symbols;
                    }
                    if (master <= 0) master = grp3_make(made_ids, base);
                }
            } else if (world(b.base, base, "BLOCK")) {
                if (symbols_ != nullptr) {
                    std::string file, how;
                    master = symbols_->make(ins.block, made_ids, base[0], base[1], &file, &how);
                    outcome = master > 0 ? " as symbol " + file + " in " + symbols_->folder() + " (" + how + ")"
                                         : " kept as a group: " + how;
                    if (master > 0) ++symbols;
                }
                if (master <= 0) master = grp_make(made_ids, base[0], base[1]);
            }
        }
        // The group holds copies: the objects made for it go, and count as read only
        // through the instances.
        for (const object_id id : made_ids) obj_remove(id);
        made = made_before;
        if (!ok) return kBlockStop;
        if (master <= 0) {
            // What the attempt counted is counted again where the block is placed.
            left_ = left_before;
            notes_ = notes_before;
            return refused(whole ? "it could not be made a group" : "an object of it is left out");
        }
        if (outcome.empty()) outcome = " as a group";
        if (outcome.rfind(" as symbol", 0) != 0 && outcome.rfind(" as 3D symbol", 0) != 0) ++groups;
        log_line(rep_, what + outcome);
        return groups_[key] = master;
    }

    // An instance of the group at the insert's point, on its layer in its colour: the
    // instance's id, 0 when it cannot be placed, kBlockStop when the drawing is full.
    object_id place_group(object_id master, const dxf::insert_ref& ins) {
        const int n = layer_number(ins.layer.empty() ? std::string("0") : ins.layer);
        int32_t at[3];
        if (n <= 0 || master <= 0 || !world(ins.at, at, "INSERT")) return 0;
        const int colour = ins.colour == 256 || ins.colour < 0 ? colour_of_layer(n) : ins.colour == 0 ? 7 : colours_[ins.colour & 255];
        const int16_t layer = cur_settings->active_layer;
        cur_settings->active_layer = static_cast<int16_t>(n);
        cur_settings->current_color = static_cast<int16_t>(colour);
        object_header* m = nullptr;
        object_id id = 0;
        if (obj_get(master, &m) == 0 && (m->page_kind == PAGE_GROUPS_3D || m->page_kind == PAGE_SYMBOLS_3D)) {
            // The insert's scales along its three axes and its turn about z.
            const double scales[3] = {ins.sx, ins.sy, ins.sz}, angles[3] = {0, 0, ins.rotation};
            id = sym3_insert_instance(master, at, scales, angles);
        } else {
            id = sym_insert_instance(master, at[0], at[1], ins.sx, ins.sy, ins.rotation, 0);
        }
        cur_settings->active_layer = layer;
        if (id <= 0) return 0;
        if (capture_ != nullptr) capture_->push_back(id);
        return id;
    }

    void made_one(object_id id) {
        ++made;
        if (capture_ != nullptr) capture_->push_back(id);
    }

    bool world(const dxf::point& p, int32_t out[3], const char* kind) {
        const double v[3] = {p.x * ppu_, p.y * ppu_, p.z * ppu_};
        for (int i = 0; i < 3; ++i) {
            if (!(std::fabs(v[i]) < 2.0e9)) {
                ++left_[std::string(kind) + " outside the drawing's limits"];
                return false;
            }
            // Halves away from zero, as lround, without its call (half a million points):
            // below 2e9 the truncation is exact in 64 bits, and so is what it leaves over.
            const int64_t t = static_cast<int64_t>(v[i]);
            const double rest = v[i] - static_cast<double>(t);
            out[i] = static_cast<int32_t>(t + (rest >= 0.5) - (rest <= -0.5));
        }
        return true;
    }

    // A 2D line set; bulged segments are drawn as short segments along their arcs.
    bool polyline(const std::vector<dxf::point>& pts, const std::vector<double>& bulges, bool closed, int layer,
                  const char* kind) {
        std::vector<dxf::point>& path = path_;
        path.clear();
        const size_t n = pts.size();
        const size_t segments = closed ? n : n - 1;
        path.push_back(pts[0]);
        bool bulged = false;
        for (size_t i = 0; i < segments; ++i) {
            const dxf::point& a = pts[i];
            const dxf::point& b = pts[(i + 1) % n];
            const double bulge = i < bulges.size() ? bulges[i] : 0;
            if (bulge != 0 && std::isfinite(bulge)) {
                bulged = true;
                const double sweep = 4 * std::atan(bulge);
                const double chord = std::hypot(b.x - a.x, b.y - a.y);
                if (chord > 0) {
                    const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
                    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
                    const double h = std::sqrt(std::fmax(0, radius * radius - chord * chord / 4));
                    const double side = (bulge > 0) == (std::fabs(sweep) < kPi) ? 1 : -1;
                    const double cx = mx - side * h * (b.y - a.y) / chord, cy = my + side * h * (b.x - a.x) / chord;
                    const double a0 = std::atan2(a.y - cy, a.x - cx);
                    const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 16))));
                    for (int s = 1; s < steps; ++s) {
                        const double t = a0 + sweep * s / steps;
                        path.push_back(dxf::point{cx + radius * std::cos(t), cy + radius * std::sin(t), a.z});
                    }
                }
            }
            path.push_back(b);
        }
        if (bulged) ++notes_["polyline arcs drawn as segments"];
        return stored_lineset(path, layer, kind);
    }

    // A hatch of the drawing: its boundary paths as line sets, filled with hatch lines at
    // the pattern's angle and spacing (a solid fill with lines close together).
    bool hatch(const dxf::entity& e, int layer) {
        std::vector<object_id> boundary;
        std::vector<object_id>* const outer = capture_;
        capture_ = &boundary;
        bool ok = true;
        for (const dxf::hatch_path& p : e.paths)
            if (p.pts.size() >= 2) ok = polyline(p.pts, p.bulges, true, layer, "HATCH") && ok;
        capture_ = outer;
        if (outer != nullptr) outer->insert(outer->end(), boundary.begin(), boundary.end());
        if (!ok || boundary.empty()) return ok;
        double angle = std::fmod(e.rotation, 180.0);
        if (angle < 0) angle += 180.0;
        const double spacing = (e.solid ? 1.0 / 16 : e.height) * ppu_;
        if (!(spacing >= 1) || spacing > 1e9) {
            ++left_["HATCH fills of no usable spacing"];
            return true;
        }
        osl* list = KroCreateLocalOsl(0, nullptr, 0);
        if (list == nullptr) return false;
        for (object_id id : boundary) {
            KRO_OSL_OBJECT item{id, 0, 0};
            KroOslAdd(list, &item, 0);
        }
        // The lines go on the hatch's layer, in its colour (current while it is read).
        const int16_t assoc = cur_settings->assoc_mode, active = cur_settings->active_layer;
        cur_settings->assoc_mode = 0;
        cur_settings->active_layer = static_cast<int16_t>(layer);
        const KRO_DD_POINT origin{0, 0};
        const bool filled = KroObjTexture(list, 0, 0, static_cast<int32_t>(std::lround(spacing)), angle, &origin,
                                          &origin) == KRO_OK;
        cur_settings->assoc_mode = assoc;
        cur_settings->active_layer = active;
        KroFreeLocalOsl(list);
        if (!filled) ++left_["HATCH fills"];
        return true;
    }

    // The line set's record written in its stored form: the first vertex is the reference
    // point, the others follow as offsets from it; a vertex equal to the one before is
    // dropped, as the line-set builder drops it. A path longer than one record takes
    // the builder, which splits it.
    bool stored_lineset(const std::vector<dxf::point>& path, int layer, const char* kind) {
        int32_t first[3];
        if (!world(path[0], first, kind)) return true;
        std::vector<uint8_t>& d = record_;
        d.assign(4, 0);
        int32_t last[3] = {first[0], first[1], 0};
        int32_t x1 = first[0], y1 = first[1], x2 = first[0], y2 = first[1];
        int n = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            int32_t p[3];
            if (!world(path[i], p, kind)) return true;
            if (p[0] == last[0] && p[1] == last[1]) continue;
            const size_t at = d.size();
            d.resize(at + 12);
            vertex_offset_write({static_cast<int32_t>(int64_t{p[0]} - first[0]), static_cast<int32_t>(int64_t{p[1]} - first[1]), 0},
                                d.data() + at);
            last[0] = p[0];
            last[1] = p[1];
            x1 = std::min(x1, p[0]);
            y1 = std::min(y1, p[1]);
            x2 = std::max(x2, p[0]);
            y2 = std::max(y2, p[1]);
            ++n;
        }
        if (n == 0) {
            ++left_[std::string(kind) + " of zero length"];
            return true;
        }
        if (n >= max_vertices_) return built_lineset(path, layer, kind);
        lineset_data_write({static_cast<int16_t>(n), 0}, d.data());
        const int32_t at[3] = {first[0], first[1], 0};
        int32_t temp = 0;
        object_header* h = begin(KIND_LINESET, layer, at, &temp);
        if (h == nullptr) return false;
        if (obj_add_data(temp, d.data(), static_cast<int>(d.size())) != static_cast<int>(d.size())) return false;
        open_slot* slot = nullptr;
        if (obj_slot_find(temp, 0, &slot) != 0) return false;
        h = reinterpret_cast<object_header*>(slot->record);
        h->x1 = x1;
        h->y1 = y1;
        h->x2 = x2;
        h->y2 = y2;
        const object_id id = obj_end(temp, 1, 0, 0);
        if (id <= 0) return false;
        made_one(id);
        return true;
    }

    // A long path through the line-set builder, which commits it in parts.
    bool built_lineset(const std::vector<dxf::point>& path, int layer, const char* kind) {
        int32_t p[3];
        if (!world(path[0], p, kind)) return true;
        if (lineset_begin(p[0], p[1], static_cast<int16_t>(layer), 0, 0, "") != 0) return false;
        for (size_t i = 1; i < path.size(); ++i) {
            if (!world(path[i], p, kind)) {
                lineset_end(0, 0);
                return true;
            }
            if (lineset_add_vertex(kPenDraw, p[0], p[1]) == kBuildNone) return false;
        }
        const object_id id = lineset_end(1, 0);
        if (id == kBuildNone) {
            ++left_[std::string(kind) + " of zero length"];
            return true;
        }
        if (id <= 0) return false;
        made_one(id);
        return true;
    }

    bool polyline3d(const dxf::entity& e, int layer) {
        int32_t p[3];
        if (!world(e.pts[0], p, "POLYLINE")) return true;
        if (lineset3d_begin(p, static_cast<int16_t>(layer), 0, 0, "") != 0) return false;
        const size_t n = e.pts.size();
        for (size_t i = 1; i <= (e.closed ? n : n - 1); ++i) {
            if (!world(e.pts[i % n], p, "POLYLINE")) {
                lineset3d_end(0, 0);
                return true;
            }
            if (lineset3d_add_vertex(kPenDraw, p) == kBuildNone) return false;
        }
        const object_id id = lineset3d_end(1, 0);
        if (id == kBuildNone) {
            ++left_["POLYLINE of zero length"];
            return true;
        }
        if (id <= 0) return false;
        made_one(id);
        return true;
    }

    // Begins a record of a kind on the layer at the point; null when no slot is free.
    object_header* begin(int kind, int layer, const int32_t at[3], int32_t* temp) {
        *temp = obj_begin(kind, layer, PAGE_LAYER);
        if (*temp == kStoreOff) return nullptr;
        open_slot* slot = nullptr;
        if (obj_slot_find(*temp, 0, &slot) != 0) return nullptr;
        object_header* h = reinterpret_cast<object_header*>(slot->record);
        h->pos_x = at[0];
        h->pos_y = at[1];
        h->pos_z = at[2];
        return h;
    }

    bool finish(int32_t temp) {
        open_slot* slot = nullptr;
        if (obj_slot_find(temp, 0, &slot) != 0) return false;
        object_header* h = reinterpret_cast<object_header*>(slot->record);
        int32_t x1, y1, x2, y2;
        extents_start(&x1, &y1, &x2, &y2);
        obj_extents_2d(h, &x1, &y1, &x2, &y2);
        h->x1 = x1;
        h->y1 = y1;
        h->x2 = x2;
        h->y2 = y2;
        const object_id id = obj_end(temp, 1, 0, 0);
        if (id <= 0) return false;
        made_one(id);
        return true;
    }

    bool circle(const dxf::entity& e, int layer) {
        const char* kind = e.what == dxf::kind::arc ? "ARC" : "CIRCLE";
        int32_t c[3];
        if (!world(e.pts[0], c, kind)) return true;
        const double r = e.radius * ppu_;
        if (!(r >= 1 && r < 2.0e9)) {
            ++left_[std::string(kind) + " too small or too large"];
            return true;
        }
        int32_t temp = 0;
        object_header* h = begin(e.what == dxf::kind::arc ? KIND_ARC : KIND_CIRCLE, layer, c, &temp);
        if (h == nullptr) return false;
        if (e.what == dxf::kind::circle) {
            uint8_t d[4];
            circle_data_write(circle_data{static_cast<int32_t>(std::lround(r))}, d);
            if (obj_add_data(temp, d, sizeof d) != static_cast<int>(sizeof d)) return false;
        } else {
            const double a0 = e.start_angle * kPi / 180, a1 = e.end_angle * kPi / 180;
            arc_data a{static_cast<int32_t>(std::lround(r)),
                       static_cast<int32_t>(std::lround(c[0] + r * std::cos(a0))),
                       static_cast<int32_t>(std::lround(c[1] + r * std::sin(a0))),
                       static_cast<int32_t>(std::lround(c[0] + r * std::cos(a1))),
                       static_cast<int32_t>(std::lround(c[1] + r * std::sin(a1)))};
            uint8_t d[20];
            arc_data_write(a, d);
            if (obj_add_data(temp, d, sizeof d) != static_cast<int>(sizeof d)) return false;
        }
        return finish(temp);
    }

    bool text(const dxf::entity& e, int layer) {
        int32_t at[3];
        if (!world(e.pts[0], at, "TEXT")) return true;
        double height = e.height * ppu_;
        double width_factor = e.width_factor;
        if (!(height >= 1 && height < 2.0e9) || e.text.empty()) {
            ++left_["TEXT empty or of no height"];
            return true;
        }
        const std::string signed_text = dxf::text_from_sign_codes(e.text, kStrokeSigns);
        std::string s = signed_text.substr(0, 250);
        if (s.size() < signed_text.size()) ++notes_["TEXT cut to 250 characters"];
        // Aligned text fills its two points by its size, fit text by its width alone:
        // the text as written is measured in the drawing's font and made that long.
        if ((e.halign == 3 || e.halign == 5) && e.pts.size() == 2) {
            const double length = std::hypot(e.pts[1].x - e.pts[0].x, e.pts[1].y - e.pts[0].y) * ppu_;
            int32_t x1, y1, x2, y2;
            const auto wf = static_cast<int16_t>(std::lround(std::fmin(std::fmax(width_factor, 0.01), 300.0) * 100));
            text_extents_world(0, 0, s.c_str(), static_cast<int32_t>(std::lround(std::fmin(height, 1.0e9))), wf, 45, 0, 4, 2,
                               0, 0, &x1, &y1, &x2, &y2);
            const double measured = static_cast<double>(x2) - x1;
            if (measured > 0 && length > 0) {
                const double stretch = length / measured;
                if (e.halign == 3) height *= stretch;
                else width_factor *= stretch;
                ++notes_[e.halign == 3 ? "TEXT aligned between its points" : "TEXT fitted between its points"];
            }
            if (!(height >= 1 && height < 2.0e9)) {
                ++left_["TEXT empty or of no height"];
                return true;
            }
        }
        int32_t temp = 0;
        if (begin(KIND_TEXT, layer, at, &temp) == nullptr) return false;
        std::vector<uint8_t> d(18 + s.size() + 1, 0);
        put_le32(d.data(), static_cast<int32_t>(std::lround(height)));
        put_le16(d.data() + 4, 0);
        double rot = std::fmod(e.rotation, 360.0);
        if (rot < 0) rot += 360;
        put_le16(d.data() + 6, static_cast<int16_t>(std::lround(rot * 10) % 3600));
        put_le16(d.data() + 8, static_cast<int16_t>(std::lround(std::fmin(std::fmax(width_factor, 0.01), 300.0) * 100)));
        put_le16(d.data() + 10, hjust_of(e.halign));
        put_le16(d.data() + 12, vjust_of(e.valign, e.halign));
        put_le16(d.data() + 14, 0);
        put_le16(d.data() + 16, 45);
        std::memcpy(d.data() + 18, s.data(), s.size());
        if (obj_add_data(temp, d.data(), static_cast<int>(d.size())) != static_cast<int>(d.size())) return false;
        return finish(temp);
    }

    // A point off the ground plane is a 3D node, so its height survives.
    static bool point_is_3d(const dxf::entity& e) { return e.what == dxf::kind::point && e.pts[0].z != 0; }
    static bool is_3d_entity(const dxf::entity& e) {
        return e.what == dxf::kind::face || (e.what == dxf::kind::polyline && e.is_3d) || point_is_3d(e);
    }

    bool node(const dxf::entity& e, int layer) {
        int32_t at[3];
        if (!world(e.pts[0], at, "POINT")) return true;
        int32_t temp = 0;
        if (!point_is_3d(e)) {
            if (begin(KIND_NODE, layer, at, &temp) == nullptr) return false;
            return finish(temp);
        }
        temp = obj_begin(KIND_NODE_3D, layer, PAGE_LAYER_3D);
        if (temp == kStoreOff) return false;
        open_slot* slot = nullptr;
        if (obj_slot_find(temp, 0, &slot) != 0) return false;
        object_header* h = reinterpret_cast<object_header*>(slot->record);
        h->pos_x = h->x1 = h->x2 = at[0];
        h->pos_y = h->y1 = h->y2 = at[1];
        h->pos_z = h->z1 = h->z2 = at[2];
        const object_id id = obj_end(temp, 1, 0, 0);
        if (id <= 0) return false;
        made_one(id);
        return true;
    }

    bool face(const dxf::entity& e, int layer) {
        int32_t p[4][3];
        for (int i = 0; i < 4; ++i)
            if (!world(e.pts[static_cast<size_t>(i)], p[i], "3DFACE")) return true;
        const int16_t kept = cur_settings->active_layer;
        cur_settings->active_layer = static_cast<int16_t>(layer);
        bool ok = face3d_begin(p[0], p[1], kPenDraw) == 0;
        if (ok) {
            const int count = std::memcmp(p[2], p[3], sizeof p[2]) == 0 ? 3 : 4;
            bool bad = false;
            for (int i = 2; i < count; ++i)
                if (face3d_add_vertex(kPenDraw, p[i]) == kBuildRefused) bad = true;
            if (bad) {
                face3d_end(0);
                ++left_["3DFACE with its corners in a line"];
            } else if (const object_id id = face3d_end(1); id > 0) {
                made_one(id);
            } else {
                ++left_["3DFACE with its corners in a line"];
            }
        }
        cur_settings->active_layer = kept;
        return ok;
    }

    dxf_translation_report& rep_;
    std::vector<uint8_t> record_;  // the data of the record being written
    std::vector<dxf::point> path_;  // the points of the line set being written
    const int max_vertices_ = lineset_max_vertices();
    const double ppu_;
    const std::array<int16_t, 256> colours_;  // the drawing's colour of each file colour
    std::map<std::string, int> layers_;
    std::map<std::string, int> taken_;
    std::map<std::string, const char*> left_out_layers_;  // layer name: "hidden" or "frozen"
    int next_layer_ = 1;
    dxf_block_symbols* const symbols_;          // null: blocks become groups
    std::map<std::string, object_id> groups_;  // block (with the layer and colour it takes): its master, 0 none
    std::vector<object_id>* capture_ = nullptr;  // while a block is made: its members
    struct recent_layer {
        std::string name;
        int layer = 0;
    };
    static constexpr size_t kRecentLayers = 64;
    std::array<recent_layer, kRecentLayers> recent_{};
};

// ---- Writing ------------------------------------------------------------------------------

std::string layer_name_of(int layer) {
    if (layer < 1 || layer > 255) return "0";
    const char* n = cur_krd->layer_names ? cur_krd->layer_names[layer] : "";
    return dxf::clean_name(std::string(n, strnlen(n, static_cast<size_t>(cur_krd->layer_names.stride))),
                           "LAYER" + std::to_string(layer));
}

struct export_state {
    dxf::writer& out;
    double ppu;
    std::map<std::string, long> left;
    bool any = false;
    dxf::point lo{1e300, 1e300, 0}, hi{-1e300, -1e300, 0};
    const std::array<int16_t, 256> colours = file_colours_of_palette();  // by the drawing's colour
    export_state(dxf::writer& w, double p) : out(w), ppu(p) {}
    // The file's name of each drawing layer, made once.
    std::array<std::string, 256> layer_names;
    const std::string& layer_name(int layer) {
        std::string& n = layer_names[layer >= 1 && layer <= 255 ? layer : 0];
        if (n.empty()) n = layer_name_of(layer);  // never empty once made
        return n;
    }

    std::map<object_id, std::string> blocks;  // master: the block written for it ("" while written)
    std::map<std::string, int> block_names;   // names given, against doubles
    int groups_named = 0;
    int dimension_blocks = 0;
    bool in_block = false;  // members of a block are not in the drawing's extents
    std::map<std::string, long> taken;  // objects written in another form, by what they became
    std::map<std::string, long> asked;  // objects the options leave out
    // While the members of a 3D instance are written: their placement (a row-vector 4x4
    // matrix, as the 3D drawer places them) and the masters being written, outermost first.
    bool placed = false;
    std::array<double, 16> placement{};
    std::vector<object_id> placing;

    dxf::point at(int32_t x, int32_t y, int32_t z) {
        dxf::point p{x / ppu, y / ppu, z / ppu};
        if (placed) {
            const double* m = placement.data();
            const double wx = x * m[0] + y * m[4] + z * m[8] + m[12];
            const double wy = x * m[1] + y * m[5] + z * m[9] + m[13];
            const double wz = x * m[2] + y * m[6] + z * m[10] + m[14];
            p = dxf::point{wx / ppu, wy / ppu, wz / ppu};
        }
        if (in_block) return p;
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        any = true;
        return p;
    }
};


// A line set: one polyline per run of drawn segments (a pen move starts a new one).
void export_lineset(export_state& s, const object_header* h, dxf::entity& base) {
    vertex_layout v;
    if (!lineset_layout_of(h, &v)) return;
    const bool space = h->type == KIND_LINESET_3D;
    base.what = dxf::kind::polyline;
    base.is_3d = space;
    std::vector<dxf::point> run = {s.at(h->pos_x, h->pos_y, space ? h->pos_z : 0)};
    auto flush = [&]() {
        if (run.size() >= 2) {
            const dxf::kind kept = base.what;
            if (!space && run.size() == 2) base.what = dxf::kind::line;
            base.pts.swap(run);
            s.out.add(base);
            base.pts.swap(run);
            base.what = kept;
        }
        run.clear();
    };
    for (int i = 0; i < v.count; ++i) {
        int32_t dx, dy, dz;
        vertex_offsets(v, i, &dx, &dy, &dz);
        const dxf::point p = s.at(h->pos_x + dx, h->pos_y + dy, space ? h->pos_z + dz : 0);
        if (vertex_pen(v, i) == kPenMove) flush();
        run.push_back(p);
    }
    flush();
}

void export_object(export_state& s, const object_header* h);

// The block written for a group or symbol master (its members around the master's origin),
// written at its first use: its name, or "" when the master cannot be read.
std::string block_for(export_state& s, object_id master_id, int depth) {
    const auto known = s.blocks.find(master_id);
    if (known != s.blocks.end()) return known->second;
    object_header* master = nullptr;
    if (depth >= 16 || obj_get(master_id, &master) != 0 || master->type != KIND_MASTER) return "";
    master_view v;
    if (!master_of(master, &v)) return "";
    const bool symbol = master->page_kind == PAGE_SYMBOLS;
    std::string name = symbol ? dxf::clean_name(v.name, "") : "";
    if (name.empty()) name = "GROUP" + std::to_string(++s.groups_named);
    const int uses = s.block_names[name]++;
    if (uses > 0) name += "~" + std::to_string(uses);
    const int32_t* ids = nullptr;
    const int n = obj_member_list(master, &ids);
    const std::vector<object_id> members(ids, ids + n);
    s.blocks[master_id] = "";  // a master holding itself is not followed
    // Blocks of the instances among the members first: a block is written whole.
    for (const object_id id : members) {
        object_header* m = nullptr;
        if (obj_get(id, &m) == 0 && (m->type == KIND_GROUP || m->type == KIND_SYMBOL)) block_for(s, instance_master(m), depth + 1);
    }
    const bool outer = s.in_block;
    s.in_block = true;
    s.out.begin_block(name, dxf::point{});
    for (const object_id id : members) {
        object_header* m = nullptr;
        if (obj_get(id, &m) == 0) export_object(s, m);
    }
    s.out.end_block();
    s.in_block = outer;
    return s.blocks[master_id] = name;
}

// A 3D group or symbol instance: its members written where the instance puts them (scaled,
// turned and moved as the 3D drawer places them, nested instances inside), as the 3D
// entities they are. A block placed by an INSERT turns only about its own z axis and
// scales alike in its plane, which a 3D instance need not; its members in place are
// exact in every release and for every reader. False when the instance cannot be read
// (no master, nested too deeply, or a master inside itself).
bool export_instance_3d(export_state& s, const object_header* h) {
    if (h->bytecn < kObjHeaderBytes + 52 || s.placing.size() >= 16) return false;
    const uint8_t* d = obj_data(h);
    double scale[3], angle[3];
    std::memcpy(scale, d, sizeof scale);
    std::memcpy(angle, d + 24, sizeof angle);
    const object_id master_id = instance_master(h);
    object_header* master = nullptr;
    if (obj_get(master_id, &master) != 0 || master->type != KIND_MASTER) return false;
    if (std::find(s.placing.begin(), s.placing.end(), master_id) != s.placing.end()) return false;
    // Scaled, turned, moved to the insertion point, then placed by the enclosing levels.
    double m[16] = {};
    m[0] = scale[0], m[5] = scale[1], m[10] = scale[2], m[15] = 1;
    double turn[16];
    matrix_from_angles(angle[0], angle[1], angle[2], turn);
    mat4_multiply(m, turn, m);
    double move[16] = {};
    move[0] = move[5] = move[10] = move[15] = 1;
    move[12] = h->pos_x, move[13] = h->pos_y, move[14] = h->pos_z;
    mat4_multiply(m, move, m);
    const bool outer_placed = s.placed;
    const std::array<double, 16> outer = s.placement;
    if (outer_placed) mat4_multiply(m, outer.data(), m);
    const int32_t* ids = nullptr;
    const int n = obj_member_list(master, &ids);
    const std::vector<object_id> members(ids, ids + n);
    s.placing.push_back(master_id);
    for (const object_id id : members) {
        object_header* member = nullptr;
        if (obj_get(id, &member) != 0) {
            ++s.left["members of 3D instances that cannot be read"];
            continue;
        }
        std::copy(m, m + 16, s.placement.begin());
        s.placed = true;
        switch (member->type) {
            case KIND_LINESET_3D:
            case KIND_FACE_3D:
            case KIND_NODE_3D:
            case KIND_GROUP_3D:
            case KIND_SYMBOL_3D:
                export_object(s, member);
                break;
            case KIND_AUX_3D:
                ++s.left["3D aux objects"];
                break;
            default:
                ++s.left["objects of kind " + std::to_string(member->type) + " in 3D instances"];
                break;
        }
    }
    s.placing.pop_back();
    s.placed = outer_placed;
    s.placement = outer;
    return true;
}


// The two lines of an angle (q[0] to q[1], q[2] to q[3]) and a point inside the measured
// sector (q[4]): each line is turned to run from its crossing with the other into the
// sector, and the lines are swapped when the second does not lie counter-clockwise of the
// first. Parallel lines are left as they are.
void angular_definition_order(KRO_DD_POINT q[5]) {
    const double ax = q[0].x, ay = q[0].y, ux = double(q[1].x) - ax, uy = double(q[1].y) - ay;
    const double bx = q[2].x, by = q[2].y, vx = double(q[3].x) - bx, vy = double(q[3].y) - by;
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-9) return;
    const double t = ((bx - ax) * vy - (by - ay) * vx) / det;
    const double cx = ax + t * ux, cy = ay + t * uy;  // the crossing
    // The sector point in the frame of the two lines: px = a u + b v.
    const double px = q[4].x - cx, py = q[4].y - cy;
    const double a = (px * vy - py * vx) / det, b = (ux * py - uy * px) / det;
    auto from_crossing = [&](KRO_DD_POINT& p0, KRO_DD_POINT& p1, double dx, double dy, double sign) {
        // p0 to p1 must run along sign * (dx, dy) from the crossing.
        const double along0 = (p0.x - cx) * dx + (p0.y - cy) * dy, along1 = (p1.x - cx) * dx + (p1.y - cy) * dy;
        if ((along1 - along0) * sign < 0) std::swap(p0, p1);
    };
    const double su = a < 0 ? -1 : 1, sv = b < 0 ? -1 : 1;
    from_crossing(q[0], q[1], ux, uy, su);
    from_crossing(q[2], q[3], vx, vy, sv);
    if (su * sv * det < 0) {
        std::swap(q[0], q[2]);
        std::swap(q[1], q[3]);
    }
}

// One line, circle, arc or text of a dimension's picture.
dxf::entity dimension_piece(export_state& s, const kra_piece& p, const dxf::entity& e) {
    dxf::entity x = e;
    x.pts = {s.at(p.a.x, p.a.y, 0)};
    switch (p.code) {
        case 2:
            x.what = dxf::kind::line;
            x.pts.push_back(s.at(p.b.x, p.b.y, 0));
            break;
        case 3:
            x.what = dxf::kind::circle;
            x.radius = p.radius / s.ppu;
            break;
        case 4:
            x.what = dxf::kind::arc;
            x.radius = p.radius / s.ppu;
            x.start_angle = std::atan2(double(p.b.y) - p.a.y, double(p.b.x) - p.a.x) * 180 / kPi;
            x.end_angle = std::atan2(double(p.c.y) - p.a.y, double(p.c.x) - p.a.x) * 180 / kPi;
            if (x.start_angle < 0) x.start_angle += 360;
            if (x.end_angle < 0) x.end_angle += 360;
            break;
        default:
            x.what = dxf::kind::text;
            x.height = p.height / s.ppu;
            x.rotation = p.rotation;
            x.text = dxf::text_with_sign_codes(p.text, kStrokeSigns);
            break;
    }
    return x;
}

// The point at the signed distance d from the centre c toward p; `fallback` when p is c.
dxf::point on_circle(dxf::point c, dxf::point p, double d, dxf::point fallback) {
    const double dx = p.x - c.x, dy = p.y - c.y, length = std::hypot(dx, dy);
    if (length == 0) return fallback;
    return dxf::point{c.x + dx * d / length, c.y + dy * d / length, 0};
}

// An associative angular, radial, diametric or ordinate dimension: a DIMENSION for each
// measure, its picture (lines, arcs, circles and texts) in a block of its own, so that a
// peer program shows it and knows what it measures. False for other associative objects
// and inside blocks, which cannot hold blocks.
bool export_dimension(export_state& s, const uint8_t* d, const dxf::entity& e) {
    if (s.in_block || !s.placing.empty()) return false;
    uint8_t body[14];
    std::memcpy(body, d, sizeof body);
    std::vector<kra_measure> measures(64);
    int32_t count = 0;
    int16_t type = 0;
    std::memcpy(&type, d + 12, sizeof type);
    const bool chain = type == 2 || type == 5;
    if (!chain &&
        (KraDimensionMeasures(body, measures.data(), static_cast<int32_t>(measures.size()), &count) != 2 || count <= 0))
        return false;
    measures.resize(static_cast<size_t>(count));
    std::vector<kra_piece> pieces(4096);
    int32_t made = 0;
    if (KraDimensionPieces(body, pieces.data(), static_cast<int32_t>(pieces.size()), &made) != 2) return false;
    pieces.resize(static_cast<size_t>(made));
    if (chain) {
        // A continuous or baseline chain goes out as the lines and texts it shows.
        for (const kra_piece& p : pieces) s.out.add(dimension_piece(s, p, e));
        ++s.taken["associative chain dimensions as lines and texts"];
        return true;
    }
    for (size_t m = 0; m < measures.size(); ++m) {
        const kra_measure& k = measures[m];
        const std::string block = "*D" + std::to_string(++s.dimension_blocks);
        s.in_block = true;
        s.out.begin_block(block, dxf::point{});
        for (const kra_piece& p : pieces)
            if (static_cast<size_t>(p.measure) == m) s.out.add(dimension_piece(s, p, e));
        s.out.end_block();
        s.in_block = false;
        dxf::dimension_ref r;
        r.block = block;
        r.layer = e.layer;
        r.colour = e.colour;
        r.text = dxf::text_with_sign_codes(k.text, kStrokeSigns);
        r.text_mid = s.at(k.text_at.x, k.text_at.y, 0);
        auto at = [&](int i) { return s.at(k.p[i].x, k.p[i].y, 0); };
        switch (k.type) {
            case 3: {
                r.kind = 2;
                // A reader measures from the first line (13 to 14) counter-clockwise to the
                // second (15 to 10): each line is written pointing from its crossing into
                // the measured sector, the first one first.
                KRO_DD_POINT q[5] = {k.p[0], k.p[1], k.p[2], k.p[3], k.p[4]};
                angular_definition_order(q);
                r.p13 = s.at(q[0].x, q[0].y, 0);
                r.p14 = s.at(q[1].x, q[1].y, 0);
                r.p15 = s.at(q[2].x, q[2].y, 0);
                r.def = s.at(q[3].x, q[3].y, 0);
                r.p16 = at(4);
                r.measurement = k.value * kPi / 180;  // the format keeps angles in radians
                break;
            }
            case 4: {
                r.kind = 3;
                // Readers of the releases before 2000 have no stored measurement: they
                // measure the two ends. The ends are whole units, a little off the
                // circle; written exactly on it, the reader measures the true diameter.
                const dxf::point a = at(0), b = at(1);
                const dxf::point c{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
                r.def = on_circle(c, b, -k.value / 2 / s.ppu, a);
                r.p15 = on_circle(c, b, k.value / 2 / s.ppu, b);
                r.measurement = k.value / s.ppu;
                break;
            }
            case 8:
                r.kind = 4;
                r.def = at(0);
                r.p15 = on_circle(r.def, at(1), k.value / s.ppu, at(1));  // as for diameters
                r.measurement = k.value / s.ppu;
                break;
            default: {
                r.kind = 6;
                r.def = at(0);
                r.p13 = at(1);
                r.p14 = at(2);
                // Measured along x when the measured point lies beside the origin.
                const double dx = std::fabs(double(k.p[1].x) - k.p[0].x), dy = std::fabs(double(k.p[1].y) - k.p[0].y);
                if (dx >= dy) r.kind |= 64;
                r.measurement = k.value / s.ppu;
                break;
            }
        }
        s.out.add_dimension(r);
    }
    ++s.taken["associative dimensions as DIMENSION entities"];
    return true;
}

void export_object(export_state& s, const object_header* h) {
    dxf::entity e;
    e.layer = s.layer_name(h->layer);
    e.colour = h->color >= 1 && h->color <= 255 ? s.colours[h->color] : 256;
    const uint8_t* d = obj_data(h);
    const int body = h->bytecn - kObjHeaderBytes;
    switch (h->type) {
        case KIND_LINESET:
        case KIND_LINESET_3D:
            export_lineset(s, h, e);
            return;
        case KIND_CIRCLE:
            if (body < 4) break;
            e.what = dxf::kind::circle;
            e.pts = {s.at(h->pos_x, h->pos_y, 0)};
            e.radius = circle_data_read(d).radius / s.ppu;
            s.out.add(e);
            return;
        case KIND_ARC: {
            if (body < 20) break;
            const arc_data a = arc_data_read(d);
            e.what = dxf::kind::arc;
            e.pts = {s.at(h->pos_x, h->pos_y, 0)};
            e.radius = a.radius / s.ppu;
            e.start_angle = std::atan2(static_cast<double>(a.start_y) - h->pos_y, static_cast<double>(a.start_x) - h->pos_x) * 180 / kPi;
            e.end_angle = std::atan2(static_cast<double>(a.end_y) - h->pos_y, static_cast<double>(a.end_x) - h->pos_x) * 180 / kPi;
            if (e.start_angle < 0) e.start_angle += 360;
            if (e.end_angle < 0) e.end_angle += 360;
            s.out.add(e);
            return;
        }
        case KIND_TEXT: {
            if (body < 19) break;
            e.what = dxf::kind::text;
            e.pts = {s.at(h->pos_x, h->pos_y, 0)};
            e.height = get_le32(d) / s.ppu;
            e.rotation = get_le16(d + 6) * 0.1;
            e.width_factor = get_le16(d + 8) * 0.01;
            const int16_t hj = get_le16(d + 10), vj = get_le16(d + 12);
            e.halign = hj == 3 ? 1 : hj == 5 ? 2 : 0;
            e.valign = vj == 1 ? 3 : vj == 3 ? 2 : 0;
            e.text = dxf::text_with_sign_codes(
                std::string_view(reinterpret_cast<const char*>(d + 18), strnlen(reinterpret_cast<const char*>(d + 18), static_cast<size_t>(body - 18))),
                kStrokeSigns);
            s.out.add(e);
            return;
        }
        case KIND_ELLIPSE: {
            if (body < static_cast<int>(sizeof(ellipse_data)) || !s.out.has_ellipse() || s.placed) break;
            const ellipse_data el = ellipse_data_read(d);
            // The longer axis is the file's major one; a parameter is the angle on the
            // circle that the ellipse is squeezed from, counted from the major axis
            // towards the minor axis turned a quarter counter-clockwise.
            const double a1x = static_cast<double>(el.axis1[0]) - h->pos_x, a1y = static_cast<double>(el.axis1[1]) - h->pos_y;
            const double a2x = static_cast<double>(el.axis2[0]) - h->pos_x, a2y = static_cast<double>(el.axis2[1]) - h->pos_y;
            const double r1 = std::hypot(a1x, a1y), r2 = std::hypot(a2x, a2y);
            if (!(r1 > 0 && r2 > 0)) break;
            const bool first = r1 >= r2;
            const double mx = first ? a1x : a2x, my = first ? a1y : a2y, major = first ? r1 : r2, minor = first ? r2 : r1;
            auto parameter = [&](const int32_t p[3]) {
                const double px = static_cast<double>(p[0]) - h->pos_x, py = static_cast<double>(p[1]) - h->pos_y;
                const double along = (px * mx + py * my) / major, across = (py * mx - px * my) / major;
                double t = std::atan2(across / minor, along / major);
                if (t < 0) t += 2 * kPi;
                return t;
            };
            e.what = dxf::kind::ellipse;
            e.pts = {s.at(h->pos_x, h->pos_y, 0), dxf::point{mx / s.ppu, my / s.ppu, 0}};
            e.ratio = minor / major;
            const bool whole = std::memcmp(el.start, el.end, sizeof el.start) == 0;
            e.start_angle = whole ? 0 : parameter(el.start);
            e.end_angle = whole ? 2 * kPi : parameter(el.end);
            s.out.add(e);
            return;
        }
        case KIND_NODE:
        case KIND_NODE_3D:
            e.what = dxf::kind::point;
            e.pts = {s.at(h->pos_x, h->pos_y, h->type == KIND_NODE_3D ? h->pos_z : 0)};
            s.out.add(e);
            return;
        case KIND_FACE_3D: {
            vertex_layout v;
            if (!face3d_layout_of(h, &v) || v.count < 2 || v.count > 3) break;
            e.what = dxf::kind::face;
            e.pts.push_back(s.at(h->pos_x, h->pos_y, h->pos_z));
            for (int i = 0; i < v.count; ++i) {
                int32_t dx, dy, dz;
                vertex_offsets(v, i, &dx, &dy, &dz);
                e.pts.push_back(s.at(h->pos_x + dx, h->pos_y + dy, h->pos_z + dz));
            }
            if (e.pts.size() == 3) e.pts.push_back(e.pts.back());
            s.out.add(e);
            return;
        }
        case KIND_GROUP:
        case KIND_SYMBOL: {
            // An instance becomes an INSERT of its master's block. The instance's values
            // are read first: writing the block reads other records.
            if (body < 52) break;
            double scale[2], angle;
            std::memcpy(scale, d, sizeof scale);
            std::memcpy(&angle, d + 24, sizeof angle);
            const dxf::point at = s.at(h->pos_x, h->pos_y, 0);
            const object_id master = instance_master(h);
            const int type = h->type;
            const std::string block = block_for(s, master, 0);
            if (block.empty()) {
                ++s.left[type == KIND_SYMBOL ? "symbol instances" : "group instances"];
                return;
            }
            s.out.add_insert(block, e.layer, e.colour, at, scale[0], scale[1], angle);
            return;
        }
        case KIND_GROUP_3D:
        case KIND_SYMBOL_3D: {
            const bool symbol = h->type == KIND_SYMBOL_3D;
            if (!export_instance_3d(s, h)) break;
            if (s.placing.empty()) ++s.taken[symbol ? "3D symbol instances as their objects in place" : "3D group instances as their objects in place"];
            return;
        }
        case KIND_AUX: {
            // A TrueType text: a TEXT for each run on its baseline, as high as its font's em.
            const object_id id = h->segid;
            std::vector<ttext_placed_run> runs;
            // A stretch of a line as long as the release takes a text, else cut at blanks.
            const auto fits = [&s](std::string_view t) {
                return dxf::text_with_sign_codes(t, kTrueTypeSigns).size() <= s.out.longest_text();
            };
            if (!s.placing.empty() || aux_instance_subtype(h, nullptr, nullptr) != kTtextSubtype ||
                ttext_placed_runs(id, runs, fits) != 0)
                break;
            for (const ttext_placed_run& r : runs) {
                dxf::entity t = e;
                t.what = dxf::kind::text;
                t.pts = {s.at(static_cast<int32_t>(std::lround(r.x)), static_cast<int32_t>(std::lround(r.y)), 0)};
                t.height = r.height / s.ppu;
                t.rotation = r.rotation;
                t.text = dxf::text_with_sign_codes(r.text, kTrueTypeSigns);
                // The run's face and weight go out as a text style of their own.
                if (!r.face.empty()) t.style = s.out.add_text_style(r.face, r.bold, r.italic);
                s.out.add(t);
            }
            return;
        }
        case KIND_ASSOC: {
            if (body >= 14 && export_dimension(s, d, e)) return;
            // An associative area texture: a HATCH over its boundary, the outline first.
            if (body < 14 || !s.out.has_ellipse()) break;
            int32_t ids[256];
            int32_t count = 0, spacing = 0;
            double angle = 0;
            int16_t mode = 0;
            if (KraTextureInfo(const_cast<uint8_t*>(d), ids, 256, &count, &angle, &spacing, &mode) != 2) break;
            e.what = dxf::kind::hatch;
            e.rotation = angle / 100.0;
            e.height = spacing / s.ppu;
            for (int32_t i = 0; i < count; ++i) {
                object_header* b = nullptr;
                if (obj_get(ids[i], &b) != 0) continue;
                if (b->type == KIND_CIRCLE && b->bytecn >= kObjHeaderBytes + 4) {
                    const int32_t r = circle_data_read(obj_data(b)).radius;
                    dxf::hatch_path p;
                    p.pts = {s.at(b->pos_x + r, b->pos_y, 0), s.at(b->pos_x - r, b->pos_y, 0)};
                    p.bulges = {1.0, 1.0};
                    e.paths.push_back(p);
                } else if (b->type == KIND_LINESET) {
                    dxf::hatch_path p;
                    int32_t x = 0, y = 0;
                    int16_t pen = 0;
                    for (int v = 1; lineset_get_vertex(b, v, &x, &y, &pen) == 0; ++v) {
                        if (pen == 1 && p.pts.size() >= 3) e.paths.push_back(p);
                        if (pen == 1) p.pts.clear();
                        p.pts.push_back(s.at(x, y, 0));
                    }
                    if (p.pts.size() >= 3) e.paths.push_back(p);
                }
            }
            if (e.paths.empty()) break;
            s.out.add(e);
            return;
        }
        default:
            break;
    }
    static const std::map<int, const char*> names = {
        {KIND_SYMBOL, "symbol instances"}, {KIND_GROUP, "group instances"}, {KIND_AUX, "aux objects"},
        {KIND_ASSOC, "associative dimensions"}, {KIND_ELLIPSE, "ellipses"}, {KIND_FACE_3D, "3D faces of more than four corners"},
        {KIND_SYMBOL_3D, "3D symbol instances"}, {KIND_GROUP_3D, "3D group instances"}, {KIND_AUX_3D, "3D aux objects"}};
    const auto it = names.find(h->type);
    ++s.left[it != names.end() ? it->second : "objects of kind " + std::to_string(h->type)];
}

// Every object of the 2D (mode 0) or 3D part written; when the options leave the part
// out (`write` false), its objects are only counted for the log.
// With `visible_only`, objects on hidden layers stay out too (counted).
void walk_part(export_state& s, int mode_3d, bool write, bool visible_only) {
    const int16_t kept = app->mode_3d;
    app->mode_3d = static_cast<int16_t>(mode_3d);
    walk_filter_all(1);
    app->walk_restart = 1;
    object_header* r = nullptr;
    long passed = 0, hidden = 0;
    while (obj_walk_next(&r, 0) == 0) {
        if (r->type == KIND_AUX_DATA) continue;
        if (kind_is_3d(r->type) != (mode_3d != 0)) continue;
        if (!write) {
            ++passed;
        } else if (visible_only && r->layer >= 0 && r->layer < cur_krd->layer_count &&
                   cur_krd->layers[r->layer].visible == 0) {
            ++hidden;
        } else {
            export_object(s, r);
        }
    }
    if (hidden > 0) s.asked["objects on hidden layers"] += hidden;
    walk_filter_all(0);
    app->mode_3d = kept;
    if (passed > 0) s.asked[mode_3d ? "objects of the 3D part" : "objects of the 2D part"] += passed;
}

// Whether anything of the file is drawn in paper space: the file is read without making
// anything, and the reading stops at the first such entity or insert. A file that
// cannot be read says no here; its import reports why.
class paper_finder : public dxf::sink {
public:
    void layer(const dxf::layer_def&) override {}
    bool add(const dxf::entity& e) override { return !(found = e.paper); }
    int insert(const dxf::insert_ref& ins, const std::map<std::string, dxf::block_def>&) override {
        return (found = ins.paper) ? -1 : 1;
    }
    bool found = false;
};

bool file_has_paper_space(const file_bytes& text) {
    if (!dxf::may_name_paper_space(text.data(), text.size())) return false;
    paper_finder finder;
    dxf::read(text.data(), text.size(), finder);
    return finder.found;
}

// The text the analysis read, kept for the import that follows it so that a file is
// read once: taken only while the file is the one analysed and unchanged since (device,
// inode, size and modification time as before the analysis read it).
struct analysed_file {
    std::string path;
    struct stat id{};
    file_bytes text;
};
analysed_file analysed;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The file's text for the import: the analysis's when it is still the file's, else read.
bool import_text(const std::string& path, file_bytes& text) {
    analysed_file kept = std::move(analysed);
    analysed = analysed_file{};
    struct stat now{};
    if (!kept.path.empty() && kept.path == path && stat(path.c_str(), &now) == 0 && same_file(now, kept.id)) {
        text = std::move(kept.text);
        return true;
    }
    return text.read(path);
}

// The options' flags come as KRO_TRUE from the options file and the dialogs, and may
// come as 1 from a caller's record.
bool option_set(int16_t flag) { return flag == KRO_TRUE || flag == 1; }

void add_counts(dxf_translation_report& r, const char* verb, const std::map<std::string, long>& counts) {
    for (const auto& [what, n] : counts) log_line(r, std::string(verb) + " " + std::to_string(n) + " " + what);
}

}  // namespace

const dxf_translation_report& dxf_last_report() { return last_report; }

extern "C" {

int32_t xzrdAnalyzeDXF(const char* name, int32_t* rec_smu, int32_t* max_smu, int32_t* paper_space,
                       int32_t* paper_rec_smu, int32_t* paper_max_smu) {
    const std::string path = kr::path_resolve(name ? name : "").path;
    analysed = analysed_file{};
    struct stat id{};
    const bool known = stat(path.c_str(), &id) == 0;
    file_bytes text;
    if (!text.read(path)) return kTransNoAccess;
    const int32_t ppu = cur_settings && cur_settings->points_per_unit > 0 ? cur_settings->points_per_unit : 1;
    if (rec_smu) *rec_smu = ppu;
    if (max_smu) *max_smu = ppu;
    if (paper_space) *paper_space = file_has_paper_space(text) ? KRO_TRUE : KRO_FALSE;
    if (paper_rec_smu) *paper_rec_smu = ppu;
    if (paper_max_smu) *paper_max_smu = ppu;
    if (known) analysed = analysed_file{path, id, std::move(text)};
    return kTransOk;
}

void xzrdSetLoadOptions(const void* options) {
    if (options != nullptr) std::memcpy(&trans_translator_load, options, sizeof trans_translator_load);
}

void xzrdCancelLoad() { analysed = analysed_file{}; }

// "2 symbols and 3 groups", "3 groups", "2 symbols".
static std::string made_of_blocks(long symbols, long groups) {
    const std::string s = std::to_string(symbols) + " symbols", g = std::to_string(groups) + " groups";
    return symbols == 0 ? g : groups == 0 ? s : s + " and " + g;
}

namespace {
bool blocks_as_groups_only = false;
}

void dxf_blocks_as_groups_only(bool on) { blocks_as_groups_only = on; }

int32_t xzrdLoadDXF(const char* name) {
    last_report = dxf_translation_report{};
    last_report.file = name ? name : "";
    // Names are the system's; the file is found as the platform finds every file.
    file_bytes text;
    if (!import_text(kr::path_resolve(last_report.file).path, text)) return kTransNoAccess;
    const int16_t colour = cur_settings->current_color, style = cur_settings->current_style,
                  weight = cur_settings->current_weight;
    // Blocks become symbol files when the options ask for it and the symbol folder they
    // name can take them; otherwise groups, as the log says.
    std::unique_ptr<dxf_block_symbols> symbols;
    // The records keep 1 for yes; a developer's record may say KRO_TRUE.
    const int16_t recreate = trans_translator_load.recreate_syms;
    if (!blocks_as_groups_only && (recreate == 1 || recreate == KRO_TRUE)) {
        symbols = std::make_unique<dxf_block_symbols>(trans_translator_load.symbol_lib, trans_translator_load.new_sym2D,
                                                      trans_translator_load.new_sym3D);
        if (!symbols->unusable().empty()) {
            log_line(last_report, "blocks kept as groups: " + symbols->unusable());
            symbols.reset();
        }
    }
    store_sink sink(last_report, symbols.get());
    const dxf::read_report r = dxf::read(text.data(), text.size(), sink);
    cur_settings->current_color = colour;
    cur_settings->current_style = style;
    cur_settings->current_weight = weight;
    if (!r.ok) {
        last_report.error = (r.binary ? "byte " + std::to_string(r.byte) : "line " + std::to_string(r.line)) + ": " + r.message;
        // Refused for the drawing's size: the person needs the limit to split the file.
        if (cur_settings->id_counter > kIdSeqLimit)
            last_report.error += " (a drawing holds at most " + std::to_string(kIdSeqLimit - 1) + " objects)";
        log_line(last_report, "** DXF " + last_report.file + " " + last_report.error + " **");
        // Nothing of a failed import stays: neither in the drawing (the caller discards
        // it) nor in the symbol folder.
        if (symbols != nullptr && !symbols->written().empty())
            log_line(last_report, std::to_string(symbols->discard()) + " symbol files written by this import removed");
        report_to_error_log(last_report);
        return kTransError;
    }
    last_report.objects = sink.made;
    log_line(last_report, "DXF " + last_report.file + ": " + std::to_string(sink.made) + " objects read" +
                              (sink.instances ? ", " + std::to_string(sink.instances) + " inserts as instances of " +
                                                    made_of_blocks(sink.symbols, sink.groups) + " made of their blocks"
                                              : "") +
                              (r.inserts ? ", " + std::to_string(r.inserts) + " inserts exploded into their blocks' objects" : ""));
    add_counts(last_report, "left out", r.skipped);
    add_counts(last_report, "left out", sink.left_);
    add_counts(last_report, "left out as the options ask:", sink.asked_);
    add_counts(last_report, "taken as", r.notes);
    add_counts(last_report, "taken as", sink.notes_);
    cur_krd->modified = 1;
    drawing_recalc_extents();
    report_to_error_log(last_report);
    return r.skipped.empty() && sink.left_.empty() ? kTransOk : kTransWarning;
}

int32_t xzrdAnalyzeSave(int16_t* has_aux, int16_t* styles_by_layer) {
    bool aux = false;
    for (const int mode : {0, 1}) {
        const int16_t kept = app->mode_3d;
        app->mode_3d = static_cast<int16_t>(mode);
        walk_filter_all(1);
        app->walk_restart = 1;
        object_header* r = nullptr;
        // TrueType texts go out as texts; other aux objects are left out.
        while (!aux && obj_walk_next(&r, 0) == 0)
            aux = (r->type == KIND_AUX && aux_instance_subtype(r, nullptr, nullptr) != kTtextSubtype) ||
                  r->type == KIND_AUX_3D;
        walk_filter_all(0);
        app->mode_3d = kept;
    }
    if (has_aux) *has_aux = static_cast<int16_t>(aux ? KRO_TRUE : KRO_FALSE);
    // Line styles are not carried by layer, so the setup does not offer it.
    if (styles_by_layer) *styles_by_layer = static_cast<int16_t>(KRO_FALSE);
    return kTransOk;
}

void xzrdSetSaveOptions(const void* options) {
    if (options != nullptr) std::memcpy(&trans_translator_save, options, sizeof trans_translator_save);
}

int32_t xzrdSaveDXF(const char* name) {
    last_report = dxf_translation_report{};
    last_report.file = name ? name : "";
    const trans_save_options& o = trans_translator_save;
    // Each release is written in its own form (release 11 shares R12's, later ones R2000's).
    dxf::writer out(o.nPrecision >= 0 && o.nPrecision <= 16 ? o.nPrecision : 6, o.nVersion);
    const double ppu = cur_settings->points_per_unit > 0 ? cur_settings->points_per_unit : 1;
    out.set_binary(o.nType == 1);
    // The layers that hold objects, and layer 0, which every file has.
    out.add_layer("0", 7, false);
    const std::array<int16_t, 256> colours = file_colours_of_palette();
    for (int n = 1; n < 256 && n < cur_krd->layer_count; ++n) {
        const std::string name_n = layer_name_of(n);
        if (name_n == "0") continue;
        out.add_layer(name_n, colours[cur_krd->layers[n].color & 255], cur_krd->layers[n].visible == 0);
    }
    // The setup exports the 2D or the 3D part; the other part's objects are counted.
    auto walk = [&o](export_state& s) {
        walk_part(s, 0, !option_set(o.no_2d), option_set(o.visible_only));
        walk_part(s, 1, !option_set(o.no_3d), option_set(o.visible_only));
    };
    // The file is written in two walks over the drawing, so that it never lies whole in
    // memory: the first finds what its head holds (the extents, the text styles, the
    // blocks), the second writes the entities as they come.
    std::string error;
    {
        export_state survey(out, ppu);
        out.begin_survey();
        walk(survey);
        if (survey.any) out.header_extents(survey.lo, survey.hi);
    }
    export_state s(out, ppu);
    if (out.begin_stream(last_report.file, &error)) {
        walk(s);
        out.finish(&error);
    }
    if (!error.empty()) {
        last_report.error = error;
        log_line(last_report, "** DXF " + error + " **");
        report_to_error_log(last_report);
        return kTransNoAccess;
    }
    last_report.objects = out.entity_count();
    log_line(last_report, "DXF " + last_report.file + ": " + std::to_string(last_report.objects) + " entities written");
    add_counts(last_report, "left out", s.left);
    add_counts(last_report, "left out as the options ask:", s.asked);
    add_counts(last_report, "taken as", s.taken);
    report_to_error_log(last_report);
    return s.left.empty() ? kTransOk : kTransWarning;
}

// The DWG entries are those of the DWG libraries, bound by name when first called.
int32_t xzrdAnalyzeDWG(const char* n, int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e) {
    return optlib_xzrdAnalyzeDWG(n, a, b, c, d, e);
}
int32_t xzrdLoadDWG(const char* name) { return optlib_xzrdLoadDWG(name); }
int32_t xzrdSaveDWG(const char* name) { return optlib_xzrdSaveDWG(name); }

}  // extern "C"
