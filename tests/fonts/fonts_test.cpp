// Fonts on every device: which file a face is drawn from (and the report when it is
// missing), the families listed, and the styles of a LOGFONT (width ratio, escapement,
// bold, italic, underline, strike-out) drawn alike into bitmaps, through metafiles, and
// onto PDF, PostScript and PNG pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../plot/plot_test_util.h"
#include "kr/fonts.h"
#include "kr/png.h"
#include "kr/printers.h"
#include "kr/screen.h"
#include "win32.h"

namespace {

// Tests text by what can be measured afterwards: the box and count of non-white pixels, names in
// the printed files, and equality between two ways of drawing one scene. Fonts from make_font are
// drawn into a Canvas, or by print_page onto a printer DC that print opens and whose output is
// read back. The file-mapping tests instead put records from logfont to kr::font_report, some
// after pointing the font setup at a configuration made by write_conf. That setup outlives the
// call, so a test that changes it ends by passing nullptr. Positions expected in the device tests
// follow from the coordinates in print_page, so the two must change together.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A white off-screen bitmap with its own memory DC, on which ink is whatever is no longer white.
// It owns both handles, so helpers take it by reference; a copy would free them twice.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    int w, h;
    Canvas(int width, int height) : w(width), h(height) {
        HDC screen = GetDC(HWND());
        dc = CreateCompatibleDC(screen);
        // The bitmap is made compatible with the screen DC, not with dc: a new memory DC holds a
        // one-pixel monochrome bitmap, and a bitmap matched to that would lose the colours.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(HWND(), screen);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
    }
    ~Canvas() {
        // The first bitmap goes back in before the deletes, because GDI does not delete a bitmap
        // that is still selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    const kr::Surface& surface() const { return *kr::bitmap_surface(bitmap); }
    COLORREF at(int x, int y) const { return kr::colorref_of(surface().at(x, y)); }
    // Smallest box around the non-white pixels, with right and bottom exclusive: a single pixel at
    // (3, 5) gives {3, 5, 4, 6}. A blank canvas gives {w, h, -1, -1}, whose width and height are
    // negative.
    RECT ink() const {
        RECT r{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) != kWhite) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    int inked() const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += at(x, y) != kWhite;
        return n;
    }
};

// A negative height asks for the size of the letters without internal leading, and width 0 for the
// face's natural proportions. The escapement is in tenths of a degree, counterclockwise, and is
// passed as the orientation too, so the letters turn with their baseline. The caller deletes the
// font.
HFONT make_font(int height, int width, int escapement, int weight, bool italic, bool underline, bool strike,
                const char* face = "Arial") {
    return CreateFontA(height, width, escapement, escapement, weight, italic, underline, strike, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_TT_ALWAYS, DRAFT_QUALITY, FF_SWISS | 4, face);
}

LOGFONTA logfont(const char* face, BYTE family = FF_DONTCARE) {
    LOGFONTA lf{};
    lf.lfHeight = -16;
    lf.lfPitchAndFamily = family;
    // The record starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated even when it is cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Writes a fontconfig file under which only the given files may be used: the glob * rejects every
// font, and the accept list takes precedence over that. The aliases let Arial and Times New Roman
// resolve to the Liberation families with the same strength as the names themselves. A listed path
// need not exist, which the missing-file tests rely on.
std::string write_conf(const std::string& dir, const std::vector<std::string>& files) {
    std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n<selectfont><rejectfont><glob>*</glob></rejectfont>"
                       "<acceptfont>\n";
    for (const std::string& f : files) text += "<glob>" + f + "</glob>\n";
    text += "</acceptfont></selectfont>\n"
            "<alias binding=\"same\"><family>Arial</family><accept><family>Liberation Sans</family></accept></alias>\n"
            "<alias binding=\"same\"><family>Times New Roman</family><accept><family>Liberation Serif</family>"
            "</accept></alias>\n"
            "<alias><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>\n"
            "<alias><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>\n"
            "</fontconfig>\n";
    const std::string path = dir + "/fonts.conf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path) << text;
    return path;
}

const std::string kLiberation = "/usr/share/fonts/truetype/liberation/";

}  // namespace

