// The PDF document writer (pdf_writer.h). Objects 1 to 3 are the catalog, the page tree
// and the document information; the others are numbered as they come: each page's
// content stream and page object when the page ends, fonts when a page first uses them
// (their objects are written with the document's end).
#include "pdf_writer.h"
#include "pdf_writer_numbers.h"

#include <libdeflate.h>
#include <sched.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "kr/files.h"

namespace kr::gdi {

namespace {

using namespace pdf_numbers;

constexpr int kCatalog = 1, kPageTree = 2, kInfo = 3;
constexpr size_t kWriteChunk = 1 << 18;
// Every this many bytes the disk is asked to start writing what it has, so that the sync
// that ends the file has only the last megabyte or so left to write.
constexpr uint64_t kWriteBehindStep = uint64_t{1} << 20;

// Writes bytes to the file as they are; a write that fails marks the document failed.
void write_all(PdfWriter& w, const char* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        const DWORD part = static_cast<DWORD>(std::min<size_t>(size - at, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(w.out, data + at, part, &done, nullptr) || done == 0) {
            w.failed = true;
            break;
        }
        at += done;
    }
    w.written += size;
    if (w.written - w.behind >= kWriteBehindStep && !w.failed) {
        kr::file_write_behind(w.out);
        w.behind = w.written;
    }
}

void flush_out(PdfWriter& w) {
    if (!w.buffer.empty() && !w.failed) write_all(w, w.buffer.data(), w.buffer.size());
    w.buffer.clear();
}

// Small pieces gather in the buffer; a large one (a page's content as it goes out) is
// written straight after what waits, not copied into the buffer first.
void emit(PdfWriter& w, std::string_view bytes) {
    if (w.failed) return;
    if (bytes.size() >= kWriteChunk / 4) {
        flush_out(w);
        if (!w.failed) write_all(w, bytes.data(), bytes.size());
        return;
    }
    w.buffer.append(bytes);
    if (w.buffer.size() >= kWriteChunk) flush_out(w);
}

int new_object(PdfWriter& w) {
    w.offsets.push_back(0);
    return static_cast<int>(w.offsets.size() - 1);
}

void object_begin(PdfWriter& w, int id) {
    w.offsets[static_cast<size_t>(id)] = w.written + w.buffer.size();
    emit(w, std::to_string(id) + " 0 obj\n");
}

// `data` in the zlib format at `level` into `packed`; false when it cannot be (the
// compressor cannot be made), and the data is then written plain.
bool pack(void*& compressor, int level, std::string_view data, std::string& packed) {
    if (compressor == nullptr) compressor = libdeflate_alloc_compressor(level);
    auto* c = static_cast<libdeflate_compressor*>(compressor);
    if (c == nullptr) return false;
    packed.resize(libdeflate_zlib_compress_bound(c, data.size()));
    const size_t size = libdeflate_zlib_compress(c, data.data(), data.size(), packed.data(), packed.size());
    packed.resize(size);
    return size > 0;
}

// Ends the threads that compress a page's pieces; pieces not written are dropped.
void packer_stop(PdfWriter& w);

// A stream object whose body is given as it goes to the file (deflated or plain).
void stream_out(PdfWriter& w, int id, bool deflated, std::string_view body, const std::string& extra = {}) {
    object_begin(w, id);
    emit(w, "<< /Length " + std::to_string(body.size()) + (deflated ? " /Filter /FlateDecode" : "") + extra +
                " >>\nstream\n");
    emit(w, body);
    emit(w, "\nendstream\nendobj\n");
}

// A stream object of `data`, compressed at `level` (0: plain).
void stream_object(PdfWriter& w, int id, std::string_view data, int level, const std::string& extra = {}) {
    std::string packed;
    void* compressor = nullptr;
    const bool deflated = level > 0 && !data.empty() && pack(compressor, level, data, packed);
    if (compressor) libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor));
    stream_out(w, id, deflated, deflated ? std::string_view(packed) : data, extra);
}

