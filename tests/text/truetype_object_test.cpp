// TrueType text objects: the stored record made from a definition, what the interface
// reads back, the text formats of a record, and the conversion to stroke text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "../store/drawing_fixture.h"
#include "api/api_create.h"
#include "api/api_settings.h"
#include "core/context_fields.h"
#include "kro_constants.h"
#include "store/aux_records.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "text/rtf.h"
#include "text/text_settings.h"
#include "text/truetype.h"

namespace {

class TrueTypeObject : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ctx_set_units(100, 1.0);  // a hundred world units an inch
        KRO_TRUETYPE_INFO info{};
        KroGetTrueTypeInfo(&info);
        std::strcpy(info.fontname, "Arial");
        info.fontsize = 12;
        info.fontstyle = 0;
        info.hjus = 0;
        info.vjus = 4;
        info.linewidth = 6.0;
        info.linespacing = 0;
        info.linejus = 0;
        info.rotation = 0;
        ASSERT_EQ(KroSetTrueTypeInfo(&info), KRO_OK);
        KroSetActLayer(2);
        KroSetCurColor(5);
    }

    static std::unique_ptr<KRO_TRUETYPE_DEFN> plain(const char* text, int16_t style = 0) {
        auto d = std::make_unique<KRO_TRUETYPE_DEFN>();
        std::memset(d.get(), 0, sizeof *d);
        d->position = KRO_DD_POINT{1000, 2000};
        d->layer = 3;
        d->color = 4;
        d->scale_x = d->scale_y = 1.0;
        d->rotation = 30.0;
        d->hjus = KRO_LEFT;
        d->vjus = KRO_BOTTOM;
        d->texttype = KRO_TRUETYPE_TEXT;
        std::strcpy(d->fontname, "Arial");
        d->fontsize = 14;
        d->fontstyle = style;
        std::strcpy(d->string, text);
        return d;
    }

    // The stored record of an instance's aux data object.
    static std::vector<uint8_t> record_of(int32_t id) {
        object_header* h = nullptr;
        const uint8_t* data = nullptr;
        object_header* aux = nullptr;
        EXPECT_EQ(obj_get(id, &h), 0);
        EXPECT_EQ(aux_instance_subtype(h, &data, &aux), kTtextSubtype);
        uint8_t* bytes = nullptr;
        if (aux == nullptr || aux_load_data(aux, &bytes) != 0 || bytes == nullptr) return {};
        return std::vector<uint8_t>(bytes, bytes + aux_head(aux)->length);
    }
};

int32_t i32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST_F(TrueTypeObject, APlainTextIsStoredAsMeasuredRtfAndReadBack) {
    auto d = plain("Ground floor plan", 1);
    const int32_t id = KroObjCreate(KRO_2D_TRUETYPE, d.get(), KRO_FALSE);
    ASSERT_GT(id, 0);
    const std::vector<uint8_t> r = record_of(id);
    ASSERT_GE(r.size(), static_cast<size_t>(kTtextHead));
    EXPECT_EQ(r[0], 5);
    EXPECT_GT(i32(r, kTtextWidth), 0);
    EXPECT_GT(i32(r, kTtextHeight), 0);
    double upi = 0;
    std::memcpy(&upi, r.data() + kTtextUnitsPerInch, 8);
    EXPECT_EQ(upi, 100.0);
    const std::string rtf(r.begin() + kTtextHead, r.end());
    EXPECT_EQ(static_cast<size_t>(i32(r, kTtextLength)), rtf.size());
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs28", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("\\b Ground floor plan\\par }"), std::string::npos) << rtf;

    int16_t kind = 0, layer = 0;
    ASSERT_EQ(KroObjType(id, &kind, &layer), KRO_OK);
    EXPECT_EQ(kind, KRO_TRUETYPE);
    EXPECT_EQ(layer, 3);
    auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
    ASSERT_EQ(KroObjInfo(id, b.get()), KRO_OK);
    EXPECT_EQ(b->position.x, 1000);
    EXPECT_EQ(b->position.y, 2000);
    EXPECT_DOUBLE_EQ(b->rotation, 30.0);
    EXPECT_EQ(b->vjus, KRO_BOTTOM);
    EXPECT_EQ(std::string(b->string), rtf);

    KRO_TRUETYPE_INFO first{};
    EXPECT_TRUE(ttext_info_from_rtf(rtf, &first));
    EXPECT_STREQ(first.fontname, "Arial");
    EXPECT_EQ(first.fontsize, 14);
    EXPECT_EQ(first.fontstyle, 1);
    EXPECT_EQ(ttext_plain_of_rtf(rtf), "Ground floor plan\r\n");

    HGLOBAL rtf_block{}, text_block{};
    EXPECT_EQ(ttext_rtf_and_plain(r.data(), static_cast<int32_t>(r.size()), &rtf_block, &text_block), 0);
    ASSERT_TRUE(rtf_block);
    ASSERT_TRUE(text_block);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text_block)), "Ground floor plan\r\n");
    GlobalUnlock(text_block);
    GlobalFree(rtf_block);
    GlobalFree(text_block);
    // The pen of the call is given back.
    EXPECT_EQ(KroGetActLayer(), 2);
    EXPECT_EQ(KroGetCurColor(), 5);
}

