/*
 * Checks text layout, links, button layout and image placement against sizes worked out by hand.
 * The fixture installs fixed text metrics, which turn every expected width and height into plain
 * arithmetic on character counts and point sizes. Two tests render a label instead and count
 * pixels of a colour, to prove that a link colour or a shadow is really drawn. Taps on links go
 * through the window, with a view behind the label to catch what it lets pass.
 */
#include "UiTest.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/LinkLabelDelegate.h"

using ui::AttributedString;
using ui::Label;

namespace {

// Metrics: a Latin character 0.5 em, a wide one 1 em, a line 1.2 em.
class LabelTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Without fixed metrics the exact sizes below would depend on the fonts at hand.
        useFixedMetrics();
    }
};

struct LinkLog : ui::LinkLabelDelegate {
    std::vector<std::string> addresses;
    void linkLabelDidSelectLink(ui::LinkLabel&, const std::string& address) override { addresses.push_back(address); }
};

// Placed behind a label to count the touches that the label does not keep.
class LabelTouchLog : public ui::View {
public:
    using View::View;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++ended; }
    int ended = 0;
};

} // namespace

TEST_F(LabelTest, SizeToFitMeasuresOneLineOrWrapsAtTheWidth)
{
    auto label = Label::create({10, 10, 0, 0});
    label->setFont(gfx::Font::helvetica(20));
    label->setText("Hello职位");
    label->sizeToFit();
    // Five Latin characters of 10 and two wide ones of 20 make 90; the line is 1.2 × 20 = 24 high.
    // The origin stays where it was.
    EXPECT_EQ(label->frame(), (gfx::Rect{10, 10, 5 * 10 + 2 * 20, 24}));

    // Several lines keep the width and take the height of the wrapped text.
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setFont(gfx::Font::helvetica(10));
    label->setText("aaaa bbbb cccc dddd");
    label->setFrame({0, 0, 50, 0});
    label->sizeToFit();
    // At 10 points a word is 20 wide and a space 5. Two words take 45, a third would need 70 of
    // the 50 allowed, so there are two lines of 12 and the width shrinks to the longest line.
    EXPECT_EQ(label->frame().size, (gfx::Size{45, 24}));

    // A limit on lines limits the height.
    label->setText("一二三四五六七八九十一二三四五六七八九十");
    // Twenty wide characters, five to a line, would need four lines or 48 points; the limit leaves
    // two.
    label->setNumberOfLines(2);
    EXPECT_EQ(label->sizeThatFits({50, 0}).height, 24);
}

TEST_F(LabelTest, AttributedTextColoursAndFontsRangesCountedInUtf16)
{
    AttributedString text("a😀b张三");
    // The emoji takes two UTF-16 units, so the offsets are a 0, emoji 1 and 2, b 3, 张 4 and 三 5.
    EXPECT_EQ(text.length(), 6u);
    text.setColor(gfx::Color::white(), 1, 2);
    text.setFont(gfx::Font::helveticaBold(20), 4, 2);
    // A range that would split the emoji keeps only whole characters: nothing here.
    text.setUnderline(true, 2, 1);
    // The runs are "a", the emoji, "b" and "张三". The underline asked for half of the emoji, so it
    // adds no run and sets nothing.
    ASSERT_EQ(text.runs().size(), 4u);
    EXPECT_EQ(text.runs()[1].location, 1u);
    EXPECT_EQ(text.runs()[1].length, 2u);
    EXPECT_EQ(text.runs()[1].attributes.color, gfx::Color::white());
    EXPECT_EQ(text.runs()[3].location, 4u);
    EXPECT_EQ(text.attributesAt(5).font, gfx::Font::helveticaBold(20));
    EXPECT_FALSE(text.attributesAt(2).underline);

    // Ranges past the end are clipped.
    text.setColor(gfx::Color::black(), 5, 100);
    EXPECT_EQ(text.runs().back().location, 5u);
    EXPECT_EQ(text.runs().back().length, 1u);
}