// "x y op\n" for a point, op one or two letters.
template <typename Number, char* (*Write)(char*, Number)>
inline void put_point(std::string& s, Number x, Number y, const char (&op)[4]) {
    char buf[2 * kNumberRoom + 4];
    char* p = Write(buf, x);
    *p++ = ' ';
    p = Write(p, y);
    std::memcpy(p, op, 3);
    s.append(buf, static_cast<size_t>(p + 3 - buf));
}


// A number at six decimals at most, for matrices.
void put_fine(std::string& s, double v) {
    char buf[64];
    if (std::fabs(v) < 5e-7) v = 0;
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    char* end = r.ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    s.append(buf, end);
}

// A PDF text string: plain ASCII as a literal, anything else as UTF-16 with its mark.
std::string text_string(const std::string& utf8) {
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c < 0x20 || c >= 0x7F) ascii = false;
    if (ascii) {
        std::string s = "(";
        for (char c : utf8) {
            if (c == '(' || c == ')' || c == '\\') s += '\\';
            s += c;
        }
        return s + ")";
    }
    std::string s = "<FEFF";
    auto hex4 = [&](unsigned v) {
        static const char digits[] = "0123456789ABCDEF";
        for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
    };
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
            cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
                 (utf8[i + 3] & 0x3Fu);
            len = 4;
        }
        i += static_cast<size_t>(len);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            hex4(0xD800 + (cp >> 10));
            hex4(0xDC00 + (cp & 0x3FF));
        } else {
            hex4(cp);
        }
    }
    return s + ">";
}

// A PDF name of a font's PostScript name: only regular characters kept.
std::string name_of(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c > 0x20 && c < 0x7F && !std::strchr("()<>[]{}/%#", c)) out += static_cast<char>(c);
    return out.empty() ? "Font" : out;
}

void write_font(PdfWriter& w, const PdfFont& f) {
    std::string widths;
    for (int c = 32; c < 256; ++c) {
        pdf_put(widths, f.widths[c]);
        widths += c % 16 == 15 ? '\n' : ' ';
    }
    const std::string name = name_of(f.base_name);
    std::string bbox;
    for (double v : f.bbox) {
        pdf_put(bbox, std::round(v));
        bbox += ' ';
    }
    const int descriptor = new_object(w);
    object_begin(w, f.object);
    emit(w, "<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
                " /FirstChar 32 /LastChar 255 /Encoding /WinAnsiEncoding /FontDescriptor " +
                std::to_string(descriptor) + " 0 R\n/Widths [" + widths + "] >>\nendobj\n");
    const int file = f.file.empty() ? 0 : new_object(w);
    // Nonsymbolic: the codes are WinAnsi's, found in the font by their Unicode values.
    const int flags = 32 | (f.fixed_pitch ? 1 : 0) | (f.is_italic ? 64 : 0);
    std::string d = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
                    " /FontBBox [" + bbox + "] /ItalicAngle " + (f.is_italic ? "-12" : "0") + " /Ascent ";
    pdf_put(d, std::round(f.ascent * 1000));
    d += " /Descent ";
    pdf_put(d, -std::round(f.descent * 1000));
    d += " /CapHeight ";
    pdf_put(d, std::round(f.ascent * 1000));
    d += " /StemV 80";
    if (file) d += " /FontFile2 " + std::to_string(file) + " 0 R";
    object_begin(w, descriptor);
    emit(w, d + " >>\nendobj\n");
    if (file) stream_object(w, file, f.file, w.font_level, " /Length1 " + std::to_string(f.file.size()));
}

// The largest angle of one Bézier segment of a unit circle whose error stays within
// `tolerance`; the same steps as cairo takes, so that curves keep their former shape.
double arc_error(double angle) {
    return 2.0 / 27.0 * std::pow(std::sin(angle / 4), 6) / std::pow(std::cos(angle / 4), 2);
}

