#include "core/ColorString.h"

#include <gtest/gtest.h>

namespace {

const gfx::Color kTeal = gfx::Color::fromRgb255(0, 0xBB, 0xDA);

TEST(ColorStringTest, SixHexDigitsWithOrWithoutHashInAnyCaseAndPadding)
{
    for (const char* text : {"#00BBDA", "00bbda", " 00BBDA\n", "\t#00bBdA \r\n", "\u3000#00BBDA"})
        EXPECT_EQ(colorWithHexString(text), kTeal) << text;
    EXPECT_EQ(colorWithHexString("FF8000"), gfx::Color::fromRgb255(255, 128, 0));
    EXPECT_EQ(colorWithHexString("000000"), gfx::Color::black());
}

TEST(ColorStringTest, AnythingButSixDigitsIsWhite)
{
    // Black would show that a wrong text was read as digits rather than refused.
    for (const char* text : {"", "#FFF", "0x00BBDA", "#00BBDA0", "00BBD", "#00BBD", "      ", "00BB中DA"})
        EXPECT_EQ(colorWithHexString(text), gfx::Color::white()) << text;
}

TEST(ColorStringTest, PairsReadTheirLeadingDigitsOnly)
{
    // A pair stops at its first non-digit and reads 0 when it starts with one; a character
    // beyond ASCII counts as one of the six.
    EXPECT_EQ(colorWithHexString("#G0BBDA"), gfx::Color::fromRgb255(0, 0xBB, 0xDA));
    EXPECT_EQ(colorWithHexString("1GBBDA"), gfx::Color::fromRgb255(1, 0xBB, 0xDA));
    EXPECT_EQ(colorWithHexString("00BB中A"), gfx::Color::fromRgb255(0, 0xBB, 0));
}

TEST(ColorStringTest, ComponentsAreOutOf255AndOpaque)
{
    const gfx::Color color = colorWithFloatRedGreenBlue(255, 51, 0);
    EXPECT_DOUBLE_EQ(color.red, 1);
    EXPECT_DOUBLE_EQ(color.green, 0.2);
    EXPECT_DOUBLE_EQ(color.blue, 0);
    EXPECT_EQ(color.alpha, 1);
}

TEST(ColorStringTest, ColourImageIsOnePixelOfTheTextsColour)
{
    const gfx::Image image = createColorImg("#00BBDA");
    ASSERT_EQ(image.pixelWidth(), 1);
    ASSERT_EQ(image.pixelHeight(), 1);
    EXPECT_EQ(image.scale(), 1);
    EXPECT_EQ(image.pixel(0, 0), kTeal.premultipliedArgb());
    EXPECT_EQ(createColorImg("bad").pixel(0, 0), gfx::Color::white().premultipliedArgb());
}

} // namespace
