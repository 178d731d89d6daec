// The macro-recording templates: lookup, the table's shape, filling them with values
// of the widths their conversions name, and quoting typed texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "strings_lib.h"
#include "template_table.h"

namespace {

// This is the text handed back for an id that has no template.
const std::string kNoTemplate = "NO MSG\n";

// Copies the text at once, because get_macro_string reuses one buffer and the next call would
// change what an earlier pointer shows.
std::string templ(int32_t id) { return get_macro_string(id); }

}  // namespace

TEST(MacroString, Lookups) {
    struct Case { int32_t id; const char* text; };
    const Case cases[] = {
        {470 + 65536, "sub main\n"},  // only the low 16 bits count
        {470 - 65536, "sub main\n"},
        {525, "'$INCLUDE 'kro_incl.zmh'\n"},
        {524, " \n"},
        {523, "end sub\n"},
        {531, "   kr_osl = 0\n"},
        {555, "   dimension_osl = KroCreateLocalOsl(%s, null_ptr, %s)\n"},
        {233, "   pgon_selx(%hd) = %ld\n   pgon_sely(%hd) = %ld\n"},
        {80, "   c1.x = %ld + starting_coords.x\n"},
        {73, "   c1.z = %ld\n"},
        {182, "   text_defn.string = \"%s\" + chr$(0)\n"},
        {521, "   dimension_leader.info.text.text.str = \"%s\"+chr$(0)\n"},
        {586, "   building_grids.spacing_pattern.field%hd = %ld\n"},
        {612, "   c2.x = c1.x\n"},
        {118, "   curve_xcoords(%hd) = %ld + starting_coords.x\n"},
        {474, "   ddd_node_defn.position.z = %ld + starting_coords.z\n"},
        {1103, "   dwg_save.nVersion = %d\n"},
        {985, "IDM_GRID3_RECALL_STORED_4 "},
        {1097, "KRO_SEL2D_TRUETYPE or "},
        {1105, "KRO_FILE_HPG"},
        {1106, "11"},
    };
    for (const auto& c : cases) EXPECT_EQ(templ(c.id), c.text) << c.id;
    // These templates end in a space before the line break, and that space is part of the expected
    // text.
    for (int32_t id = 1053; id <= 1063; ++id) {
        std::string t = templ(id);
        EXPECT_EQ(t.substr(t.size() - 2), " \n") << id;
    }
    for (int32_t id = 55; id <= 62; ++id) EXPECT_EQ(templ(id).substr(templ(id).size() - 4), " or ") << id;
}

// -1 and 65535 are the same id once it is cut to 16 bits. The answer for a missing id must come
// from somewhere other than the shared buffer, so a caller still holding the last template keeps
// its text.
TEST(MacroString, MissingTemplateLeavesTheBufferAlone) {
    const char* buffer = get_macro_string(470);
    ASSERT_STREQ(buffer, "sub main\n");
    for (int32_t id : {0, 247, 1095, 1150, 1199, 65535, -1}) {
        const char* missing = get_macro_string(id);
        // One side is a std::string, so this compares the text; the line after it compares two
        // plain pointers and so their addresses.
        EXPECT_EQ(missing, kNoTemplate) << id;
        EXPECT_NE(missing, buffer);
        EXPECT_STREQ(buffer, "sub main\n") << id;
    }
    // One buffer serves every call: the next template replaces the last.
    EXPECT_EQ(get_macro_string(523), buffer);
    EXPECT_STREQ(buffer, "end sub\n");
}

TEST(MacroString, TableShape) {
    unsigned listed = 0;
    for (unsigned i = 0; i < kMacroTemplateCount; ++i) {
        const MacroTemplate& t = kMacroTemplates[i];
        if (i) {
            // Strictly rising ids mean that the table is sorted and that no id stands twice.
            EXPECT_LT(kMacroTemplates[i - 1].id, t.id);
        }
        EXPECT_LE(std::strlen(t.text), 101u) << t.id;
        // Ids up to 1104 are counted apart from the later additions, so a change in either group
        // can be told from the total.
        if (t.id <= 1104) ++listed;
    }
    EXPECT_EQ(listed, 939u);
    // and the file-type names 1105 and 1106, the attribute edits' 1107-1115, and the
    // two-step copies and single edits of 1116-1130, the second pick of a fillet
    // 1131
    EXPECT_EQ(kMacroTemplateCount, 966u);
}