double arc_max_angle(double tolerance) {
    static const double errors[] = {0.0185185185185185036127,   0.000272567143730179811158, 2.38647043651461047433e-05,
                                    4.2455377443222443279e-06,  1.11281001494389081528e-06, 3.72662093969716794705e-07,
                                    1.47783685574284411325e-07, 6.63240432022601149057e-08, 3.2715520137536980553e-08,
                                    1.73863223499021216974e-08, 9.81410988043554039085e-09};
    int i = 0;
    for (; i < 11; ++i)
        if (errors[i] < tolerance) return M_PI / (i + 1);
    ++i;
    double angle;
    do {
        angle = M_PI / i++;
    } while (arc_error(angle) > tolerance && i < 1000);
    return angle;
}

struct ArcPath {
    std::string& s;
    double cx, cy, rx, ry, major, tolerance;
    bool started = false;
    double at_x = 0, at_y = 0;
    // Each piece starts at the angle the last one ended at, and the pieces of a run are
    // of one span: their sines and tangents are taken once (the same values).
    double last_angle = NAN, last_sin = 0, last_cos = 0;
    double last_span = NAN, last_h = 0;

    void sin_cos(double angle, double& sn, double& cs) {
        if (angle != last_angle) {
            last_angle = angle;
            last_sin = std::sin(angle);
            last_cos = std::cos(angle);
        }
        sn = last_sin;
        cs = last_cos;
    }

    void to(double x, double y) {
        if (!started) {
            pdf_move(s, x, y);
            started = true;
        } else if (x != at_x || y != at_y) {
            pdf_line(s, x, y);
        }
        at_x = x;
        at_y = y;
    }
    void point(double angle) {
        double sn, cs;
        sin_cos(angle, sn, cs);
        to(cx + rx * cs, cy + ry * sn);
    }
    void segment(double a, double b) {
        double sa, ca, sb, cb;
        sin_cos(a, sa, ca);
        sin_cos(b, sb, cb);
        if (b - a != last_span) {
            last_span = b - a;
            last_h = 4.0 / 3.0 * std::tan(last_span / 4.0);
        }
        const double h = last_h;
        at_x = cx + rx * cb;
        at_y = cy + ry * sb;
        const double v[6] = {cx + rx * (ca - h * sa), cy + ry * (sa + h * ca), cx + rx * (cb + h * sb),
                             cy + ry * (sb - h * cb), at_x, at_y};
        char buf[6 * (kNumberRoom + 1) + 2];
        char* p = buf;
        for (double x : v) {
            p = write_number(p, x);
            *p++ = ' ';
        }
        *p++ = 'c';
        *p++ = '\n';
        s.append(buf, static_cast<size_t>(p - buf));
    }
    void run(double lo, double hi, bool forward) {
        if (hi - lo > M_PI) {
            const double mid = lo + (hi - lo) / 2.0;
            if (forward) {
                run(lo, mid, forward);
                run(mid, hi, forward);
            } else {
                run(mid, hi, forward);
                run(lo, mid, forward);
            }
        } else if (hi != lo) {
            int segments = static_cast<int>(std::ceil((hi - lo) / arc_max_angle(tolerance / major)));
            if (segments < 1) segments = 1;
            double step = (hi - lo) / segments;
            if (!forward) {
                std::swap(lo, hi);
                step = -step;
            }
            point(lo);
            for (int i = 0; i < segments - 1; ++i, lo += step) segment(lo, lo + step);
            segment(lo, hi);
        } else {
            point(lo);
        }
    }
};

}  // namespace

void pdf_put(std::string& s, int64_t v) {
    char buf[kNumberRoom];
    s.append(buf, write_int(buf, v));
}

void pdf_put(std::string& s, double v) {
    char buf[kNumberRoom];
    s.append(buf, write_number(buf, v));
}

void pdf_move(std::string& s, double x, double y) { put_point<double, write_number>(s, x, y, " m\n"); }
void pdf_line(std::string& s, double x, double y) { put_point<double, write_number>(s, x, y, " l\n"); }
void pdf_move_px(std::string& s, int64_t x, int64_t y) { put_point<int64_t, write_whole>(s, x, y, " m\n"); }
void pdf_line_px(std::string& s, int64_t x, int64_t y) { put_point<int64_t, write_whole>(s, x, y, " l\n"); }

