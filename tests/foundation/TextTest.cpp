/*
 * Checks the fnd text helpers, which take UTF-8 strings but measure lengths and locations in
 * UTF-16 code units. Tables of cases and single calls pin down the places where the two encodings
 * disagree: a range edge inside a surrogate pair, bytes that are not UTF-8, and characters built
 * from several code points. The later tests cover trimming, splitting, percent escapes, and the
 * small search and replace helpers. The tests share only the constant kMixed, so their order does
 * not matter.
 */
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

namespace {

// "a", a character outside the Basic Multilingual Plane (two units), a CJK character.
const std::string kMixed = "a\U0001F600\u4E2D";

TEST(TextTest, Utf16LengthCountsCodeUnits)
{
    const struct {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\u4E2D\u6587", 2},
        {kMixed, 4},
        {"\U0001F600\U0001F600", 4},
        {"\xFF", 1},          // a stray byte counts as one replacement character
        {"\xE4\xB8", 2},      // a truncated sequence: one per byte
        {"\xED\xA0\x80", 3},  // an encoded surrogate is not UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::utf16Length(c.text), c.units) << c.text;
        // The count and the conversion must agree, malformed bytes included, or a location worked
        // out with one would point elsewhere in the other.
        EXPECT_EQ(fnd::toUtf16(c.text).size(), c.units) << c.text;
    }
}

TEST(TextTest, CutsNarrowRangesThatWouldSplitACharacter)
{
    // In kMixed unit 0 is the "a", units 1 and 2 are the pair and unit 3 is the CJK character. A
    // prefix of 2 would end inside the pair, so its end moves back to 1.
    EXPECT_EQ(fnd::utf16Prefix(kMixed, 2), "a");
    EXPECT_EQ(fnd::utf16Prefix(kMixed, 3), "a\U0001F600");
    EXPECT_EQ(fnd::utf16Prefix(kMixed, 40), kMixed);
    // The start lies inside the pair and moves forward to 3, so only one of the two units asked
    // for comes back.
    EXPECT_EQ(fnd::utf16Substring(kMixed, 2, 2), "\u4E2D");
    // Here the end, 2, is inside the pair and moves back to 1, where the range starts: nothing is
    // left.
    EXPECT_EQ(fnd::utf16Substring(kMixed, 1, 1), "");
    EXPECT_EQ(fnd::utf16Substring(kMixed, 1, 2), "\U0001F600");
    // A count of npos means "to the end". A plain 3 + npos would wrap round to 2, before the
    // start.
    EXPECT_EQ(fnd::utf16Substring(kMixed, 3, std::string::npos), "\u4E2D");
    EXPECT_EQ(fnd::utf16Substring(kMixed, 9, 2), "");
    EXPECT_EQ(fnd::utf16SubstringFrom(kMixed, 2), "\u4E2D");
    EXPECT_EQ(fnd::utf16SubstringFrom(kMixed, 1), "\U0001F600\u4E2D");
    EXPECT_EQ(fnd::utf16Prefix("2014-05-21 09:30:00", 10), "2014-05-21");
}

TEST(TextTest, WholeCharacterCutsKeepJoinedEmojiFlagsAndAccentsWhole)
{
    // 8 units: man, joiner, woman, joiner, girl. A flag is two regional indicators, 4 units.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string flag = "\U0001F1E8\U0001F1F3";
    // The result is the longest run of whole characters that fits the limit. "ab" and the family
    // take 2 + 8 = 10 units, so a limit of 9 drops the family altogether. With two flags and a
    // limit of 7, the first flag ends at 6 and the second would end at 10. The last text is
    // written as two literals because "c" and "d" are hex digits and would be read as part of the
    // \xFF escape.
    const struct {
        std::string text;
        std::size_t units;
        std::string kept;
    } cases[] = {
        { "ab" + family, 9, "ab" },
        { "ab" + family, 10, "ab" + family },
        { "ab" + family + "c", 10, "ab" + family },
        { "ab" + flag, 4, "ab" },
        { "ab" + flag + flag, 7, "ab" + flag },
        { "e\u0301t", 1, "" },
        { "e\u0301t", 2, "e\u0301" },
        { "short", 500, "short" },
        { "ab\xFF" "cd", 3, "ab\xFF" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.units));
        EXPECT_EQ(fnd::utf16PrefixOfWholeCharacters(c.text, c.units), c.kept);
    }
    // The same characters one by one, as a keyboard sends them.
    EXPECT_EQ(fnd::wholeCharacters("ab" + family + flag + flag + "e\u0301"),
              (std::vector<std::string> { "a", "b", family, flag, flag, "e\u0301" }));
    EXPECT_TRUE(fnd::wholeCharacters("").empty());
}