namespace {

// The sample value of each conversion and how it must read in the line. The 32-bit
// sample is negative, so a value read with 64 bits or as unsigned shows.
struct Sample {
    const char* conversion;
    kr::MacroArg arg;
    const char* text;
};

// The integer samples lie at or near the negative end of their range. The lowest 32-bit value is
// written as a subtraction because its digits alone do not fit an int.
const Sample kSamples[] = {
    {"%ld", kr::MacroArg(int32_t{-123456789}), "-123456789"},
    {"%d", kr::MacroArg(int32_t{-2147483647 - 1}), "-2147483648"},
    {"%hd", kr::MacroArg(int16_t{-32768}), "-32768"},
    {"%lf", kr::MacroArg(-3.25), "-3.250000"},
    {"%s", kr::MacroArg("KRO_TRUE"), "KRO_TRUE"},
};

}  // namespace

// Walks each template once and builds two things side by side: the arguments its conversions ask
// for and the line that should come out. A template such as "   c1.z = %ld\n" yields one 32-bit
// argument and the text "   c1.z = -123456789\n".
TEST(MacroFormat, EveryTemplateTakesValuesOfItsWidths) {
    for (unsigned i = 0; i < kMacroTemplateCount; ++i) {
        const uint16_t id = kMacroTemplates[i].id;
        const std::string t = templ(id);
        std::vector<kr::MacroArg> args;
        std::string expected;
        for (size_t p = 0; p < t.size();) {
            // No sample conversion is the beginning of another, so at most one can match at a
            // given position.
            const Sample* match = nullptr;
            if (t[p] == '%')
                for (const auto& s : kSamples)
                    if (t.compare(p, std::strlen(s.conversion), s.conversion) == 0) match = &s;
            if (match == nullptr) {
                // A percent sign that starts none of the samples stops the test, so a new
                // conversion in the table needs a sample here first.
                ASSERT_NE(t[p], '%') << "template " << id << " holds another conversion";
                expected += t[p++];
                continue;
            }
            args.push_back(match->arg);
            expected += match->text;
            p += std::strlen(match->conversion);
        }
        char line[400];
        // The result is the length of the line without its terminating zero, and it must equal the
        // expected length before the text is compared.
        ASSERT_EQ(kr::format_macro_line(line, sizeof line, t.c_str(), args.data(), args.size()),
                  static_cast<int>(expected.size()))
            << "template " << id;
        EXPECT_EQ(line, expected) << "template " << id;
    }
}

// Types other than the conversions' own are refused when the call compiles.
static_assert(std::is_constructible_v<kr::MacroArg, int16_t>);
static_assert(std::is_constructible_v<kr::MacroArg, int32_t>);
static_assert(std::is_constructible_v<kr::MacroArg, double>);
static_assert(std::is_constructible_v<kr::MacroArg, const char*>);
// A long is refused although the conversion is spelled %ld: here that conversion takes 32 bits,
// and the size of a long depends on the platform.
static_assert(!std::is_constructible_v<kr::MacroArg, long>);
static_assert(!std::is_constructible_v<kr::MacroArg, int64_t>);
static_assert(!std::is_constructible_v<kr::MacroArg, uint32_t>);
static_assert(!std::is_constructible_v<kr::MacroArg, uint16_t>);
static_assert(!std::is_constructible_v<kr::MacroArg, float>);
static_assert(!std::is_constructible_v<kr::MacroArg, std::string>);
// A literal nullptr fails to compile, but a null const char* does compile and is refused at run
// time, as one of the cases below shows.
static_assert(!std::is_constructible_v<kr::MacroArg, std::nullptr_t>);