TEST(FontFiles, FacesMapOntoTheProgramsFiles) {
    struct Case {
        const char* face;
        BYTE family;
        const char* want;
    } cases[] = {
        {"Arial", FF_DONTCARE, "Liberation Sans"},
        {"Times New Roman", FF_DONTCARE, "Liberation Serif"},
        {"Courier New", FF_DONTCARE, "Liberation Mono"},
        {"Unheard Of", FF_ROMAN, "Liberation Serif"},
        {"Unheard Of", FF_SWISS, "Liberation Sans"},
    };
    // The face named Unheard Of appears twice with different family bits, so there the FF_ROMAN or
    // FF_SWISS class alone decides between serif and sans. Neither that nor a mapped name such as
    // Arial counts as a substitution.
    for (const Case& k : cases) {
        kr::FontReport r;
        ASSERT_TRUE(kr::font_report(logfont(k.face, k.family), &r)) << k.face;
        EXPECT_EQ(r.family, k.want) << k.face;
        EXPECT_FALSE(r.substituted) << k.face;
        // A reverse search limited to position 0 is a starts-with test, so the file must lie in
        // the Liberation directory.
        EXPECT_EQ(r.file.rfind(kLiberation, 0), 0u) << r.file;
    }
    EXPECT_TRUE(kr::font_files_missing().empty());
}

