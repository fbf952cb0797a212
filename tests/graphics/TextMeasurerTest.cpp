/*
 * Checks how text is measured and broken into lines, first with the shared Pango measurer and then
 * with a fixed-metric one. Pango's results depend on the fonts, so those tests mostly use ranges,
 * ratios or widths measured on the spot. The fixed measurer has simple arithmetic widths, so its
 * table of cases expects exact sizes. One test swaps the process-wide current measurer and has to
 * put the default back for whatever runs after it.
 */
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/graphics/PangoTextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using gfx::Font;
using gfx::LineBreakMode;
using gfx::MeasuredText;
using gfx::TextLayoutOptions;

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// 400 characters of Chinese, as in a job description.
std::string chineseText(int characters)
{
    const std::string sentence = "负责公司产品的需求分析与设计工作，"; // 17 characters
    std::string text;
    int count = 0;
    // Counts characters rather than bytes, since each of these takes three bytes in UTF-8. For 400
    // characters this makes 23 sentences, 391 characters, and the loop below adds the last 9.
    while (count + 17 <= characters) {
        text += sentence;
        count += 17;
    }
    for (; count < characters; ++count)
        text += "职";
    return text;
}

class PangoTextMeasurerTest : public ::testing::Test {
protected:
    const gfx::PangoTextMeasurer& measurer = *gfx::PangoTextMeasurer::shared();
};

TEST_F(PangoTextMeasurerTest, SingleLineSizesAreStableAndPlausible)
{
    const Font helvetica = Font::helvetica(17);
    const MeasuredText hello = measurer.measure("Hello", helvetica);
    const MeasuredText guidance = measurer.measure("求职指导", helvetica);

    // Helvetica 17 sets "Hello" about 38 points wide on a line about 20 high.
    EXPECT_GT(hello.size.width, 32);
    EXPECT_LT(hello.size.width, 45);
    EXPECT_GT(hello.size.height, 17);
    EXPECT_LT(hello.size.height, 26);
    EXPECT_EQ(hello.lineCount, 1);
    // Four ideographs of one em each.
    EXPECT_GT(guidance.size.width, 60);
    EXPECT_LT(guidance.size.width, 76);
    EXPECT_LT(guidance.size.height, 30);

    EXPECT_EQ(measurer.measure("Hello", helvetica).size, hello.size);
    EXPECT_EQ(measurer.measure("求职指导", helvetica).size, guidance.size);
    // Empty text has no height either, not even that of one line.
    EXPECT_EQ(measurer.measure("", helvetica).size, (gfx::Size{0, 0}));
}

TEST_F(PangoTextMeasurerTest, FamiliesAndSizesChangeTheMetrics)
{
    const std::string text = "Apply for this job";
    const double regular = measurer.sizeOfLine(text, Font::helvetica(17)).width;
    EXPECT_GT(measurer.sizeOfLine(text, Font::helveticaBold(17)).width, regular * 1.03);
    EXPECT_NEAR(measurer.sizeOfLine(text, Font::helvetica(34)).width, 2 * regular, 0.5);
    // The system font is expected to measure like Helvetica of the same size.
    EXPECT_NEAR(measurer.sizeOfLine(text, Font::systemFont(17)).width, regular, 0.01);
    EXPECT_GT(measurer.lineHeight(Font::helvetica(17)), 17);
    EXPECT_NEAR(measurer.lineHeight(Font::helvetica(17)), measurer.sizeOfLine("Hello", Font::helvetica(17)).height, 0.01);
}

TEST_F(PangoTextMeasurerTest, LongChineseTextWrapsIntoManyLines)
{
    const Font font = Font::helvetica(15);
    const MeasuredText full = measurer.measure(chineseText(400), font, {.maxWidth = 270});
    const MeasuredText half = measurer.measure(chineseText(200), font, {.maxWidth = 270});

    // About 18 ideographs of 15 points fit in 270 points.
    EXPECT_GE(full.lineCount, 20);
    EXPECT_LE(full.lineCount, 26);
    EXPECT_LE(full.size.width, 270);
    EXPECT_GT(full.size.width, 250);
    // 200 characters need about 12 lines against 23, a ratio of about 1.9.
    EXPECT_GT(full.size.height, 1.8 * half.size.height);
    EXPECT_NEAR(full.size.height / full.lineCount, half.size.height / half.lineCount, 0.01);
}

