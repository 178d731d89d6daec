// DXF exchange: reading DXF files (text or binary) in one pass and writing them.
//
// The reader scans group-code pairs and hands every drawable entity to a sink as soon as
// it is complete: layers first (from the table section), then entities. Block
// definitions are kept in memory; every INSERT is offered to the sink whole, and when the
// sink does not take it, handed on as the block's entities, placed (exploded). Entity
// kinds the reader does not take are counted by name.
// Coordinates are the file's own numbers; units are the caller's business.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

struct point {
    double x = 0, y = 0, z = 0;
};

struct layer_def {
    std::string name;
    int colour = 7;       // 1-255 (the file's sign of "off" is taken into `off`)
    bool off = false;
    bool frozen = false;
};

// `ellipse` is only written (the reader gives ellipses as polylines). `hatch` is written
// from release 13 on (earlier releases have no hatch entity and get nothing).
enum class kind { line, polyline, circle, arc, text, point, face, solid, ellipse, hatch };

// One closed boundary path of a hatch: its vertices, with a bulge each (0 straight).
struct hatch_path {
    std::vector<point> pts;
    std::vector<double> bulges;
};

// One drawable entity. Only the fields of its kind are meaningful.
struct entity {
    kind what = kind::line;
    std::string layer = "0";
    int colour = 256;           // 256 by layer, 0 by block, else 1-255
    std::vector<point> pts;     // line: 2; polyline: vertices; point: 1; face/solid: 4;
                                // circle, arc, text: pts[0] is the centre or insertion point;
                                // aligned or fit text (halign 3, 5): pts[1] its end;
                                // ellipse: pts[0] the centre, pts[1] the major axis's end
                                // from the centre
    std::vector<double> bulges;  // polyline: one per vertex (0 straight)
    bool closed = false;        // polyline
    bool is_3d = false;         // polyline drawn in space (3D polyline)
    double radius = 0;          // circle, arc
    double start_angle = 0, end_angle = 0;  // arc, degrees counter-clockwise; ellipse, the
                                            // parameters in radians (0 and 2 pi: whole)
    double ratio = 1;           // ellipse: the minor axis over the major
    std::string text;           // text (MTEXT reduced to plain text)
    double height = 0, rotation = 0, width_factor = 1;  // text; rotation in degrees
    std::string style;          // text: its text style (add_text_style); empty: Standard
    int halign = 0, valign = 0;  // TEXT groups 72 and 73
    bool from_block = false;    // placed from a block by an INSERT
    bool paper = false;         // drawn in paper space (group 67), or placed by an insert there
    // hatch: the boundary paths (the first the outline, the others holes), and the
    // pattern: solid fill, or parallel lines at `rotation` degrees `height` apart.
    std::vector<hatch_path> paths;
    bool solid = false;
};

// A block placed: by an INSERT, or (`dimension`) as the picture of a dimension.
struct insert_ref {
    std::string block;
    point at;
    double sx = 1, sy = 1, sz = 1, rotation = 0;  // rotation in degrees
    std::string layer;
    int colour = 256;
    bool dimension = false;
    bool paper = false;  // placed in paper space (group 67)
};

// A block definition: its entities in its own coordinates and the inserts it holds.
struct block_def {
    point base;
    std::vector<entity> entities;
    std::vector<insert_ref> inserts;
};

// A DIMENSION entity: its picture is a block written before (begin_block), its kind the
// format's (2 angle of two lines, 3 diameter, 4 radius, 6 ordinate; 64 added for an
// ordinate that measures along x), its points as the format defines them for the kind.
struct dimension_ref {
    std::string block, layer = "0";
    int colour = 256;
    int kind = 0;
    point def, text_mid;           // groups 10 and 11
    point p13, p14, p15, p16;      // angle: 13-14 the first line, 15 and 10 the second, 16 the
                                   // arc's point; diameter: 15 the far end; radius: 15 the point
                                   // on the curve; ordinate: 13 the measured point, 14 the
                                   // leader's end
    double measurement = 0;        // group 42, from release 15
    std::string text;              // group 1: "" shows the measurement
    double leader = 0;             // group 40 of diameters and radii
};