TEST(FontFiles, AMissingFileIsReportedAndTextStillDraws) {
    const std::string dir = plot_test::fresh_dir("fonts_missing");
    const std::string missing = dir + "/LiberationSerif-Regular.ttf";
    // Of the two files allowed here only the sans one exists. Times New Roman still resolves to
    // Liberation Serif as the family wanted, but has to be drawn from Liberation Sans, and that
    // difference is what substituted reports.
    kr::font_config_use(write_conf(dir, {kLiberation + "LiberationSans-Regular.ttf", missing}).c_str());
    kr::FontReport r;
    ASSERT_TRUE(kr::font_report(logfont("Times New Roman"), &r));
    EXPECT_TRUE(r.substituted);
    EXPECT_EQ(r.wanted, "Liberation Serif");
    EXPECT_EQ(r.family, "Liberation Sans");
    ASSERT_TRUE(kr::font_report(logfont("Arial"), &r));
    EXPECT_FALSE(r.substituted);
    EXPECT_EQ(kr::font_files_missing(), std::vector<std::string>{missing});
    {
        Canvas c(120, 40);
        HFONT f = make_font(-20, 0, 0, FW_NORMAL, false, false, false, "Times New Roman");
        SelectObject(c.dc, f);
        EXPECT_TRUE(TextOutA(c.dc, 5, 5, "Serif", 5));
        EXPECT_GT(c.inked(), 50);
        char face[LF_FACESIZE];
        // The DC names the face it really draws with, not the Times New Roman asked for.
        GetTextFaceA(c.dc, sizeof face, face);
        EXPECT_STREQ(face, "Liberation Sans");
        // A font must be out of the DC before it is deleted, so a stock font takes its place.
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
    // None of the program's files: the machine's fonts draw, and say so.
    kr::font_config_use(write_conf(dir, {dir + "/gone.ttf"}).c_str());
    // With no file of the program's left, the answer depends on the fonts installed on the
    // machine. Having none at all is accepted, so the checks run only when a font was found.
    if (kr::font_report(logfont("Arial"), &r)) {
        EXPECT_TRUE(r.substituted);
        EXPECT_EQ(r.wanted, "Liberation Sans");
        EXPECT_FALSE(r.file.empty());
    }
    // Back to the usual configuration for the tests that follow; the next lines confirm that the
    // serif file is found again.
    kr::font_config_use(nullptr);
    ASSERT_TRUE(kr::font_report(logfont("Times New Roman"), &r));
    EXPECT_EQ(r.family, "Liberation Serif");
    EXPECT_FALSE(r.substituted);
}

TEST(FontFiles, TheRecordOfTheFacesAnswersAsTheFilesDo) {
    const std::string dir = plot_test::fresh_dir("fonts_record");
    const std::string own = dir + "/Own-Regular.ttf";  // a file whose change must be seen
    // copy_file throws if the target exists, so this needs fresh_dir to hand back a directory
    // without it. The copy can be re-dated and removed below without touching the installed font.
    std::filesystem::copy_file(kLiberation + "LiberationMono-Regular.ttf", own);
    const std::string conf = write_conf(dir, {kLiberation + "LiberationSans-Regular.ttf",
                                              kLiberation + "LiberationSans-Bold.ttf",
                                              kLiberation + "LiberationSerif-Italic.ttf", own});
    // KORVELIN_HOME must be set when this runs, because a std::string cannot be built from a null
    // pointer.
    const std::string record = std::string(std::getenv("KORVELIN_HOME")) + "/korvelin.fonts";
    // With no record on disk, the first round of answers has to come from the font files
    // themselves.
    std::filesystem::remove(record);
    // Loads the configuration anew, so that the record on disk is consulted again, then asks for 5
    // faces in 3 families, 2 weights and 2 slants. The result is 60 lines, each giving family,
    // file, substitution flag and wanted family, or "none", so two rounds can be compared as plain
    // strings.
    auto answers = [&] {
        kr::font_config_use(conf.c_str());
        std::string all;
        for (const char* face : {"Arial", "Times New Roman", "Courier New", "Liberation Mono", "Unheard Of"})
            for (BYTE family : {BYTE{FF_DONTCARE}, BYTE{FF_ROMAN}, BYTE{FF_MODERN}})
                for (LONG weight : {FW_NORMAL, FW_BOLD})
                    for (BYTE italic : {0, 1}) {
                        LOGFONTA lf = logfont(face, family);
                        lf.lfWeight = weight;
                        lf.lfItalic = italic;
                        kr::FontReport r;
                        all += kr::font_report(lf, &r) ? r.family + "|" + r.file + "|" +
                                                             std::to_string(r.substituted) + "|" + r.wanted
                                                       : "none";
                        all += '\n';
                    }
        return all;
    };
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string from_files = answers();
    // The renaming below proves something only if this family occurs in the answers at all.
    ASSERT_NE(from_files.find("Liberation Serif|"), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(record));
    // The permissions must be exactly read and write for the owner, with nothing for group or
    // others.
    EXPECT_EQ(std::filesystem::status(record).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(answers(), from_files);

    // The answers come from the record: a family renamed there is what is answered.
    const std::string kept = read(record);
    std::string renamed = kept;
    // The replacement has the same 16 characters in length and does not contain the text searched
    // for, so the loop ends. File names such as LiberationSerif-Italic.ttf have no blank there and
    // keep pointing at real files.
    for (size_t at; (at = renamed.find("Liberation Serif")) != std::string::npos;) renamed.replace(at, 16, "Liberation Serof");
    std::ofstream(record) << renamed;
    EXPECT_NE(answers().find("Liberation Serof|"), std::string::npos);

    // A record that does not hold is not taken, and is made again from the files.
    const size_t end = kept.rfind("end ");
    ASSERT_NE(end, std::string::npos);
    const std::string faces = kept.substr(0, end);
    const size_t last_face = faces.rfind("face ");
    // In order: cut halfway, cut with an ending added, no ending, a face from a file the
    // configuration does not name, a malformed face, a count too low, a face dropped with the
    // count lowered to match, and the heading alone. The last face but one in this list of cases
    // matters most: its count agrees with its faces, so the count by itself cannot be the whole
    // check.
    for (const std::string& bad :
         {kept.substr(0, kept.size() / 2), kept.substr(0, kept.size() / 2) + "\nend 2\n", faces,
          faces + "face family=X:file=/elsewhere.ttf\nend 5\n", faces + "face :::\nend 5\n",
          faces + "end 3\n", faces.substr(0, last_face) + "end 3\n",
          std::string("Korvelin font faces 1\n")}) {
        std::ofstream(record) << bad;
        EXPECT_EQ(answers(), from_files) << bad.substr(bad.size() > 120 ? bad.size() - 120 : 0);
        // The rebuilt record must equal the first one byte for byte, so writing it has to give the
        // same text for the same files.
        EXPECT_EQ(read(record), kept);
    }
    // A named file changed since: its faces are read again.
    std::filesystem::last_write_time(own, std::filesystem::last_write_time(own) - std::chrono::hours(1));
    // The renamed record is put back so that wrongly accepting it would show: the answers would
    // say Serof instead of matching those from the files.
    std::ofstream(record) << renamed;
    EXPECT_EQ(answers(), from_files);
    EXPECT_NE(read(record), kept);
    // A named file missing: no record is trusted or written.
    std::filesystem::remove(own);
    std::filesystem::remove(record);
    const std::string without = answers();
    EXPECT_FALSE(std::filesystem::exists(record));
    // Only the removed copy is reported; the three installed files are still found.
    EXPECT_EQ(kr::font_files_missing(), std::vector<std::string>{own});
    EXPECT_EQ(answers(), without);
    kr::font_config_use(nullptr);
}

TEST(FontFiles, FamiliesAreListedOnceEachTrueTypeAll) {
    HDC screen = GetDC(HWND());
    std::vector<std::string> names;
    std::vector<DWORD> types;
    LOGFONTA all{};
    // DEFAULT_CHARSET asks for fonts of every character set; the zero left by the initialiser
    // would restrict the listing to ANSI.
    all.lfCharSet = DEFAULT_CHARSET;
    // The callbacks are plain function pointers, so their lambdas cannot capture. The two lists
    // travel through the LPARAM as a pointer to this struct, which must outlive the enumeration.
    struct Got {
        std::vector<std::string>* names;
        std::vector<DWORD>* types;
    } got{&names, &types};
    auto keep = [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) -> int {
        Got& g = *reinterpret_cast<Got*>(data);
        g.names->push_back(lf->lfFaceName);
        g.types->push_back(type);
        EXPECT_GT(tm->tmHeight, 0);
        // The LOGFONT handed to the callback is the first member of a larger record, which makes
        // this cast valid and gives access to the full name. That name must begin with the
        // family's.
        const ENUMLOGFONTEXA* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(elf->elfFullName)).rfind(lf->lfFaceName, 0), 0u);
        return 1;
    };
    // The function returns whatever the last callback returned, so 1 here means the listing ran to
    // its end, and the 0 expected further down means it was stopped.
    EXPECT_EQ(EnumFontFamiliesExA(screen, &all, keep, reinterpret_cast<LPARAM>(&got), 0), 1);
    for (const char* want : {"Liberation Sans", "Liberation Serif", "Liberation Mono"})
        EXPECT_EQ(std::count(names.begin(), names.end(), want), 1) << want;
    for (DWORD t : types) EXPECT_EQ(t, static_cast<DWORD>(TRUETYPE_FONTTYPE));
    // A family's styles; a callback that answers 0 stops.
    names.clear();
    EXPECT_EQ(EnumFontFamiliesA(screen, "Liberation Serif", keep, reinterpret_cast<LPARAM>(&got)), 1);
    EXPECT_EQ(names.size(), 4u);
    auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
        ++*reinterpret_cast<int*>(data);
        return 0;
    };
    int calls = 0;
    EXPECT_EQ(EnumFontFamiliesExA(screen, &all, stop, reinterpret_cast<LPARAM>(&calls), 0), 0);
    EXPECT_EQ(calls, 1);
    ReleaseDC(HWND(), screen);
}