TEST(TextTest, ShortenedKeepsShortTextsAndCutsLongOnesAtACharacter)
{
    // The limit applies to the kept text and the ellipsis comes on top: "abcd" with 3 gives four
    // units. A text that fits gets no ellipsis.
    const struct {
        std::string text;
        std::size_t units;
        std::string expected;
    } cases[] = {
        {"abc", 3, "abc"},
        {"\u4E2D\u6587", 2, "\u4E2D\u6587"},               // six bytes, two units: whole
        {"abcd", 3, "abc\u2026"},
        {"ab\U0001F600c", 3, "ab\u2026"},                   // the pair would be split: left out
        {"ab\U0001F600c", 4, "ab\U0001F600\u2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::utf16Shortened(c.text, c.units), c.expected) << c.text << " / " << c.units;

    std::string huge;
    for (int i = 0; i < 1'000'000; ++i)
        huge += "\u9519\U0001F600";
    const auto cut = fnd::utf16Shortened(huge, 500);
    EXPECT_TRUE(fnd::isValidUtf8(cut));
    // 166 pairs of 3 units and one more 错 (499), as the next face would pass 500; then the "…"
    EXPECT_EQ(fnd::utf16Length(cut), 500u);
    EXPECT_TRUE(fnd::hasSuffix(cut, "\u2026"));
}

TEST(TextTest, EveryRangeGivesWholeCharactersWithinItsLength)
{
    const std::string text = "a\U0001F600\u4E2Db\U0001F601";
    const std::size_t length = fnd::utf16Length(text);
    // The text has 7 units, so both loops run from 0 to 8: they try starts and ends inside both
    // pairs, and locations and counts past the end.
    for (std::size_t location = 0; location <= length + 1; ++location) {
        for (std::size_t count = 0; count <= length + 1; ++count) {
            std::string part = fnd::utf16Substring(text, location, count);
            EXPECT_TRUE(fnd::isValidUtf8(part)) << location << "," << count;
            EXPECT_LE(fnd::utf16Length(part), count) << location << "," << count;
            // Finding the part in the text shows that it is one unbroken piece of it with nothing
            // replaced. An empty part is found at 0 and passes.
            EXPECT_NE(text.find(part), std::string::npos) << location << "," << count;
        }
        EXPECT_TRUE(fnd::isValidUtf8(fnd::utf16Prefix(text, location)));
    }
}

TEST(TextTest, ReplaceCountsInUnitsAndKeepsCharactersWhole)
{
    EXPECT_EQ(fnd::utf16Replace(kMixed, 1, 2, "X"), "aX\u4E2D");
    // A count of 0 at the end location appends; a count that runs past the end, as in the next
    // line, is clamped.
    EXPECT_EQ(fnd::utf16Replace(kMixed, 4, 0, "!"), kMixed + "!");
    EXPECT_EQ(fnd::utf16Replace(kMixed, 0, 99, ""), "");
    // An edge inside the pair narrows: the empty range moves past the character.
    EXPECT_EQ(fnd::utf16Replace(kMixed, 2, 1, "X"), "a\U0001F600X\u4E2D");
}

TEST(TextTest, FindGivesUtf16Locations)
{
    const std::string line = "a\U0001F600\u4E2Db\u4E2D";
    EXPECT_EQ(fnd::utf16Find(line, "\u4E2D"), 3u);
    EXPECT_EQ(fnd::utf16Find(line, "\u4E2D", 4), 5u);
    EXPECT_EQ(fnd::utf16Find(line, "b"), 4u);
    EXPECT_EQ(fnd::utf16Find(line, "x"), std::nullopt);
    // An empty needle matches where the search starts, but 2 is inside the pair, so the match is
    // given at 3.
    EXPECT_EQ(fnd::utf16Find(line, "", 2), 3u);
    EXPECT_EQ(fnd::utf16Find(line, "\u4E2D", 6), std::nullopt);
    // One byte for "a" and four for the emoji come before unit 3.
    EXPECT_EQ(fnd::byteOffsetOfUtf16Location(line, 3), 5u);
}

TEST(TextTest, ConvertsToAndFromUtf16)
{
    EXPECT_EQ(fnd::toUtf16(kMixed), (std::u16string {u'a', 0xD83D, 0xDE00, 0x4E2D}));
    EXPECT_EQ(fnd::fromUtf16(fnd::toUtf16(kMixed)), kMixed);
    // Half a pair has no UTF-8 form: a lone high or low surrogate becomes U+FFFD and its neighbour
    // stays.
    EXPECT_EQ(fnd::fromUtf16(std::u16string {u'a', 0xD83D}), "a\uFFFD");
    EXPECT_EQ(fnd::fromUtf16(std::u16string {0xDE00, u'b'}), "\uFFFDb");
    EXPECT_EQ(fnd::utf8FromCodePoint(0x1F600), "\U0001F600");
    EXPECT_EQ(fnd::utf8FromCodePoint(0xD800), "\uFFFD");
}

TEST(TextTest, TrimRemovesUnicodeWhitespaceAndNewlines)
{
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\u3000\u4E2D\u6587\u3000\n", "\u4E2D\u6587"},
        {"\u00A0x\u2028", "x"},
        {"\t\r\n", ""},
        {"", ""},
        {"\xFF ", "\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnd::trim(c.text), c.trimmed) << c.text;
    EXPECT_TRUE(fnd::isBlank(" \u3000\n"));
    EXPECT_FALSE(fnd::isBlank(" x "));
}

TEST(TextTest, SplitKeepsEmptyFieldsAndJoinUndoesIt)
{
    // A text with n separators gives n + 1 fields, so an empty text gives one empty field, not
    // none. An empty separator splits nothing.
    const struct {
        std::string text;
        std::string separator;
        std::vector<std::string> fields;
    } cases[] = {
        {"wo|", "|", {"wo", ""}},
        {"|", "|", {"", ""}},
        {"", "|", {""}},
        {"a||b", "|", {"a", "", "b"}},
        {"k=v&&x=y", "&&", {"k=v", "x=y"}},
        {"abc", "", {"abc"}},
        {"\u4E2D\uFF0C\u6587", "\uFF0C", {"\u4E2D", "\u6587"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::split(c.text, c.separator), c.fields) << c.text;
        EXPECT_EQ(fnd::join(c.fields, c.separator), c.text) << c.text;
    }
}

TEST(TextTest, PercentEncodingRoundTrips)
{
    EXPECT_EQ(fnd::percentEncode("a b&c=\u4E2D"), "a%20b&c=%E4%B8%AD");
    EXPECT_EQ(fnd::percentEncode("a b&c=\u4E2D", fnd::kUrlUnreservedAllowed), "a%20b%26c%3D%E4%B8%AD");
    EXPECT_EQ(fnd::percentEncode("100%"), "100%25");
    EXPECT_EQ(fnd::percentEncode("a/b", "ab"), "a%2Fb");
    // The third text already holds "%25". It survives because "%" itself is escaped, to "%2525",
    // and decoding undoes one level only.
    for (std::string text : {"", "plain", "\u4E2D\u6587 & %25 / ?", "\U0001F600+"})
        EXPECT_EQ(fnd::percentDecode(fnd::percentEncode(text)), text) << text;
}

TEST(TextTest, PercentDecodingRefusesBrokenEscapesAndBytes)
{
    EXPECT_EQ(fnd::percentDecode("%E4%b8%ad%20x"), "\u4E2D x");
    EXPECT_EQ(fnd::percentDecode("a+b"), "a+b");
    // The last two are well-formed escapes, but the bytes they give are not whole UTF-8, so the
    // result is refused as well.
    for (const char* text : {"%", "%4", "%zz", "abc%G1", "%FF", "%E4%B8"})
        EXPECT_EQ(fnd::percentDecode(text), std::nullopt) << text;
}

TEST(TextTest, SmallTextHelpers)
{
    EXPECT_TRUE(fnd::hasPrefix("objc://back", "objc://"));
    EXPECT_FALSE(fnd::hasPrefix("obj", "objc://"));
    EXPECT_TRUE(fnd::hasSuffix("photo.png", ".png"));
    EXPECT_FALSE(fnd::hasSuffix("png", ".png"));
    EXPECT_TRUE(fnd::contains("a\u4E2Db", "\u4E2D"));
    // Matches are taken from the left and do not overlap: the first two letters are replaced and
    // the third stays.
    EXPECT_EQ(fnd::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(fnd::replaceAll("a\r\nb\n", "\n", ""), "a\rb");
    EXPECT_EQ(fnd::replaceAll("abc", "", "x"), "abc");
    // Inserted text is not searched again; otherwise this call would never end.
    EXPECT_EQ(fnd::replaceAll("x", "x", "xx"), "xx");
    // Only ASCII letters change case, here and in toUpper.
    EXPECT_EQ(fnd::toLower("AbC-\u00C4"), "abc-\u00C4");
    EXPECT_EQ(fnd::toUpper("aBc-\u00E4"), "ABC-\u00E4");
}

} // namespace