TEST_F(PangoTextMeasurerTest, WordAndCharacterWrappingDifferOnALongWord)
{
    const Font font = Font::helvetica(17);
    const std::string text = "The word pneumonoultramicroscopicsilicovolcanoconiosis is long";
    // The reported width is that of the widest line kept, so a limit of one line exposes the width
    // of the first line alone.
    const MeasuredText byWord = measurer.measure(text, font, {.maxWidth = 150, .lineBreak = LineBreakMode::WordWrap, .maxLines = 1});
    const MeasuredText byChar = measurer.measure(text, font, {.maxWidth = 150, .lineBreak = LineBreakMode::CharWrap, .maxLines = 1});

    // By words the first line holds "The word" only; by characters it fills the width.
    EXPECT_LT(byWord.size.width, 90);
    EXPECT_GT(byChar.size.width, 135);
    EXPECT_LE(byChar.size.width, 150);
    EXPECT_EQ(byWord.lineCount, 1);

    const MeasuredText allByWord = measurer.measure(text, font, {.maxWidth = 150});
    EXPECT_GE(allByWord.lineCount, 3) << "the long word itself is broken where it has to be";
}

// Closing punctuation never starts a line and opening punctuation never ends one: the character
// before "。" goes down with it, in either wrapping mode.
TEST_F(PangoTextMeasurerTest, PunctuationKeepsToItsNeighbourAcrossALineBreak)
{
    const Font font = Font::helvetica(10);
    const double ideograph = measurer.sizeOfLine("职", font).width;
    // Room for exactly four ideographs, with half a point to spare for rounding, so the fifth
    // character has to wrap.
    const double fourWide = 4 * ideograph + 0.5;
    for (const LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
        // Names the mode in a failure message, as both passes run the same expectations.
        SCOPED_TRACE(static_cast<int>(mode));
        // A plain break after four characters would leave 。 alone on the second line and report a
        // width of four ideographs, not three.
        const MeasuredText stop = measurer.measure("一二三四。", font, {.maxWidth = fourWide, .lineBreak = mode});
        EXPECT_EQ(stop.lineCount, 2);
        EXPECT_NEAR(stop.size.width, 3 * ideograph, 0.5) << "四 goes to the second line with 。";
        // Here a plain break would leave （ at the end of the first line. Moved down, it gives two
        // lines of three characters each.
        const MeasuredText opening = measurer.measure("一二三（四）", font, {.maxWidth = fourWide, .lineBreak = mode});
        EXPECT_NEAR(opening.size.width, 3 * ideograph, 0.5) << "（ goes to the second line with 四";
    }
}

TEST_F(PangoTextMeasurerTest, LineLimitsAndHeightLimitsKeepTheFirstLines)
{
    const Font font = Font::helvetica(14);
    const std::string text = repeated("Java engineer wanted in Beijing. ", 12);
    const MeasuredText all = measurer.measure(text, font, {.maxWidth = 200});
    const MeasuredText two = measurer.measure(text, font, {.maxWidth = 200, .maxLines = 2});
    const double line = measurer.lineHeight(font);

    // The limits of two and three lines below prove nothing unless the unlimited text is longer
    // than that.
    ASSERT_GT(all.lineCount, 3);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_NEAR(two.size.height, 2 * line, 0.5);

    const MeasuredText truncated = measurer.measure(text, font, {.maxWidth = 200, .lineBreak = LineBreakMode::TruncateTail, .maxLines = 2});
    EXPECT_EQ(truncated.lineCount, 2);
    EXPECT_LE(truncated.size.width, 200);

    // Room for three and a half lines: a line that fits only in part is left out.
    const MeasuredText fitting = measurer.measure(text, font, {.maxWidth = 200, .maxHeight = 3.5 * line});
    EXPECT_EQ(fitting.lineCount, 3);

    const MeasuredText clipped = measurer.measure(text, font, {.maxWidth = 200, .lineBreak = LineBreakMode::Clip, .maxLines = 1});
    EXPECT_EQ(clipped.lineCount, 1);
    // Clipped text that is too long reports the full width allowed, where wrapping reports the
    // widest line it kept.
    EXPECT_DOUBLE_EQ(clipped.size.width, 200);
}

TEST_F(PangoTextMeasurerTest, NewlinesBreakLinesAndInvalidUtf8IsMeasured)
{
    const Font font = Font::helvetica(17);
    EXPECT_EQ(measurer.measure("one\ntwo\nthree", font).lineCount, 3);
    // The literal is split because c and d are hex digits, which the \xfe escape would otherwise
    // take in.
    const MeasuredText damaged = measurer.measure(std::string("ab\xff\xfe" "cd"), font);
    EXPECT_EQ(damaged.lineCount, 1);
    // The two bad bytes take up width of their own, and the text after them is still measured.
    EXPECT_GT(damaged.size.width, measurer.sizeOfLine("abcd", font).width);
}