TEST_F(LabelTest, AttributedTextWrapsAtWordsAndWideCharactersWithLineSpacing)
{
    auto label = Label::create({0, 0, 20, 0});
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setFont(gfx::Font::helvetica(10));
    AttributedString text("ab 中文");
    text.setLineSpacing(4);
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), "ab 中文");
    // "ab " on the first line, "中文" on the second; the spacing lies between them.
    EXPECT_EQ(label->textSizeInWidth(20, 0), (gfx::Size{20, 12 + 4 + 12}));
    // A larger font in a range makes its line taller.
    text.setFont(gfx::Font::helvetica(20), 3, 1);
    label->setAttributedText(text);
    // Now 中 is 20 wide and 文 10, so the whole text takes 15 + 20 + 10 = 45 and fits 50 on one line
    // of 24. At 40 the break falls between the two wide characters: 35 on a first line of 24, then
    // the spacing and a line of 12.
    EXPECT_EQ(label->textSizeInWidth(50, 0), (gfx::Size{45, 24}));
    EXPECT_EQ(label->textSizeInWidth(40, 0), (gfx::Size{35, 24 + 4 + 12}));
    // Setting plain text drops the attributes.
    label->setText("plain");
    EXPECT_FALSE(label->attributedText());
}

TEST_F(LabelTest, AttributedTextNeverStartsALineWithClosingPunctuation)
{
    auto label = Label::create({0, 0, 40, 0});
    label->setNumberOfLines(0);
    label->setFont(gfx::Font::helvetica(10));
    // The rule holds in both modes, even where lines may otherwise break at any character.
    for (const auto mode : {gfx::LineBreakMode::WordWrap, gfx::LineBreakMode::CharWrap}) {
        label->setLineBreakMode(mode);
        // Four ideographs fill a line: "。" takes "导" down with it, "（" goes down with "导".
        label->setAttributedText(AttributedString("求职指导。"));
        // Filling the first line would make it 40 wide and leave "。" alone below. Moving "导" down
        // leaves three characters, 30 wide, on the first of two lines.
        EXPECT_EQ(label->textSizeInWidth(40, 0), (gfx::Size{30, 24}));
        label->setAttributedText(AttributedString("求职指（导）"));
        EXPECT_EQ(label->textSizeInWidth(40, 0), (gfx::Size{30, 24}));
    }
}

// Fixed metrics: "20000-30000元/月" at 18 points is 12 × 9 + 2 × 18 = 144 points wide.
TEST_F(LabelTest, AdjustingTheFontToTheWidthShrinksOneLineDownToTheMinimumScale)
{
    auto label = Label::create({0, 0, 140, 22});
    label->setFont(gfx::Font::helvetica(18));
    label->setText("20000-30000元/月");
    EXPECT_EQ(label->displayedFont().pointSize, 18) << "off unless asked for";

    label->setAdjustsFontSizeToFitWidth(true);
    const double fitted = label->displayedFont().pointSize;
    // The font shrinks in the ratio of the widths: 18 × 140 / 144 = 17.5.
    EXPECT_NEAR(fitted, 18 * 140.0 / 144, 0.01);
    EXPECT_LE(gfx::TextMeasurer::current()->sizeOfLine(label->text(), label->displayedFont()).width, 140);

    // The minimum is 18 × 0.98 = 17.64, above the 17.5 that would fit. The minimum wins, although
    // the text is then about 141 wide in a label of 140.
    label->setMinimumScaleFactor(0.98);
    EXPECT_DOUBLE_EQ(label->displayedFont().pointSize, 18 * 0.98) << "no smaller than the minimum";
    // Ten narrow characters of 9 and two wide ones of 18 make 126, which fits in 140.
    label->setText("3000-5000元/月");
    EXPECT_EQ(label->displayedFont().pointSize, 18) << "a text that fits keeps the font";
    label->setText("20000-30000元/月");
    label->setNumberOfLines(2);
    EXPECT_EQ(label->displayedFont().pointSize, 18) << "only a single line shrinks";
}