TEST_F(TrueTypeObject, AMeasuredDefinitionKeepsItsSize) {
    auto d = plain("Kept");
    d->size = KRO_DD_POINT{123, 45};
    const int32_t id = KroObjCreate(KRO_2D_TRUETYPE, d.get(), KRO_FALSE);
    ASSERT_GT(id, 0);
    const std::vector<uint8_t> r = record_of(id);
    EXPECT_EQ(i32(r, kTtextWidth), 123);
    EXPECT_EQ(i32(r, kTtextHeight), 45);
}

// A plain text's box is the box of what is drawn: the RTF made of it, however wide the
// settings' TrueType line (6 inches here) and however long the paragraph, which stays one
// line with its words whole.
TEST_F(TrueTypeObject, APlainTextMeasuresAsTheRtfItIsStoredAs) {
    const std::string words =
        "The stair to the upper floor is to be rebuilt in oak, with a landing at half height, a handrail on both "
        "sides, and treads no deeper than eleven inches each.";
    for (const std::string& text : {std::string("Plan"), words}) {
        auto d = plain(text.c_str());
        d->rotation = 0;
        const int32_t id = KroObjCreate(KRO_2D_TRUETYPE, d.get(), KRO_FALSE);
        ASSERT_GT(id, 0) << text;
        const std::vector<uint8_t> r = record_of(id);
        const std::string rtf(r.begin() + kTtextHead, r.end());
        EXPECT_EQ(ttext_plain_of_rtf(rtf), text + "\r\n");
        auto again = plain(rtf.c_str());
        again->texttype = KRO_TRUETYPE_RTF;
        again->rotation = 0;
        const int32_t same = KroObjCreate(KRO_2D_TRUETYPE, again.get(), KRO_FALSE);
        ASSERT_GT(same, 0) << text;
        const std::vector<uint8_t> r2 = record_of(same);
        EXPECT_EQ(i32(r, kTtextWidth), i32(r2, kTtextWidth)) << text;
        EXPECT_EQ(i32(r, kTtextHeight), i32(r2, kTtextHeight)) << text;
        // The measure other parts take (dimension texts) agrees with the stored box.
        KRO_TRUETYPE_INFO f{};
        std::strcpy(f.fontname, "Arial");
        f.fontsize = 14;
        int32_t w = 0, h = 0;
        ASSERT_EQ(ttext_measure(text.c_str(), &f, &w, &h), 0);
        EXPECT_EQ(w, i32(r, kTtextWidth)) << text;
        EXPECT_EQ(h, i32(r, kTtextHeight)) << text;
    }
}

TEST_F(TrueTypeObject, BadDefinitionsMakeNothing) {
    struct Case {
        const char* name;
        void (*spoil)(KRO_TRUETYPE_DEFN&);
    } cases[] = {
        {"layer 0", [](KRO_TRUETYPE_DEFN& d) { d.layer = 0; }},
        {"scale 0", [](KRO_TRUETYPE_DEFN& d) { d.scale_y = 0; }},
        {"justification", [](KRO_TRUETYPE_DEFN& d) { d.vjus = 7; }},
        {"text type", [](KRO_TRUETYPE_DEFN& d) { d.texttype = 3; }},
        // Nothing to show: an object no one could see or pick.
        {"empty text", [](KRO_TRUETYPE_DEFN& d) { d.string[0] = '\0'; }},
        {"blanks and line ends", [](KRO_TRUETYPE_DEFN& d) { std::strcpy(d.string, " \t\r\n "); }},
    };
    for (const Case& c : cases) {
        auto d = plain("x");
        c.spoil(*d);
        EXPECT_EQ(KroObjCreate(KRO_2D_TRUETYPE, d.get(), KRO_FALSE), KRO_ERROR) << c.name;
    }
}