TEST(FontStyles, WidthBoldItalicUnderlineStrikeOnBitmaps) {
    // Draws with the baseline at y 60, the line the expectations below refer to, then deletes the
    // font. Each call therefore needs a font of its own that is not used afterwards.
    auto draw = [](Canvas& c, HFONT f, const char* text) {
        HGDIOBJ old = SelectObject(c.dc, f);
        SetTextAlign(c.dc, TA_LEFT | TA_BASELINE);
        TextOutA(c.dc, 10, 60, text, static_cast<int>(std::strlen(text)));
        SelectObject(c.dc, old);
        DeleteObject(f);
    };
    Canvas plain(300, 90), wide(300, 90), bold(300, 90), under(300, 90), strike(300, 90), italic(300, 90);
    HFONT p = make_font(-30, 0, 0, FW_NORMAL, false, false, false);
    TEXTMETRICA tm;
    SelectObject(plain.dc, p);
    GetTextMetricsA(plain.dc, &tm);
    // p has to leave the DC here. Were it still selected, draw would save it as the old font,
    // select it again at the end and then try to delete a font in use.
    SelectObject(plain.dc, GetStockObject(SYSTEM_FONT));
    draw(plain, p, "Hill");
    // Asking for twice the average width at an unchanged height should double the ink's width and
    // leave its height alone; the tolerance below allows for edges falling on whole pixels.
    draw(wide, make_font(-30, 2 * tm.tmAveCharWidth, 0, FW_NORMAL, false, false, false), "Hill");
    draw(bold, make_font(-30, 0, 0, FW_BOLD, false, false, false), "Hill");
    draw(under, make_font(-30, 0, 0, FW_NORMAL, false, true, false), "Hill");
    draw(strike, make_font(-30, 0, 0, FW_NORMAL, false, false, true), "Hill");
    draw(italic, make_font(-30, 0, 0, FW_NORMAL, true, false, false), "Hill");
    const RECT a = plain.ink(), w = wide.ink();
    EXPECT_NEAR(static_cast<double>(w.right - w.left) / (a.right - a.left), 2.0, 0.15);
    EXPECT_NEAR(w.bottom - w.top, a.bottom - a.top, 1);
    EXPECT_GT(bold.inked(), plain.inked() * 5 / 4);
    EXPECT_GT(under.ink().bottom, 60);  // a line below the baseline
    // "Hill" has no descenders, so its ink stops at the baseline and anything lower in the
    // underlined canvas must be the underline. The bound is exclusive: 61 still allows ink in row
    // 60.
    EXPECT_LE(a.bottom, 61);
    EXPECT_GT(strike.inked(), plain.inked());
    // The strike-out line crosses the letters, so it adds ink without lowering the box.
    EXPECT_EQ(strike.ink().bottom, a.bottom);
    // Italic leans right: its top row starts further right than the upright one's.
    auto first_in_row = [](const Canvas& c, int y) {
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y) != kWhite) return x;
        return -1;
    };
    EXPECT_GT(first_in_row(italic, a.top + 1), first_in_row(plain, a.top + 1));
}