TEST_F(LabelTest, ALinkLabelTellsItsDelegateWhichLinkWasTapped)
{
    auto log = std::make_shared<LinkLog>();
    auto behind = std::make_shared<LabelTouchLog>(gfx::Rect{0, 0, 320, 568});
    window->addSubview(behind);
    auto label = ui::LinkLabel::create({10, 100, 200, 21});
    label->setFont(gfx::Font::helvetica(10));
    label->setText("查看 Java 职位");
    // The range starts after 查, 看 and the space, which are 10 + 10 + 5 = 25 wide, and covers the
    // four letters of "Java".
    label->addLink("java", 3, 4);
    label->setDelegate(log);
    behind->addSubview(label);

    // The link is drawn from x = 25 to 45 on the first line, at the top.
    EXPECT_EQ(label->linkAtPoint({30, 5}), "java");
    EXPECT_FALSE(label->linkAtPoint({5, 5}));
    // The label is 21 high but its line only 12, so a point at y = 15 is below the link.
    EXPECT_FALSE(label->linkAtPoint({30, 15}));

    // The label sits at (10, 100), which is added to the point inside it. A tap on the link stays
    // with the label, while the next one, on plain text, passes to the view behind.
    ui::Driver::tapAt({10 + 30, 100 + 5});
    EXPECT_EQ(log->addresses, (std::vector<std::string>{"java"}));
    EXPECT_EQ(behind->ended, 0);
    ui::Driver::tapAt({10 + 5, 100 + 5});
    EXPECT_EQ(log->addresses.size(), 1u);
    EXPECT_EQ(behind->ended, 1);

    // The fitted height follows the width, with the line spacing between lines.
    label->setLineSpacing(4);
    EXPECT_EQ(label->fittedHeight(200), 12);
    // In a width of 30 the text breaks into "查看", "Java" and "职位": three lines with two gaps, 44
    // in all.
    EXPECT_EQ(label->fittedHeight(30), 12 * 3 + 4 * 2);
}

TEST_F(LabelTest, LinksTakeTheLinkColourUnlessItIsUnset)
{
    // Draws a red, fully linked text on white and counts the blue pixels. Neither red, white nor a
    // blend of the two passes the test on the red channel, so only the link colour can raise the
    // count.
    auto bluePixels = [](std::optional<gfx::Color> linkColor) {
        auto label = ui::LinkLabel::create({0, 0, 120, 30});
        label->setBackgroundColor(gfx::Color::white());
        label->setFont(gfx::Font::helveticaBold(16));
        label->setTextColor(gfx::Color::fromRgb255(255, 0, 0));
        label->setText("WMWMW");
        label->addLink("w", 0, 5);
        label->setLinkColor(linkColor);
        const gfx::Image picture = label->snapshot(1);
        int blue = 0;
        for (int y = 0; y < picture.pixelHeight(); ++y)
            for (int x = 0; x < picture.pixelWidth(); ++x) {
                const auto c = picture.colorAt(x, y);
                blue += c.blue > 0.6 && c.red < 0.4;
            }
        return blue;
    };
    EXPECT_GT(bluePixels(gfx::Color::fromRgb255(0, 0, 255)), 0);
    EXPECT_EQ(bluePixels(std::nullopt), 0) << "the link keeps its text's red";
}