TEST_F(TrueTypeObject, ConversionMakesAStrokeTextPerRunAndRefusesOtherObjects) {
    auto d = plain("Plan");
    d->rotation = 0;
    const int32_t id = KroObjCreate(KRO_2D_TRUETYPE, d.get(), KRO_FALSE);
    ASSERT_GT(id, 0);
    osl* list = osl_new(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(KroTrueType2CadText(id, list, 6, 7), KRO_OK);
    ASSERT_EQ(list->count, 1);
    int32_t text = 0;
    int16_t vcount = 0;
    osl_scan_reset(list);
    ASSERT_EQ(osl_scan_next(list, &text, &vcount), 0);
    KRO_TEXT_BUFFER b{};
    ASSERT_EQ(KroObjInfo(text, &b), KRO_OK);
    EXPECT_STREQ(b.string, "Plan");
    EXPECT_EQ(b.layer, 6);
    EXPECT_EQ(b.color, 7);
    const double width = b.width_factor;  // a packed record's field, read by value
    EXPECT_GE(width, 0.5);
    EXPECT_LE(width, 3.0);
    // The TrueType text stays; a stroke text is not one.
    int16_t kind = 0, layer = 0;
    EXPECT_EQ(KroObjType(id, &kind, &layer), KRO_OK);
    EXPECT_EQ(KroTrueType2CadText(text, list, 6, 7), KRO_ERROR);
    osl_delete(list);
}

// Converted, a long text keeps every word whole and in order, at any size: a plain text
// of a large size (one word wider than the writer's usual page) as well as a formatted
// paragraph, which the reader hands over in runs of a bounded length that may end inside
// a word.
TEST_F(TrueTypeObject, ConversionKeepsEveryWordOfALongTextWhole) {
    const std::vector<std::string> words = {"Foundation", "plan", "shows", "TrueType", "lettering", "of",
                                            "a", "drawing", "with", "notes", "extraordinarily", "long"};
    std::string text;
    std::vector<std::string> written;
    for (size_t i = 0; text.size() < 1900; i = (i + 5) % words.size()) {
        if (!text.empty()) text += ' ';
        text += words[i];
        written.push_back(words[i]);
    }
    struct Case {
        int16_t points;
        int32_t paper;  // twips of a formatted text's page; 0: the plain text as typed
    };
    std::vector<Case> cases = {{12, 0}, {90, 0}, {864, 0}};
    for (int32_t paper = 7000; paper <= 9000; paper += 250) cases.push_back({12, paper});
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.points) + " points, page " + std::to_string(c.paper);
        std::string rtf;
        if (c.paper > 0)
            rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs" + std::to_string(c.points * 2) +
                  "\\paperw" + std::to_string(c.paper) + "\\margl0\\margr0 " + text + "\\par }";
        auto d = plain(c.paper > 0 ? rtf.c_str() : text.c_str());
        if (c.paper > 0) d->texttype = KRO_TRUETYPE_RTF;
        d->rotation = 0;
        d->fontsize = c.points;
        const int32_t id = KroObjCreate(KRO_2D_TRUETYPE, d.get(), KRO_FALSE);
        ASSERT_GT(id, 0) << name;
        osl* list = osl_new(0);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(KroTrueType2CadText(id, list, 6, 7), KRO_OK) << name;
        // The stroke texts line by line (top down), each line's runs from left to right.
        std::map<int32_t, std::map<int32_t, std::string>, std::greater<>> lines;
        osl_scan_reset(list);
        int32_t part = 0;
        int16_t vcount = 0;
        while (osl_scan_next(list, &part, &vcount) == 0) {
            KRO_TEXT_BUFFER b{};
            ASSERT_EQ(KroObjInfo(part, &b), KRO_OK);
            lines[b.position.y][b.position.x] += b.string;
        }
        osl_delete(list);
        std::vector<std::string> read;
        for (const auto& [y, runs] : lines) {
            std::string line;
            for (const auto& [x, piece] : runs) line += piece;
            std::istringstream in(line);
            for (std::string w; in >> w;) read.push_back(w);
        }
        EXPECT_EQ(read, written) << name;
    }
}

}  // namespace