void pdf_arc(std::string& s, double cx, double cy, double rx, double ry, double from, double to, double scale,
             double tolerance) {
    ArcPath arc{s, cx, cy, rx, ry, std::max(rx, ry) * scale, tolerance};
    if (to >= from)
        arc.run(from, to, true);
    else
        arc.run(to, from, false);
}

bool pdf_begin(PdfWriter& w, HANDLE out, const std::string& title_utf8) {
    w.out = out;
    w.failed = false;
    w.written = 0;
    w.buffer.clear();
    w.offsets.assign(4, 0);
    w.pages.clear();
    w.fonts.clear();
    w.title = title_utf8;
    packer_stop(w);
    // The compressor is made at the level the first piece asks for.
    if (w.compressor) libdeflate_free_compressor(static_cast<libdeflate_compressor*>(w.compressor));
    w.compressor = nullptr;
    // A binary comment tells transfer programs that the file is not text.
    emit(w, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    flush_out(w);
    return !w.failed;
}

void pdf_page_begin(PdfWriter& w, double width_pt, double height_pt, int dpi, int origin_x, int origin_y) {
    w.in_page = true;
    w.width_pt = width_pt;
    w.height_pt = height_pt;
    w.content.clear();
    w.content.reserve(kContentChunk + (1 << 14));
    w.shape.clear();
    w.page_fonts.clear();
    w.page_streams.clear();
    w.clipped = false;
    w.stroke_rgb = w.fill_rgb = -1;
    w.line_width = -1;
    w.dash = -1;
    w.origin_x = w.origin_y = w.restored_x = w.restored_y = 0;
    const double s = 72.0 / dpi;
    w.content += "q ";
    put_fine(w.content, s);
    w.content += " 0 0 ";
    put_fine(w.content, -s);
    w.content += ' ';
    put_fine(w.content, s * origin_x);
    w.content += ' ';
    put_fine(w.content, height_pt - s * origin_y);
    w.content += " cm\n1 J 1 j\n";
}

// A piece of a page's content on its way to the file: compressed by a packer thread,
// written by the drawing's thread when every piece before it has been.
struct PackJob {
    int id = 0;
    std::string data, packed;
    bool deflated = false;
    bool done = false;
};

struct PdfPacker {
    std::mutex m;
    std::condition_variable work, finished;
    std::deque<std::unique_ptr<PackJob>> order;  // not yet written, in file order
    std::deque<PackJob*> todo;                   // not yet taken by a thread
    std::vector<std::unique_ptr<PackJob>> spare; // written, their buffers kept for reuse
    std::vector<std::thread> threads;
    int level = 1;
    bool stop = false;
};

namespace {

#if defined(__x86_64__)
// CPUID leaf 7's bit for CLFLUSHOPT (asked directly: not every compiler knows its name
// for __builtin_cpu_supports).
bool can_flush_lines() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b >> 23 & 1) != 0;
}

// A piece read and packed here goes back to the drawing thread, which writes the next
// piece into it. Were its lines left in this core's cache, each of those writes would
// first have to take the line away from here, and the drawing thread is the one the page
// waits for: the lines are let go of here, where the time is not missed.
__attribute__((target("clflushopt"))) void let_go_of(const std::string& bytes) {
    static const bool can = can_flush_lines();
    if (!can) return;
    const char* d = bytes.data();
    for (size_t i = 0; i < bytes.size(); i += 64) __builtin_ia32_clflushopt(d + i);
}
#else
void let_go_of(const std::string&) {}
#endif

