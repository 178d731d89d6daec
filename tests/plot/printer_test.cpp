// The printers: their pages' geometry, and documents written as vectors (PDF through our
// writer, PostScript through cairo) or pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kr/printers.h"
#include "plot_test_util.h"
#include "win32.h"
#include "win/print_dialog.h"

namespace {

namespace fs = std::filesystem;

TEST(Printers, ListHasThePdfPngAndPostScriptPrinters) {
    ASSERT_NE(kr::printer_find("pdf"), nullptr);
    ASSERT_NE(kr::printer_find("PNG"), nullptr);
    ASSERT_NE(kr::printer_find("PostScript"), nullptr);
    EXPECT_EQ(kr::printer_find("Laser"), nullptr);
    EXPECT_EQ(kr::printer_default().name, "PDF");
    EXPECT_FALSE(CreateDCA("KRPDF", "Laser", "FILE:", nullptr));
}

// Paper sizes and orientations give the page geometry a print job reads.
TEST(Printers, PaperSizesAndOrientations) {
    struct Case {
        short paper, orientation;
        int width, height;  // PHYSICALWIDTH, PHYSICALHEIGHT at 600 dpi
    };
    const Case cases[] = {
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 5100, 6600},
        {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 6600, 5100},
        {DMPAPER_A4, DMORIENT_PORTRAIT, 4961, 7016},
        {DMPAPER_A3, DMORIENT_LANDSCAPE, 9921, 7016},
        {DMPAPER_LEGAL, DMORIENT_PORTRAIT, 5100, 8400},
    };
    const kr::PrinterInfo& pdf = *kr::printer_find("PDF");
    for (const Case& c : cases) {
        DEVMODEA m = kr::printer_default_mode(pdf);
        m.dmPaperSize = c.paper;
        m.dmOrientation = c.orientation;
        HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", &m);
        ASSERT_TRUE(dc);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width) << c.paper;
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height) << c.paper;
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 150);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width - 300);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height - 300);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        DeleteDC(dc);
    }
}

// A page of shapes in pen widths and colours, rendered back by pdftoppm.
TEST(Printers, PdfPagesHoldTheShapesInTheirPensAndColours) {
    if (!plot_test::have_poppler()) GTEST_SKIP() << "poppler-utils missing";
    const std::string dir = plot_test::fresh_dir("printer_pdf");
    const std::string out = dir + "/shapes.pdf";
    HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
    ASSERT_TRUE(dc);
    DOCINFOA info{sizeof(DOCINFOA), "Shapes", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &info), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        // A red line 60 pixels wide across the top; a blue filled box; a green arc; text.
        HPEN red = CreatePen(PS_SOLID, 60, RGB(255, 0, 0));
        HGDIOBJ old_pen = SelectObject(dc, red);
        MoveToEx(dc, 300, 300, nullptr);
        LineTo(dc, 3000, 300);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ old_brush = SelectObject(dc, blue);
        Rectangle(dc, 600, 1200, 1800, 2400);
        HPEN green = CreatePen(PS_SOLID, 40, RGB(0, 160, 0));
        SelectObject(dc, green);
        Arc(dc, 2400, 1200, 3600, 2400, 3600, 1800, 2400, 1800);  // the upper half
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(red);
        DeleteObject(green);
        DeleteObject(blue);
        TextOutA(dc, 300, 3000, "Korvelin", 8);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(kr::printer_last_output(dc), out);
    DeleteDC(dc);

    std::string why;
    EXPECT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
    EXPECT_EQ(plot_test::pdf_pages(out), 2);
    EXPECT_EQ(plot_test::pdf_page_size(out), "612 x 792");
    // Rendered at 60 dpi: a device pixel is a tenth of a picture pixel; the page starts
    // 15 picture pixels in (the unprinted border).
    const plot_test::Picture pic = plot_test::render_page(out, 1, 60);
    ASSERT_EQ(pic.width, 510);
    auto at = [&](int dx, int dy) { return pic.at(15 + dx / 10, 15 + dy / 10); };
    EXPECT_EQ(at(1500, 300), 0xFF0000u);   // the red line
    EXPECT_EQ(at(1500, 400), 0xFFFFFFu);   // below it, paper
    EXPECT_EQ(at(1200, 1800), 0x0000FFu);  // inside the box
    EXPECT_EQ(at(3000, 1200), 0x00A000u);  // top of the arc
    EXPECT_EQ(at(3000, 2400), 0xFFFFFFu);  // the lower half is not drawn
    EXPECT_TRUE(plot_test::pdf_text(out).find("Korvelin") != std::string::npos);
}