class sink {
public:
    virtual ~sink() = default;
    virtual void layer(const layer_def& l) = 0;
    // false stops the reading (the sink could not take it; the reader reports it).
    virtual bool add(const entity& e) = 0;
    // An INSERT of the drawing, whose block is among `blocks`: 1 when the sink took it
    // whole, 0 when the reader is to place the block's objects instead (exploded), -1 when
    // the reading must stop.
    virtual int insert(const insert_ref&, const std::map<std::string, block_def>&) { return 0; }
    // Called every `kExpandingStep` objects placed from blocks (`placed` so far), so that a
    // long expansion can show how far it is and be stopped: false stops the reading.
    virtual bool expanding(long /*placed*/) { return true; }
    static constexpr long kExpandingStep = 4096;
};

struct read_report {
    bool ok = false;
    int line = 0;             // where the error lies (1-based), 0 when none
    long byte = -1;           // binary files: the offset of the group where it lies, else -1
    bool binary = false;      // the file was binary DXF
    std::string message;      // the error, "" when ok
    std::string version;      // $ACADVER, "" when the file has none
    int units = 0;            // $INSUNITS, 0 when absent
    long entities = 0;        // entities handed to the sink
    long inserts = 0;         // INSERTs exploded
    long inserts_kept = 0;    // INSERTs the sink took whole
    std::map<std::string, long> skipped;  // entity kinds not taken, by name
    std::map<std::string, long> notes;    // simplifications made (e.g. "MTEXT as plain text")
};

// Reads a whole DXF file, text or binary. An error stops at once; what the sink got
// before is the caller's to discard.
read_report read(const char* data, size_t size, sink& out);

// False when no code line of a text file can be group 67 (the space an entity is drawn
// in), so that nothing of it lies in paper space; true when some code line might be, and
// for binary files.
bool may_name_paper_space(const char* data, size_t size);