TEST(MacroFormat, RefusesWhatDoesNotMatch) {
    struct Case { const char* templ; std::vector<kr::MacroArg> args; bool ok; const char* line; };
    const Case cases[] = {
        {"   i_ret = KroEditColor(%ld, %hd)\n", {int32_t{7}, int16_t{3}}, true, "   i_ret = KroEditColor(7, 3)\n"},
        {"100%% %s", {"done"}, true, "100% done"},
        {"%ld", {int16_t{1}}, false, ""},        // a 16-bit value for a 32-bit conversion
        {"%hd", {int32_t{1}}, false, ""},        // and the other way round
        {"%lf", {int32_t{1}}, false, ""},
        {"%ld %ld", {int32_t{1}}, false, ""},    // missing argument
        {"%ld", {int32_t{1}, int32_t{2}}, false, ""},  // argument left over
        {"%x", {int32_t{1}}, false, ""},         // a conversion no template uses
        {"%lu", {int32_t{1}}, false, ""},
        {"%s", {static_cast<const char*>(nullptr)}, false, ""},
        {"trailing %", {}, false, ""},
    };
    for (const auto& c : cases) {
        // The buffer starts with junk, so a refused call has to empty it and not merely leave it
        // alone.
        char line[64] = "junk";
        const int want = c.ok ? static_cast<int>(std::strlen(c.line)) : -1;
        EXPECT_EQ(kr::format_macro_line(line, sizeof line, c.templ, c.args.data(), c.args.size()), want) << c.templ;
        EXPECT_STREQ(line, c.line) << c.templ;
    }
    char small[8] = "junk";
    // The text has 15 characters and the buffer holds 7 and a zero. A line that does not fit is
    // refused whole, never cut short.
    EXPECT_EQ(kr::format_macro_line(small, sizeof small, "%s", {"too long a text"}), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(kr::format_macro_line(small, sizeof small, "%s", {"1234567"}), 7);  // exactly fits
}

// A character that cannot stand in a literal closes it, is joined on as chr$ with its code, and
// opens the literal again. Neighbouring ones share a single break, as the \r\n case shows, and one
// at either end leaves an empty literal there.
TEST(MacroQuote, TextsCannotLeaveTheirLiteral) {
    struct Case { const char* text; const char* quoted; };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"C:\\plans\\floor 1.zrd", "C:\\plans\\floor 1.zrd"},  // a backslash is no escape in ZML
        {"it's", "it's"},
        {"say \"hi\"", "say \" + chr$(34) + \"hi\" + chr$(34) + \""},
        {"\"", "\" + chr$(34) + \""},
        {"a\nb", "a\" + chr$(10) + \"b"},
        {"a\r\nb", "a\" + chr$(13) + chr$(10) + \"b"},
        {"tab\there", "tab\" + chr$(9) + \"here"},
        {"\x01\x1f\x7f", "\" + chr$(1) + chr$(31) + chr$(127) + \""},
        {"caf\xe9", "caf\xe9"},  // Windows-1252 letters stand as they are
    };
    for (const auto& c : cases) {
        char out[128] = "junk";
        // The result is the length after quoting, which can be much greater than that of the text,
        // so callers need a roomier buffer.
        EXPECT_EQ(macro_quote_text(c.text, out, sizeof out), static_cast<int32_t>(std::strlen(c.quoted))) << c.text;
        EXPECT_STREQ(out, c.quoted) << c.text;
    }
    char small[6] = "junk";
    // Three characters grow to a" + chr$(34) + "b, far more than the five that fit, so the call
    // fails and empties the buffer.
    EXPECT_EQ(macro_quote_text("a\"b", small, sizeof small), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(macro_quote_text(nullptr, small, sizeof small), -1);
}

TEST(MacroQuote, ATypedTextCannotInjectStatements) {
    // A text built to close the literal and add a statement of its own.
    const char* typed = "x\", KRO_TRUE)\n   call KroEditDeleteLast()\n   l_ret = KroEditText(0, \"";
    char quoted[256], line[512];
    // Template 493 may be filled only with a text that was quoted successfully, since a failed
    // call leaves an empty string.
    ASSERT_GT(macro_quote_text(typed, quoted, sizeof quoted), 0);
    ASSERT_GT(kr::format_macro_line(line, sizeof line, get_macro_string(493), {quoted, "KRO_TRUE"}), 0);
    const std::string l = line;
    // Still one line, and between the string literals stand only chr$ joints.
    EXPECT_EQ(l.find('\n'), l.size() - 1);
    // Collects the pieces of the line that lie outside string literals, which is where an injected
    // statement would have to appear.
    std::vector<std::string> outside;
    std::string cur;
    bool in_literal = false;
    for (char c : l) {
        if (c == '"') {
            // A piece is stored only when a literal opens. At the closing quote cur is still
            // empty, because characters inside a literal are not collected.
            if (!in_literal) outside.push_back(cur);
            cur.clear();
            in_literal = !in_literal;
            continue;
        }
        if (!in_literal) cur += c;
    }
    // Ending inside a literal would mean an odd number of quotes, and the pieces would then be
    // split in the wrong places.
    ASSERT_FALSE(in_literal);
    outside.push_back(cur);
    // The first and last pieces belong to the template; at least one joint has to lie between
    // them, because the typed text contains quotes.
    ASSERT_GE(outside.size(), 3u);
    EXPECT_EQ(outside.front(), "   l_ret = KroEditText(object1.sid, ");
    EXPECT_EQ(outside.back(), ", KRO_TRUE)\n");
    for (size_t i = 1; i + 1 < outside.size(); ++i) {
        const std::string& joint = outside[i];
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // joint begins.
        EXPECT_EQ(joint.rfind(" + chr$(", 0), 0u) << joint;
        EXPECT_EQ(joint.substr(joint.size() - 3), " + ") << joint;
        // Only the characters needed for chr$ calls, their codes and the plus signs may occur,
        // which leaves no room for another name or a line break.
        EXPECT_EQ(joint.find_first_not_of(" +chr$()0123456789"), std::string::npos) << joint;
    }
}