TEST(Printers, PngPrinterWritesAPictureAPage) {
    const std::string dir = plot_test::fresh_dir("printer_png");
    HDC dc = CreateDCA("KRPNG", "PNG", "FILE:", nullptr);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
    const std::string out = dir + "/plan.png";
    // Links planted under a page's name and under the name an older writer took for a
    // page on its way lead to a file of someone else's: the pages never write through them.
    const std::string victim = dir + "/victim.txt";
    { std::ofstream(victim) << "not yours"; }
    fs::create_symlink(victim, dir + "/plan-1.png.part");
    fs::create_symlink(victim, dir + "/plan-2.png");
    DOCINFOA info{sizeof(DOCINFOA), "Plan", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(dc, &info), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, 100, 100);
        ASSERT_GT(EndPage(dc), 0);
    }
    EXPECT_FALSE(fs::exists(dir + "/plan-1.png"));  // nothing in place before the end
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const plot_test::Picture pic = plot_test::read_png(dir + "/plan-1.png");
    EXPECT_EQ(pic.width, 1275);
    EXPECT_EQ(pic.height, 1650);
    EXPECT_EQ(pic.at(37 + 50, 37 + 50), 0x000000u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/plan-2.png")));
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not yours");
}

// An aborted document and one whose printer fails half-way leave no file behind.
TEST(Printers, AbortedOrFailedDocumentsLeaveNoFile) {
    const std::string dir = plot_test::fresh_dir("printer_fail");
    for (int fail : {0, 1}) {
        const std::string out = dir + "/doc" + std::to_string(fail) + ".pdf";
        HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
        DOCINFOA info{sizeof(DOCINFOA), "Doc", out.c_str(), nullptr, 0};
        kr::printer_fail_after_pages(fail);
        ASSERT_GT(StartDocA(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        if (fail) {
            ASSERT_GT(StartPage(dc), 0);
            EXPECT_EQ(EndPage(dc), SP_ERROR);
            EXPECT_EQ(StartPage(dc), SP_ERROR);
            EXPECT_EQ(EndDoc(dc), SP_ERROR);
        } else {
            EXPECT_GT(AbortDoc(dc), 0);
        }
        kr::printer_fail_after_pages(0);
        DeleteDC(dc);
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_TRUE(fs::is_empty(dir));
    // A folder that does not exist: StartDoc fails.
    HDC dc = CreateDCA("KRPDF", "PDF", "FILE:", nullptr);
    const std::string bad = dir + "/missing/doc.pdf";
    DOCINFOA info{sizeof(DOCINFOA), "Doc", bad.c_str(), nullptr, 0};
    EXPECT_LT(StartDocA(dc, &info), 1);
    DeleteDC(dc);
}

// Strokes in one pen are stroked together, yet the page shows every shape in the order it
// was drawn: a later pen lies on an earlier one, a fill on the strokes before it, a clip
// set after a stroke does not cut it, and a circle is not joined to the line before it.
TEST(Printers, StrokesOfOnePenKeepTheirPlaceAmongOtherShapes) {
    for (const bool pdf : {false, true}) {
        if (pdf && !plot_test::have_poppler()) continue;
        const std::string dir = plot_test::fresh_dir(pdf ? "printer_order_pdf" : "printer_order");
        HDC dc = pdf ? CreateDCA("KRPDF", "PDF", "FILE:", nullptr) : CreateDCA("KRPNG", "PNG", "FILE:", nullptr);
        ASSERT_TRUE(dc);
        const std::string out = dir + (pdf ? "/order.pdf" : "/order.png");
        DOCINFOA info{sizeof(DOCINFOA), "Order", out.c_str(), nullptr, 0};
        ASSERT_GT(StartDocA(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        HPEN red = CreatePen(PS_SOLID, 20, RGB(255, 0, 0));
        HPEN blue = CreatePen(PS_SOLID, 20, RGB(0, 0, 255));
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        HGDIOBJ old_pen = SelectObject(dc, red);
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        auto line = [&](int x1, int y1, int x2, int y2) {
            MoveToEx(dc, x1, y1, nullptr);
            LineTo(dc, x2, y2);
        };
        line(100, 200, 900, 200);  // red, then blue across it, then red again
        SelectObject(dc, blue);
        line(500, 100, 500, 300);
        SelectObject(dc, red);
        line(100, 600, 900, 600);
        line(100, 1000, 900, 1000);  // a green box without a pen over the red line
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, green);
        Rectangle(dc, 400, 950, 600, 1050);
        SelectObject(dc, red);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        line(900, 1200, 100, 1200);  // a line, then a circle of the same pen elsewhere
        Ellipse(dc, 1000, 1300, 1200, 1500);
        line(100, 800, 900, 800);  // a line, then a clip, then a line cut by it
        IntersectClipRect(dc, 0, 0, 400, 1600);
        line(100, 900, 900, 900);
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(red);
        DeleteObject(blue);
        DeleteObject(green);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        // The PDF page (600 dpi) is rendered at 150 dpi: a device pixel is a quarter of a
        // picture pixel there.
        const plot_test::Picture pic =
            pdf ? plot_test::render_page(out, 1, 150) : plot_test::read_png(dir + "/order-1.png");
        auto at = [&](int x, int y) {
            if (!pdf) return pic.at(37 + x, 37 + y);
            return pic.at(static_cast<int>(37.5 + x / 4.0), static_cast<int>(37.5 + y / 4.0));
        };
        const struct {
            int x, y;
            uint32_t colour;
        } expected[] = {
            {500, 200, 0x0000FFu},   // blue over the first red line
            {300, 200, 0xFF0000u},   // the first red line
            {500, 600, 0xFF0000u},   // the red line after the blue
            {500, 1000, 0x00A000u},  // the box over the red line
            {300, 1000, 0xFF0000u},
            {650, 1300, 0xFFFFFFu},  // nothing between the line's end and the circle
            {1100, 1300, 0xFF0000u}, // the circle
            {700, 800, 0xFF0000u},   // drawn before the clip: whole
            {200, 900, 0xFF0000u},   // after it: cut at 400
            {700, 900, 0xFFFFFFu},
        };
        for (const auto& e : expected)
            EXPECT_EQ(at(e.x, e.y), e.colour) << (pdf ? "PDF " : "PNG ") << e.x << "," << e.y;
        if (pdf) {
            std::string why;
            EXPECT_TRUE(plot_test::pdf_is_clean(out, &why)) << why;
        }
    }
}

// The printer setup dialog's answers without the dialog: the default printer, and the
// blocks it refuses.
TEST(Printers, PrintSetupReturnsTheDefaultPrinterAndRefusesBadBlocks) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd - 1;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlgA(&pd));
    ASSERT_TRUE(pd.hDevNames);
    ASSERT_TRUE(pd.hDevMode);
    ASSERT_TRUE(pd.hDC);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 600);
    DeleteDC(pd.hDC);
    const auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
    DEVNAMES header;
    std::memcpy(&header, names, sizeof header);
    EXPECT_STREQ(names + header.wDeviceOffset, "PDF");
    EXPECT_STREQ(names + header.wDriverOffset, "KRPDF");
    EXPECT_STREQ(names + header.wOutputOffset, "FILE:");
    EXPECT_EQ(header.wDefault, DN_DEFAULTPRN);
    GlobalUnlock(pd.hDevNames);
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_LETTER);
    GlobalUnlock(pd.hDevMode);

    // Blocks handed in with the default asked for: refused.
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));

    // Names of a printer the system does not have: not found, before any dialog shows.
    HGLOBAL gone = GlobalAlloc(GHND, sizeof(DEVNAMES) + 16);
    char* bytes = static_cast<char*>(GlobalLock(gone));
    const DEVNAMES gone_header{8, 9, 15, 0};
    std::memcpy(bytes, &gone_header, sizeof gone_header);
    std::memcpy(bytes + 8, "\0Laser\0LPT1", 12);
    GlobalUnlock(gone);
    GlobalFree(pd.hDevNames);
    pd.hDevNames = gone;
    pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_PRINTERNOTFOUND));
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
}

}  // namespace