void pack_thread(PdfPacker* p) {
    void* compressor = nullptr;
    std::unique_lock lock(p->m);
    for (;;) {
        p->work.wait(lock, [p] { return p->stop || !p->todo.empty(); });
        if (p->stop) break;
        PackJob* job = p->todo.front();
        p->todo.pop_front();
        lock.unlock();
        job->deflated = pack(compressor, p->level, job->data, job->packed);
        let_go_of(job->data);
        lock.lock();
        job->done = true;
        p->finished.notify_all();
    }
    lock.unlock();
    if (compressor) libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor));
}

// Threads the process may run on beside this one, at most four: each piece is
// independent, and more than four outrun the drawing that feeds them.
int packer_threads(int asked) {
    if (asked >= 0) return std::min(asked, 16);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return std::clamp(CPU_COUNT(&set) - 1, 0, 4);
}

void packer_stop(PdfWriter& w) {
    PdfPacker* p = w.packer;
    if (p == nullptr) return;
    {
        std::lock_guard lock(p->m);
        p->stop = true;
        p->todo.clear();
    }
    p->work.notify_all();
    for (std::thread& t : p->threads) t.join();
    delete p;
    w.packer = nullptr;
}

// Writes the pieces at the head of the order that are compressed; waits for them while
// more than `waiting` are left.
void packed_out(PdfWriter& w, size_t waiting) {
    PdfPacker* p = w.packer;
    std::unique_lock lock(p->m);
    while (!p->order.empty()) {
        PackJob* head = p->order.front().get();
        if (!head->done) {
            if (p->order.size() <= waiting) break;
            p->finished.wait(lock, [head] { return head->done; });
        }
        std::unique_ptr<PackJob> job = std::move(p->order.front());
        p->order.pop_front();
        lock.unlock();
        stream_out(w, job->id, job->deflated, job->deflated ? std::string_view(job->packed) : std::string_view(job->data));
        job->data.clear();
        job->deflated = job->done = false;
        lock.lock();
        p->spare.push_back(std::move(job));
    }
}

// The content gathered so far as one more stream of the page. It is cut only between
// operators, so the pieces read as the whole.
void content_out(PdfWriter& w) {
    if (w.content.empty()) return;
    const int id = new_object(w);
    w.page_streams.push_back(id);
    if (w.packer == nullptr && w.level > 0) {
        const int threads = packer_threads(w.pack_threads);
        if (threads > 0) {
            w.packer = new PdfPacker;
            w.packer->level = w.level;
            for (int i = 0; i < threads; ++i) w.packer->threads.emplace_back(pack_thread, w.packer);
        }
    }
    if (w.packer == nullptr) {
        const bool deflated = w.level > 0 && pack(w.compressor, w.level, w.content, w.packed);
        stream_out(w, id, deflated, deflated ? std::string_view(w.packed) : std::string_view(w.content));
        w.content.clear();
        return;
    }
    PdfPacker* p = w.packer;
    size_t bound = 0;
    {
        std::lock_guard lock(p->m);
        std::unique_ptr<PackJob> job;
        if (p->spare.empty()) {
            job = std::make_unique<PackJob>();
            job->data.reserve(w.content.capacity());
        } else {
            job = std::move(p->spare.back());
            p->spare.pop_back();
        }
        job->id = id;
        job->data.swap(w.content);  // the drawing goes on in the job's former buffer
        p->todo.push_back(job.get());
        p->order.push_back(std::move(job));
        bound = 2 * p->threads.size();
    }
    p->work.notify_one();
    // Pieces waiting are memory: a page never holds more than a few of them.
    packed_out(w, bound);
}

// Every piece of the page written, in order.
void content_drain(PdfWriter& w) {
    if (w.packer) packed_out(w, 0);
}

}  // namespace

PdfWriter::~PdfWriter() {
    packer_stop(*this);
    if (compressor) libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor));
}

void pdf_pump_content(PdfWriter& w) {
    if (w.in_page) content_out(w);
}