TEST_F(LabelTest, ButtonsLayTheirImageBesideTheTitleAndMoveThemByInsets)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 100, 40});
    button->titleLabel()->setFont(gfx::Font::helvetica(10));
    button->setTitle("Next");
    button->setImage(gfx::Image::filled(gfx::Color::black(), {10, 10}));
    // Image and title (20 wide) centred together: 30 in a width of 100.
    EXPECT_EQ(button->imageRect(), (gfx::Rect{35, 15, 10, 10}));
    EXPECT_EQ(button->titleRect(), (gfx::Rect{45, 14, 20, 12}));

    // The usual swap: title left by the image's width, image right by the title's.
    button->setTitleEdgeInsets({0, -10, 0, 10});
    button->setImageEdgeInsets({0, 20, 0, -20});
    EXPECT_EQ(button->titleRect().x(), 35);
    EXPECT_EQ(button->imageRect().x(), 55);

    // Right-aligned, together unless the insets give the picture its own column after the title.
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    button->setTitleEdgeInsets({});
    button->setImageEdgeInsets({});
    // Without insets the pair ends at the right edge: 100 - 30 = 70 for the image and 80 for the
    // title.
    EXPECT_EQ(button->imageRect().x(), 70);
    EXPECT_EQ(button->titleRect().x(), 80);
    button->setTitleEdgeInsets({0, 0, 0, 20});
    button->setImageEdgeInsets({11, 80, 11, 10});
    // With insets each part aligns to the right by itself. The image ends 10 from the edge, at x =
    // 100 - 10 - 10 = 80, and the title 20 from it, at 100 - 20 - 20 = 60.
    EXPECT_EQ(button->imageRect(), (gfx::Rect{80, 15, 10, 10}));
    EXPECT_EQ(button->titleRect().x(), 60);

    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setTitleEdgeInsets({});
    button->setImageEdgeInsets({});
    button->setContentEdgeInsets({0, 8, 0, 0});
    EXPECT_EQ(button->imageRect().x(), 8);

    // Titles per state fall back to the normal one.
    button->setTitle("Done", ui::ControlState::Selected);
    EXPECT_EQ(button->currentTitle(), "Next");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Done");
    // No title was set for selected and highlighted together; the selected one stays instead of
    // giving way to "Next".
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Done");
    EXPECT_EQ(button->titleLabel()->text(), "Done");
}

TEST_F(LabelTest, ImagesFollowTheContentMode)
{
    const gfx::Rect bounds{0, 0, 100, 100};
    const gfx::Size wide{200, 100};
    using ui::ContentMode;
    // Fit takes the smaller ratio, 100 / 200, giving 100 by 50 centred at y = 25. Fill takes the
    // larger, 1, so the picture overhangs by 50 on both sides. Center and BottomRight keep the
    // picture's own size and only place it.
    EXPECT_EQ(ui::ImageView::rectForContentMode(ContentMode::ScaleAspectFit, wide, bounds), (gfx::Rect{0, 25, 100, 50}));
    EXPECT_EQ(ui::ImageView::rectForContentMode(ContentMode::ScaleAspectFill, wide, bounds), (gfx::Rect{-50, 0, 200, 100}));
    EXPECT_EQ(ui::ImageView::rectForContentMode(ContentMode::ScaleToFill, wide, bounds), bounds);
    EXPECT_EQ(ui::ImageView::rectForContentMode(ContentMode::Center, {20, 10}, bounds), (gfx::Rect{40, 45, 20, 10}));
    EXPECT_EQ(ui::ImageView::rectForContentMode(ContentMode::BottomRight, {20, 10}, bounds), (gfx::Rect{80, 90, 20, 10}));
}

TEST_F(LabelTest, AShadowColourDrawsADarkCopyUnderTheTextOnlyWhenSet)
{
    // Counts the pixels that are dark in all three channels. White text on red keeps the red
    // channel high even where edges blend, so only the black shadow can add to the count.
    auto darkPixels = [](bool shadowed) {
        auto label = Label::create({0, 0, 80, 30});
        label->setBackgroundColor(gfx::Color::fromRgb255(255, 0, 0));
        label->setTextColor(gfx::Color::white());
        label->setFont(gfx::Font::helveticaBold(16));
        label->setText("WMW");
        if (shadowed) {
            label->setShadowColor(gfx::Color::black());
            // Moved down one point, the shadow shows where the white text does not cover it.
            label->setShadowOffset({0, 1});
        }
        const gfx::Image picture = label->snapshot(1);
        int dark = 0;
        for (int y = 0; y < picture.pixelHeight(); ++y) {
            for (int x = 0; x < picture.pixelWidth(); ++x) {
                const auto c = picture.colorAt(x, y);
                dark += c.red < 0.3 && c.green < 0.3 && c.blue < 0.3;
            }
        }
        return dark;
    };
    EXPECT_EQ(darkPixels(false), 0) << "white on red has no dark pixel";
    EXPECT_GT(darkPixels(true), 0);
}