TEST(FontStyles, MetafilesPlayBackTheSameGlyphs) {
    auto scene = [](HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 160));
        // With TA_UPDATECP, TextOut ignores its coordinates and starts at the current position,
        // then moves it on. "on" therefore continues where "Turned " ended, along a baseline
        // rising at 30 degrees, which playback must reproduce as well.
        SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_UPDATECP);
        HFONT f = make_font(-22, 0, 300, FW_BOLD, false, true, false);
        HGDIOBJ old = SelectObject(dc, f);
        MoveToEx(dc, 20, 120, nullptr);
        TextOutA(dc, 0, 0, "Turned ", 7);
        TextOutA(dc, 0, 0, "on", 2);
        SelectObject(dc, old);
        DeleteObject(f);
        HFONT g = make_font(-18, 14, 0, FW_NORMAL, true, false, true, "Times New Roman");
        old = SelectObject(dc, g);
        // Dropping TA_UPDATECP makes the coordinates of the next TextOut count again.
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutA(dc, 20, 140, "wide and struck", 15);
        SelectObject(dc, old);
        DeleteObject(g);
    };
    Canvas direct(260, 180), played(260, 180);
    scene(direct.dc);
    HDC meta = CreateMetaFileA(nullptr);
    ASSERT_TRUE(meta);
    scene(meta);
    // Closing uses up the metafile DC and yields a separate handle, which is freed by
    // DeleteMetaFile after playing.
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    ASSERT_TRUE(PlayMetaFile(played.dc, mf));
    DeleteMetaFile(mf);
    // Two blank canvases would also be equal, so the scene must first be shown to have drawn
    // something.
    EXPECT_GT(direct.inked(), 400);
    int differ = 0;
    for (int y = 0; y < direct.h; ++y)
        for (int x = 0; x < direct.w; ++x) differ += direct.at(x, y) != played.at(x, y);
    EXPECT_EQ(differ, 0);
    const std::string shot = plot_test::fresh_dir("fonts_meta") + "/metafile_text.png";
    std::string err;
    EXPECT_TRUE(kr::png_write(shot.c_str(), played.surface(), nullptr, &err)) << err;
}