TEST_F(PangoTextMeasurerTest, ThreadsMeasureAtOnceWithTheSameResults)
{
    const Font font = Font::helvetica(16);
    const std::string text = "招聘Java工程师 in 北京 — 5-8k";
    const gfx::Size expected = measurer.sizeOfText(text, font, 120);

    std::vector<std::thread> threads;
    // Sized in advance, with each thread writing only its own element, so the counts need no lock.
    // They are read after the joins.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (measurer.sizeOfText(text, font, 120) != expected)
                    ++mismatches[t];
            }
        });
    }
    // This thread measures too while the others are running, and can report a mismatch directly.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(measurer.sizeOfText(text, font, 120), expected);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(TextMeasurerTest, TestsInstallAFixedMeasurerAndRestoreTheDefault)
{
    auto fixed = std::make_shared<gfx::FixedMetricTextMeasurer>();
    gfx::TextMeasurer::setCurrent(fixed);
    EXPECT_EQ(gfx::TextMeasurer::current(), fixed);
    EXPECT_EQ(gfx::TextMeasurer::current()->sizeOfLine("abcd", Font::helvetica(10)), (gfx::Size{20, 12}));
    // Null brings back the shared Pango measurer. The checks above do not stop the test when they
    // fail, so this line is still reached.
    gfx::TextMeasurer::setCurrent(nullptr);
    EXPECT_EQ(gfx::TextMeasurer::current(), gfx::PangoTextMeasurer::shared());
}

struct FixedCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::string text;
    TextLayoutOptions options;
    gfx::Size size;
    int lines;
};

class FixedMetricTextMeasurerTest : public ::testing::TestWithParam<FixedCase> {};

// Font size 10: Latin characters 5 wide, ideographs 10 wide, lines 12 high.
TEST_P(FixedMetricTextMeasurerTest, Measures)
{
    const FixedCase& c = GetParam();
    const MeasuredText measured = gfx::FixedMetricTextMeasurer().measure(c.text, Font::helvetica(10), c.options);
    EXPECT_EQ(measured.size, c.size);
    EXPECT_EQ(measured.lineCount, c.lines);
}

// Each size follows from the fixed widths. In "longWordBreaks", 20 points hold four letters, so
// ten letters split 4 + 4 + 2 into three lines, 36 high. In "commaAfterLatin", seven letters fill
// 35 exactly, but the comma pulls the g down with it and leaves 30. In "maxHeight", 30 / 12 leaves
// room for two whole lines.
INSTANTIATE_TEST_SUITE_P(Cases, FixedMetricTextMeasurerTest,
    ::testing::Values(FixedCase{"empty", "", {}, {0, 0}, 0},
        FixedCase{"oneLine", "Hello", {}, {25, 12}, 1},
        FixedCase{"ideographs", "求职指导", {}, {40, 12}, 1},
        FixedCase{"newlines", "ab\nabcd", {}, {20, 24}, 2},
        // Trailing blanks hang past the width and do not count.
        FixedCase{"wordWrap", "aaa bbb ccc", {.maxWidth = 40}, {35, 24}, 2},
        FixedCase{"wordWrapKeepsWords", "aaaaa bbbbb", {.maxWidth = 40}, {25, 24}, 2},
        FixedCase{"charWrapFillsLines", "aaaaa bbbbb", {.maxWidth = 40, .lineBreak = LineBreakMode::CharWrap}, {40, 24}, 2},
        FixedCase{"longWordBreaks", "abcdefghij", {.maxWidth = 20}, {20, 36}, 3},
        FixedCase{"ideographsWrapAnywhere", "求职指导求职", {.maxWidth = 35}, {30, 24}, 2},
        // Closing punctuation takes the character before it to the next line, opening
        // punctuation the character after it, in both modes.
        FixedCase{"stopNeverStartsALine", "求职指导。", {.maxWidth = 40}, {30, 24}, 2},
        FixedCase{"stopNeverStartsACharLine", "求职指导。", {.maxWidth = 40, .lineBreak = LineBreakMode::CharWrap}, {30, 24}, 2},
        FixedCase{"commaAfterLatin", "abcdefg,", {.maxWidth = 35, .lineBreak = LineBreakMode::CharWrap}, {30, 24}, 2},
        FixedCase{"openingNeverEndsALine", "求职指（导）", {.maxWidth = 40}, {30, 24}, 2},
        FixedCase{"maxLines", "aa bb cc dd", {.maxWidth = 10, .maxLines = 2}, {10, 24}, 2},
        FixedCase{"maxHeight", "aa bb cc dd", {.maxWidth = 10, .maxHeight = 30}, {10, 24}, 2},
        FixedCase{"clipOneLine", "aaaa bbbb", {.maxWidth = 20, .lineBreak = LineBreakMode::Clip, .maxLines = 1}, {20, 12}, 1},
        FixedCase{"malformedByteCounts", "a\xff" "b", {}, {15, 12}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