bool pdf_page_end(PdfWriter& w) {
    if (!w.in_page) return false;
    if (w.clipped) w.content += "Q\n";
    w.content += "Q\n";
    content_out(w);
    content_drain(w);
    w.in_page = false;
    std::string contents;
    if (w.page_streams.empty()) {
        contents = "[]";
    } else if (w.page_streams.size() == 1) {
        contents = std::to_string(w.page_streams[0]) + " 0 R";
    } else {
        contents = "[";
        for (size_t i = 0; i < w.page_streams.size(); ++i) {
            contents += std::to_string(w.page_streams[i]) + " 0 R";
            contents += i + 1 == w.page_streams.size() ? ']' : i % 8 == 7 ? '\n' : ' ';
        }
    }
    const int page = new_object(w);
    object_begin(w, page);
    std::string d = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    put_fine(d, w.width_pt);
    d += ' ';
    put_fine(d, w.height_pt);
    d += "] /Contents " + contents + "\n/Resources << ";
    if (!w.page_fonts.empty()) {
        d += "/Font <<";
        for (int i : w.page_fonts) {
            const PdfFont& f = w.fonts[static_cast<size_t>(i)];
            d += " /" + f.resource + " " + std::to_string(f.object) + " 0 R";
        }
        d += " >> ";
    }
    emit(w, d + ">> >>\nendobj\n");
    w.pages.push_back(page);
    flush_out(w);
    return !w.failed;
}

bool pdf_end(PdfWriter& w) {
    if (w.in_page) pdf_page_end(w);
    packer_stop(w);
    for (const PdfFont& f : w.fonts) write_font(w, f);
    object_begin(w, kCatalog);
    emit(w, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    object_begin(w, kPageTree);
    std::string kids;
    for (size_t i = 0; i < w.pages.size(); ++i) {
        kids += std::to_string(w.pages[i]) + " 0 R";
        kids += i % 8 == 7 ? '\n' : ' ';
    }
    emit(w, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(w.pages.size()) + " >>\nendobj\n");
    object_begin(w, kInfo);
    emit(w, "<< /Title " + text_string(w.title) + " /Producer (Korvelin) >>\nendobj\n");
    const uint64_t xref = w.written + w.buffer.size();
    std::string table = "xref\n0 " + std::to_string(w.offsets.size()) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < w.offsets.size(); ++i) {
        char line[24];
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(w.offsets[i]));
        table += line;
    }
    emit(w, table);
    emit(w, "trailer\n<< /Size " + std::to_string(w.offsets.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
                std::to_string(xref) + "\n%%EOF\n");
    flush_out(w);
    return !w.failed;
}

void pdf_stroke_state(PdfWriter& w, uint32_t rgb, double width, int dash, const double* pattern, int count) {
    std::string& s = w.content;
    if (w.stroke_rgb != static_cast<int64_t>(rgb)) {
        w.stroke_rgb = rgb;
        for (int shift = 16; shift >= 0; shift -= 8) {
            put_fine(s, ((rgb >> shift) & 0xFF) / 255.0);
            s += ' ';
        }
        s += "RG\n";
    }
    if (w.line_width != width) {
        w.line_width = width;
        pdf_put(s, width);
        s += " w\n";
    }
    if (w.dash != dash) {
        w.dash = dash;
        s += '[';
        for (int i = 0; i < count; ++i) {
            if (i) s += ' ';
            pdf_put(s, pattern[i]);
        }
        s += "] 0 d\n";
    }
}

void pdf_origin(PdfWriter& w, int64_t x, int64_t y) {
    x = std::clamp(x, -kOriginBound, kOriginBound);
    y = std::clamp(y, -kOriginBound, kOriginBound);
    if (x == w.origin_x && y == w.origin_y) return;
    char buf[2 * kNumberRoom + 16];
    char* p = buf;
    std::memcpy(p, "1 0 0 1 ", 8);
    p = write_int(p + 8, x - w.origin_x);
    *p++ = ' ';
    p = write_int(p, y - w.origin_y);
    std::memcpy(p, " cm\n", 4);
    w.content.append(buf, static_cast<size_t>(p + 4 - buf));
    w.origin_x = x;
    w.origin_y = y;
}