namespace {

// A page of styled text on a printer: a plain line, a wide one, a turned one, underlined
// and struck words, and text along the current position.
void print_page(HDC dc) {
    // Takes over the font and deletes it after one use. The coordinates are the top left of the
    // text cell under the default alignment and are in device pixels, so the same numbers cover a
    // larger part of the paper on the PNG page than on the PDF one.
    auto put = [&](HFONT f, int x, int y, const char* text) {
        HGDIOBJ old = SelectObject(dc, f);
        TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
        SelectObject(dc, old);
        DeleteObject(f);
    };
    SetBkMode(dc, TRANSPARENT);
    put(make_font(-120, 0, 0, FW_NORMAL, false, false, false), 300, 300, "Plain words");
    put(make_font(-120, 130, 0, FW_NORMAL, false, false, false), 300, 600, "Widened");
    put(make_font(-120, 0, 0, FW_BOLD, true, true, false, "Times New Roman"), 300, 900, "Underlined");
    put(make_font(-120, 0, 0, FW_NORMAL, false, false, true, "Courier New"), 300, 1200, "Struck");
    // An escapement of 900 is 90 degrees, so the word runs up the page from (4000, 3000).
    put(make_font(-120, 0, 900, FW_NORMAL, false, false, false), 4000, 3000, "Upward");
    SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_UPDATECP);
    MoveToEx(dc, 300, 2000, nullptr);
    HFONT f = make_font(-100, 0, 0, FW_NORMAL, false, false, false);
    HGDIOBJ old = SelectObject(dc, f);
    TextOutA(dc, 0, 0, "Along ", 6);
    TextOutA(dc, 0, 0, "the line", 8);
    POINT cur;
    GetCurrentPositionEx(dc, &cur);
    // The two runs must have moved the position along x only, since this font is not turned.
    EXPECT_GT(cur.x, 900);
    EXPECT_EQ(cur.y, 2000);
    // The page measures text as it prints it.
    SIZE along;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Along the line", 14, &along));
    // Printed in two pieces, the text must advance as far as the whole string measures, give or
    // take one pixel of rounding.
    EXPECT_NEAR(cur.x - 300, along.cx, 1);
    // Explicit advances replace the font's own widths, so the letters of "Space" start at x 300,
    // 450, 600, 750 and 900.
    const INT steps[5] = {150, 150, 150, 150, 150};
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    ExtTextOutA(dc, 300, 2300, 0, nullptr, "Space", 5, steps);
    SelectObject(dc, old);
    DeleteObject(f);
}