// ---- Writing --------------------------------------------------------------------------
// Builds an ASCII DXF file, in the form of the release asked for: 15 (and later) an R2000
// file (AC1015, with handles, owners and the tables, blocks and objects that release
// requires); 14 (AC1014) and 13 (AC1012) the same structure without what those releases
// lack (owner handles, and in 13 the light polyline); 11 and 12 an R12 file (AC1009, the
// one format of both); 10 and earlier an R10 file (AC1006: no text alignment of its own in
// height, no block description).
//
// A small file is built in memory (`text`) and written by `save`. A file of any size is
// written as it is made, in two passes over the same objects, so that it never lies whole
// in memory: after `begin_survey` the entities added are only counted (the head needs the
// extents, the text styles, the blocks and the handles they take, which come with them);
// `begin_stream` then writes the head into a rewrite of the file, the same objects are
// added again in the same order (blocks and styles included), each entity going out as it
// comes, and `finish` ends the file and puts it in place. Either way the file is written
// through the platform's whole-file rewrite (the path in the system's form): a private
// temporary file renamed over the target, so that a failed write leaves no half-written
// file and no link is written through.
class writer {
public:
    explicit writer(int precision = 6, int release = 12);
    ~writer();
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;
    void header_extents(const point& lo, const point& hi);
    void add_layer(const std::string& name, int colour, bool off);
    void add(const entity& e);
    std::string text() const;  // the whole file (built in memory)
    // Binary files hold each number in full: the text they are made from is written with
    // 16 decimals, whatever the precision asked for.
    void set_binary(bool binary);
    bool save(const std::string& path, std::string* error) const;
    // The two passes of a written file (see above). `begin_stream` and `finish` answer
    // false with `error` when the file cannot be written, or when the second pass did not
    // add what the survey did; nothing is left at `path` then.
    void begin_survey();
    bool begin_stream(const std::string& path, std::string* error);
    bool finish(std::string* error);
    long entity_count() const { return count_; }
    // Whether the release has the ELLIPSE entity (13 and later); `add` of an ellipse
    // writes nothing in the others.
    bool has_ellipse() const { return structured_; }
    const char* version() const;
    // The most characters a text value may hold in the release: 2,049 from release 15
    // (2000), 255 before.
    size_t longest_text() const { return release_ >= 15 ? 2049 : 255; }
    // A block definition: what is added between these two goes into the block named
    // `name` (a name the format can hold), in its coordinates around `base`.
    void begin_block(const std::string& name, const point& base);
    void end_block();
    // The block placed (an INSERT) at the point, scaled along x and y and turned (degrees).
    void add_insert(const std::string& block, const std::string& layer, int colour, const point& at, double sx,
                    double sy, double rotation);
    void add_dimension(const dimension_ref& d);
    // A text style of a TrueType face, bold and italic or not, for texts to name: its name
    // (one per face and weight, the same name again for the same style).
    std::string add_text_style(const std::string& face, bool bold, bool italic);

private:
    void pair(int code, std::string_view v, std::string& to) const;
    void num(int code, double v, std::string& to) const;
    void size(int code, double v, std::string& to) const;
    void point3(int base, const point& p, std::string& to) const;  // codes base, base+10, base+20
    // Release 13 and later: an entity's head (type, its handle, from release 15 the model
    // space or block as owner, layer, colour) and the next free handle as text.
    void head2000(const char* type, const entity& e, std::string& to, const char* owner = nullptr);
    // An owner handle (code 330), written only from release 15.
    void owner_pair(const std::string& h, std::string& to) const;
    std::string handle();
    // The file around its entities: what comes before them (header, tables, blocks; the
    // handle seed given) and after them.
    void head_text(std::string& o, unsigned long seed) const;
    void head2000_text(std::string& o, unsigned long seed) const;
    void tail_text(std::string& o) const;
    void polyline_structured(const entity& e, std::string& o);
    void hatch_structured(const entity& e, std::string& o);
    void text_r10(const entity& e, std::string& o) const;
    // Streaming: the text made so far written to the file (in binary form when asked)
    // and let go; false once a write has failed.
    bool flush(std::string& text, bool first);
    bool stream_failed(const std::string& why);
    int precision_;
    double smallest_ = 0;  // half a unit of the last decimal: less is written as 0
    int release_;
    bool structured_ = false;  // release 13 and later: handles, subclasses, block records, objects
    bool owners_ = false;      // release 15 and later: owner handles
    bool binary_ = false;
    unsigned long next_handle_;
    struct layer_rec {
        std::string name;
        int colour;
        bool off;
    };
    std::vector<layer_rec> layer_list_;
    struct block_rec {
        std::string name;
        point base;
        std::string record, begin, end;  // handles (release 13 and later)
        std::string body;
    };
    std::vector<block_rec> blocks_;
    struct style_rec {
        std::string name, face, handle;
        bool bold, italic;
        bool met = false;  // added again in the second pass
    };
    std::vector<style_rec> styles_;
    void style_body(const style_rec& s, std::string& o) const;
    bool in_block_ = false;
    size_t block_ = 0;  // the block being added to
    // Where added text goes: the block's body, the entities (in memory, or waiting to be
    // streamed), or nowhere (`unwritten_`, never formatted into: entities of the survey,
    // blocks of the second pass).
    std::string& target() {
        if (in_block_) return phase_ == phase::stream ? unwritten_ : blocks_[block_].body;
        return phase_ == phase::survey ? unwritten_ : entities_;
    }
    const char* owner() const { return in_block_ ? blocks_[block_].record.c_str() : "1F"; }
    void entity_added();
    point lo_{}, hi_{};
    std::string layers_;
    std::string entities_;
    std::string unwritten_;
    int layer_count_ = 0;
    long count_ = 0;
    enum class phase { memory, survey, stream };
    phase phase_ = phase::memory;
    uint32_t file_ = 0;                   // the rewrite being written (a platform handle), 0 none
    unsigned long surveyed_handles_ = 0;  // the next free handle after the survey
    size_t blocks_met_ = 0;               // blocks begun again in the second pass
    uint64_t written_ = 0;                // bytes written to the file
    uint64_t behind_ = 0;                 // bytes written when the disk was last asked to catch up
    std::string path_;          // the file being written
    std::string stream_error_;  // why it cannot be written, "" while it can
};

// The red, green and blue the file format gives its colour number 1-255 (7 is the
// foreground, given as white); others give black.
void colour_rgb(int number, unsigned char rgb[3]);

// The drafting signs of a font: the bytes a text draws each sign with (empty: the font
// has no such byte). The file format writes the signs as control codes that every release
// and every reader takes: %%c the diameter, %%d the degree, %%p the plus-minus sign.
struct sign_bytes {
    std::string_view diameter, degree, plus_minus;
};
// A text with its signs as control codes; a '%' that would run into a code (or into
// another '%') is written as the code of a percent sign, %%%, so it reads back alone.
std::string text_with_sign_codes(std::string_view text, const sign_bytes& signs);
// A file's text with its sign codes (either case) as the font's first byte of each sign;
// %%% as '%'. A code the font has no byte for, and any other code, stays as written.
std::string text_from_sign_codes(std::string_view text, const sign_bytes& signs);

// A name the file format can hold: characters DXF names cannot contain become '_';
// an empty name becomes `fallback`.
std::string clean_name(const std::string& name, const std::string& fallback);

}  // namespace dxf