void pdf_fill_colour(PdfWriter& w, uint32_t rgb) {
    if (w.fill_rgb == static_cast<int64_t>(rgb)) return;
    w.fill_rgb = rgb;
    for (int shift = 16; shift >= 0; shift -= 8) {
        put_fine(w.content, ((rgb >> shift) & 0xFF) / 255.0);
        w.content += ' ';
    }
    w.content += "rg\n";
}

void pdf_clip(PdfWriter& w, const int64_t* rects, size_t count) {
    std::string& s = w.content;
    // Only restoring the state ends a clip: what the state held must be set again, and the
    // origin is the one the clip began at.
    if (w.clipped) {
        s += "Q\n";
        w.origin_x = w.restored_x;
        w.origin_y = w.restored_y;
    }
    s += "q\n";
    w.restored_x = w.origin_x;
    w.restored_y = w.origin_y;
    w.clipped = true;
    w.stroke_rgb = w.fill_rgb = -1;
    w.line_width = -1;
    w.dash = -1;
    if (count == 0) s += "0 0 0 0 re\n";
    for (size_t i = 0; i < count; ++i) {
        const int64_t* r = rects + 4 * i;
        pdf_put(s, counted_from(r[0], w.origin_x));
        s += ' ';
        pdf_put(s, counted_from(r[1], w.origin_y));
        s += ' ';
        pdf_put(s, r[2] - r[0]);
        s += ' ';
        pdf_put(s, r[3] - r[1]);
        s += " re\n";
    }
    s += "W n\n";
}

PdfFont& pdf_font(PdfWriter& w, const std::string& family, bool italic, bool bold) {
    // Faces that the screen draws from one file share one embedded font.
    const std::string key = pdf_font_key(family, italic, bold);
    size_t index = 0;
    for (; index < w.fonts.size(); ++index) {
        const PdfFont& f = w.fonts[index];
        if (f.key == key) break;
    }
    if (index == w.fonts.size()) {
        PdfFont f = pdf_font_measures(family, italic, bold);
        f.object = new_object(w);
        f.resource = "F" + std::to_string(index + 1);
        w.fonts.push_back(std::move(f));
    }
    bool listed = false;
    for (int i : w.page_fonts) listed = listed || i == static_cast<int>(index);
    if (!listed) w.page_fonts.push_back(static_cast<int>(index));
    return w.fonts[index];
}

namespace {

void put_string(std::string& s, std::string_view text) {
    s += '(';
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20) {
            const char oct[5] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                                 static_cast<char>('0' + (u & 7)), 0};
            s += oct;
        } else {
            s += c;
        }
    }
    s += ')';
}

}  // namespace

void pdf_text(PdfWriter& w, PdfFont& font, double size, double x, double y, std::string_view text) {
    const double m[6] = {1, 0, 0, -1, x, y};
    pdf_text_matrix(w, font, size, m, text, nullptr);
}

void pdf_text_matrix(PdfWriter& w, PdfFont& font, double size, const double (&m)[6], std::string_view text,
                     const double* shifts) {
    std::string& s = w.content;
    s += "BT /" + font.resource + ' ';
    pdf_put(s, size);
    s += " Tf ";
    for (int i = 0; i < 4; ++i) {
        put_fine(s, m[i]);
        s += ' ';
    }
    pdf_put(s, m[4] - static_cast<double>(w.origin_x));
    s += ' ';
    pdf_put(s, m[5] - static_cast<double>(w.origin_y));
    s += " Tm ";
    if (shifts == nullptr) {
        put_string(s, text);
        s += " Tj ET\n";
        return;
    }
    s += '[';
    for (size_t i = 0; i < text.size(); ++i) {
        put_string(s, text.substr(i, 1));
        if (i + 1 < text.size() && std::fabs(shifts[i]) >= 0.005) {
            s += ' ';
            pdf_put(s, shifts[i]);
            s += ' ';
        }
    }
    s += "] TJ ET\n";
}

}  // namespace kr::gdi