// Prints one page on the named device and returns the bytes of the output file, read only after
// the document has ended and the DC is gone. If no file of exactly that name exists, the result is
// an empty string.
std::string print(const char* device, const std::string& out) {
    HDC dc = CreateDCA("KR", device, "FILE:", nullptr);
    EXPECT_TRUE(dc);
    DOCINFOA info{sizeof(DOCINFOA), "Fonts", out.c_str(), nullptr, 0};
    EXPECT_GT(StartDocA(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    print_page(dc);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(FontDevices, PdfPagesCarryTextInTheirEmbeddedFonts) {
    if (!plot_test::have_poppler()) GTEST_SKIP() << "poppler-utils missing";
    const std::string dir = plot_test::fresh_dir("fonts_pdf");
    const std::string out = dir + "/styles.pdf";
    print("PDF", out);
    std::string why;
    EXPECT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    const std::string text = plot_test::pdf_text(out);
    for (const char* word : {"Plain words", "Widened", "Underlined", "Struck", "Upward", "Along the line"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
    // Every font travels with the file: the three families, one file each.
    const std::string fonts = plot_test::run("pdffonts '" + out + "'");
    // The trailing blank in two of the names matches only the regular face, since a bold or italic
    // one would go on with a hyphen.
    for (const char* name : {"LiberationSans ", "LiberationSerif-BoldItalic", "LiberationMono "})
        EXPECT_NE(fonts.find(name), std::string::npos) << name << "\n" << fonts;
    size_t embedded = 0;
    // For each line of the pdffonts table this steps from the type over the encoding column to the
    // next one, which says whether the font is embedded. In "TrueType  WinAnsi  yes" it skips the
    // 8 letters of the type, then the blanks, then WinAnsi and the blanks after it, and compares
    // the "yes".
    for (size_t at = 0; (at = fonts.find("TrueType", at)) != std::string::npos; ++at)
        embedded += fonts.compare(fonts.find_first_not_of(' ', fonts.find(' ', fonts.find_first_not_of(' ', at + 8))), 3, "yes") == 0;
    EXPECT_EQ(embedded, 3u) << fonts;
    // The widened line is twice as wide as plain text of the same height; the turned
    // word stands upright on the page. Rendered at 60 dpi: 10 device pixels a pixel.
    const plot_test::Picture pic = plot_test::render_page(out, 1, 60);
    // Box of the ink within a half-open area given in rendered pixels from the printable origin,
    // which lies 15 pixels, a quarter inch at 60 dpi, inside the paper's edge. A blank area leaves
    // left and top at 9999 and right and bottom at -1.
    auto ink_box = [&](int x0, int y0, int x1, int y1) {
        RECT r{9999, 9999, -1, -1};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pic.at(15 + x, 15 + y) != 0xFFFFFFu) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    };
    // "Upward" from (4000, 3000), its top toward the left: the cell runs right of x 4000.
    const RECT up = ink_box(380, 200, 440, 310);
    EXPECT_GT(up.bottom - up.top, 3 * (up.right - up.left));
    EXPECT_GE(up.left, 399);
    EXPECT_LE(up.bottom, 301);
    // Below the baseline of "Underlined" only its underline inks.
    const RECT underline = ink_box(25, 101, 200, 104);
    EXPECT_GT(underline.right - underline.left, 40);
    // "Space" with ExtTextOut's advances of 150 device pixels: letters 15 pixels apart,
    // twice their own widths.
    const RECT spaced = ink_box(20, 215, 200, 232);
    EXPECT_EQ(spaced.left, 30);
    // The last letter starts at 300 + 4 * 150 = 900, so at column 90, and its own ink takes up
    // about six more columns.
    EXPECT_NEAR(spaced.right, 96, 2);
}

TEST(FontDevices, PostScriptPagesEmbedTheirFonts) {
    const std::string dir = plot_test::fresh_dir("fonts_ps");
    const std::string ps = print("PostScript", dir + "/styles.ps");
    ASSERT_EQ(ps.rfind("%!PS", 0), 0u);
    // This is the standard structuring comment that opens a font embedded in the file; a page
    // merely naming its fonts would not have it.
    EXPECT_NE(ps.find("%%BeginResource: font"), std::string::npos);
    for (const char* name : {"LiberationSans", "LiberationSerif-BoldItalic", "LiberationMono"})
        EXPECT_NE(ps.find(name), std::string::npos) << name;
}

TEST(FontDevices, PngPagesRasteriseTheText) {
    const std::string dir = plot_test::fresh_dir("fonts_png");
    print("PNG", dir + "/styles.png");
    // The PNG device puts the page number before the extension, so styles.png becomes
    // styles-1.png. That is why the string returned by print is not used here.
    const plot_test::Picture pic = plot_test::read_png(dir + "/styles-1.png");
    ASSERT_GT(pic.width, 0);
    // Device pixels are the picture's (150 dpi), 37 in from the paper's edge. The plain
    // line's letters ink from y 300 down to its baseline near 409; far from the text the
    // paper is white.
    int dark = 0;
    // The area lies within the first line, whose cell starts at (300, 300). One colour channel is
    // enough to tell black text from white paper.
    for (int y = 37 + 310; y < 37 + 400; ++y)
        for (int x = 37 + 300; x < 37 + 900; ++x) dark += (pic.at(x, y) & 0xFF) < 128;
    EXPECT_GT(dark, 2000);
    EXPECT_EQ(pic.at(37 + 1200, 37 + 1400), 0xFFFFFFu);
}

TEST(FontStyles, GlyphsInsideOneClipRectangleDrawAsElsewhere) {
    // Glyphs wholly inside a one-rectangle clip take a quick path; a clip of several
    // rectangles (the bitmap less a corner pixel no text reaches) takes the general one.
    // Same pixels.
    auto scene = [](Canvas& c, bool split) {
        // Taking out the bottom right pixel turns the clip into several rectangles without
        // changing what the text can reach.
        if (split) ExcludeClipRect(c.dc, c.w - 1, c.h - 1, c.w, c.h);
        int y = 20;
        for (int height : {-9, -13, -17, -30}) {
            // Each size brings its own style: 9 is struck out, 13 bold, 17 turned by 20 degrees,
            // and 30 italic and underlined. Both ways of clipping are thus compared on four kinds
            // of glyph run.
            HFONT f = make_font(height, 0, height == -17 ? 200 : 0, height == -13 ? FW_BOLD : FW_NORMAL, height == -30,
                                height == -30, height == -9);
            HGDIOBJ old = SelectObject(c.dc, f);
            TextOutA(c.dc, 4, y, "Quick glyphs: AVWgjq{}|", 23);
            TextOutA(c.dc, 180, y, "edge", 4);  // partly outside the bitmap
            SelectObject(c.dc, old);
            DeleteObject(f);
            y += 40;
        }
    };
    Canvas quick(200, 180), general(200, 180);
    scene(quick, false);
    scene(general, true);
    int differ = 0;
    for (int y = 0; y < quick.h; ++y)
        for (int x = 0; x < quick.w; ++x) differ += quick.at(x, y) != general.at(x, y);
    EXPECT_GT(quick.inked(), 500);
    EXPECT_EQ(differ, 0);
}

TEST(FontDevices, WindowsOnTheScreenShowTheGlyphsInsideTheirVisiblePart) {
    kr::screen_init(400, 200);
    // Discards the changes noted so far, so that the list taken at the end holds only what the
    // text caused.
    kr::screen_take_changes();
    HRGN visible = CreateRectRgn(50, 20, 250, 120);
    // The DC's origin is screen point (50, 20), while the region is in screen coordinates. Text at
    // (10, 10) therefore starts at (60, 30), the lower bounds expected below.
    HDC dc = kr::screen_dc_create(POINT{50, 20}, visible);
    // The region is deleted before anything is drawn, so the clipping must not depend on the
    // caller's handle staying alive.
    DeleteObject(visible);
    ASSERT_TRUE(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 0));
    HFONT f = make_font(-24, 0, 0, FW_BOLD, false, false, false);
    SelectObject(dc, f);
    TextOutA(dc, 10, 10, "Window text running past the edge", 33);
    const kr::Surface& s = kr::screen_surface();
    RECT ink{400, 200, -1, -1};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if (s.at(x, y) == kr::pixel_of(RGB(255, 255, 0))) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    EXPECT_GE(ink.left, 60);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.right, 250);  // cut at the window's edge
    // Together with the bound above, this shows that the line really was cut at x 250 and did not
    // simply end short of it.
    EXPECT_GT(ink.right, 240);
    EXPECT_LT(ink.bottom, 70);
    RECT changed{400, 200, -1, -1};
    for (const RECT& r : kr::screen_take_changes()) {
        changed.left = std::min(changed.left, r.left);
        changed.top = std::min(changed.top, r.top);
        changed.right = std::max(changed.right, r.right);
        changed.bottom = std::max(changed.bottom, r.bottom);
    }
    // The union of the reported rectangles may be larger than the ink but not smaller; otherwise
    // whoever repaints from this list would leave part of the text out.
    EXPECT_LE(changed.left, ink.left);
    EXPECT_LE(changed.top, ink.top);
    EXPECT_GE(changed.right, ink.right);
    EXPECT_GE(changed.bottom, ink.bottom);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    kr::screen_dc_release(dc);
}
