#include "UiTest.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "tests/support/TestSupport.h"

#include <cmath>

using ui::Label;
using ui::View;

namespace {

class RenderTest : public UiTest {
protected:
    // A screen as the client builds them: a coloured bar with a title, labels in Chinese and
    // Latin, buttons with one-colour background images, a rounded card, and views that must
    // not show.
    void buildScreen()
    {
        window->setBackgroundColor(grey);

        auto bar = View::create({0, 0, 320, 64});
        bar->setBackgroundColor(barBlue);
        auto title = Label::create({0, 20, 320, 44});
        title->setText("职位搜索");
        title->setFont(gfx::Font::helveticaBold(18));
        title->setTextColor(gfx::Color::white());
        title->setTextAlignment(gfx::TextAlignment::Center);
        bar->addSubview(title);
        window->addSubview(bar);

        auto job = Label::create({10, 74, 300, 24});
        job->setText("Java开发工程师 · Beijing 8000-12000");
        job->setFont(gfx::Font::helvetica(15));
        job->setTag(1);
        window->addSubview(job);

        card = View::create({20, 160, 280, 170});
        card->setBackgroundColor(gfx::Color::white());
        card->setCornerRadius(8);
        card->setClipsToBounds(true);
        auto welcome = Label::create({5, 10, 270, 30});
        welcome->setText("亲爱的QQ用户，欢迎登录！");
        welcome->setFont(gfx::Font::helveticaBold(17));
        welcome->setTextColor(gfx::Color::fromRgb255(100, 100, 100));
        welcome->setTag(2);
        card->addSubview(welcome);
        auto line = View::create({5, 50, 270, 1});
        line->setBackgroundColor(gfx::Color::fromRgb255(100, 100, 100));
        card->addSubview(line);
        const auto makeButton = [&](const char* text, double x) {
            auto button = ui::Button::create(ui::ButtonType::Custom, {x, 110, 100, 40});
            button->setBackgroundImage(gfx::Image::filled(buttonGreen));
            button->setBackgroundImage(gfx::Image::filled(gfx::Color::fromRgb255(20, 120, 60)), ui::ControlState::Highlighted);
            button->setTitle(text);
            button->titleLabel()->setFont(gfx::Font::helvetica(16));
            button->setCornerRadius(5);
            button->setClipsToBounds(true);
            card->addSubview(button);
            return button;
        };
        bind = makeButton("绑定", 25);
        makeButton("Cancel", 155);
        window->addSubview(card);

        hiddenRed = View::create({0, 400, 320, 40});
        hiddenRed->setBackgroundColor(gfx::Color::fromRgb255(255, 0, 0));
        hiddenRed->setHidden(true);
        window->addSubview(hiddenRed);
        auto clearRed = View::create({0, 450, 320, 40});
        clearRed->setBackgroundColor(gfx::Color::fromRgb255(255, 0, 0));
        clearRed->setAlpha(0);
        window->addSubview(clearRed);

        auto half = View::create({0, 500, 160, 40});
        half->setBackgroundColor(gfx::Color::black());
        half->setAlpha(0.5);
        window->addSubview(half);
        auto bordered = View::create({170, 500, 140, 40});
        bordered->setBorderWidth(2);
        bordered->setBorderColor(barBlue);
        window->addSubview(bordered);
    }

    // Pixels that are neither the given background colour nor close to it.
    static int inkPixels(const gfx::Image& image, gfx::Rect points, gfx::Color background)
    {
        const double scale = image.scale();
        int count = 0;
        for (int y = int(points.minY() * scale); y < int(points.maxY() * scale); ++y) {
            for (int x = int(points.minX() * scale); x < int(points.maxX() * scale); ++x) {
                const gfx::Color c = image.colorAt(x, y);
                if (std::abs(c.red - background.red) + std::abs(c.green - background.green)
                        + std::abs(c.blue - background.blue) > 0.3)
                    ++count;
            }
        }
        return count;
    }

    static gfx::Color at(const gfx::Image& image, double x, double y)
    {
        return image.colorAt(int(x * image.scale()), int(y * image.scale()));
    }

    static void expectColor(gfx::Color actual, gfx::Color expected)
    {
        EXPECT_NEAR(actual.red, expected.red, 0.02);
        EXPECT_NEAR(actual.green, expected.green, 0.02);
        EXPECT_NEAR(actual.blue, expected.blue, 0.02);
        EXPECT_NEAR(actual.alpha, expected.alpha, 0.02);
    }

    const gfx::Color grey = gfx::Color::fromRgb255(248, 248, 248);
    const gfx::Color barBlue = gfx::Color::fromRgb255(0, 153, 252);
    const gfx::Color buttonGreen = gfx::Color::fromRgb255(40, 180, 90);
    std::shared_ptr<View> card;
    std::shared_ptr<ui::Button> bind;
    std::shared_ptr<View> hiddenRed;
};

} // namespace

TEST_F(RenderTest, TheScreenRendersViewByViewWithTextsInChineseAndLatin)
{
    buildScreen();
    const gfx::Image image = ui::Screen::main().snapshot();
    ASSERT_EQ(image.pixelWidth(), 640);
    ASSERT_EQ(image.pixelHeight(), 1136);
    testing_support::keepPicture(image, "ui-screen.png");

    expectColor(at(image, 5, 5), barBlue);
    expectColor(at(image, 5, 140), grey);
    expectColor(at(image, 150, 158 + 100), gfx::Color::white());
    expectColor(at(image, 50 + 25, 160 + 112), buttonGreen);
    // The card's rounded corner shows what lies behind it.
    expectColor(at(image, 20.5, 160.5), grey);
    // Hidden and fully transparent views leave no trace.
    expectColor(at(image, 160, 420), grey);
    expectColor(at(image, 160, 470), grey);
    // Half-transparent black over the grey, and a border around an empty middle.
    const gfx::Color half = at(image, 80, 520);
    EXPECT_NEAR(half.red, 248.0 / 255 / 2, 0.02);
    expectColor(at(image, 171, 520), barBlue);
    expectColor(at(image, 240, 520), grey);

    // The texts are drawn: Chinese in the bar and the card, mixed text below the bar, the
    // buttons' titles over their images.
    EXPECT_GT(inkPixels(image, {100, 20, 120, 44}, barBlue), 200);
    EXPECT_GT(inkPixels(image, {10, 74, 300, 24}, grey), 400);
    EXPECT_GT(inkPixels(image, {25, 170, 270, 30}, gfx::Color::white()), 400);
    EXPECT_GT(inkPixels(image, {45, 270, 100, 40}, buttonGreen), 100);
    EXPECT_GT(inkPixels(image, {175, 270, 100, 40}, buttonGreen), 100);

    // Showing the hidden view makes it appear.
    hiddenRed->setHidden(false);
    expectColor(at(ui::Screen::main().snapshot(1), 160, 420), gfx::Color::fromRgb255(255, 0, 0));
}

// Shots are drawn through one kept surface: each must be the screen as it is now, with nothing
// of the last shot left where nothing is drawn this time.
TEST_F(RenderTest, AShotAsPngIsTheSnapshotOfTheScreenAsItIsNow)
{
    buildScreen();
    const auto* shot = ui::Screen::main().snapshotPng();
    ASSERT_TRUE(shot);
    const gfx::Image::Bytes first = *shot;
    EXPECT_EQ(first, ui::Screen::main().snapshot().pngData());

    // The window turned transparent and emptied but for one small view.
    const auto subviews = window->subviews();
    for (const auto& subview : subviews)
        subview->removeFromSuperview();
    window->setBackgroundColor(gfx::Color::clear());
    auto dot = View::create({10, 10, 4, 4});
    dot->setBackgroundColor(barBlue);
    window->addSubview(dot);
    shot = ui::Screen::main().snapshotPng();
    ASSERT_TRUE(shot);
    const auto expected = ui::Screen::main().snapshot().pngData();
    ASSERT_TRUE(expected);
    EXPECT_EQ(*shot, *expected);
    EXPECT_NE(*shot, first);
    const auto decoded = gfx::Image::decode(*shot);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->colorAt(300, 600).alpha, 0) << "nothing of the first shot is left";
    expectColor(decoded->colorAt(22, 22), barBlue);

    // Another scale is another surface.
    shot = ui::Screen::main().snapshotPng(1);
    ASSERT_TRUE(shot);
    EXPECT_EQ(*shot, ui::Screen::main().snapshot(1).pngData());
}

TEST_F(RenderTest, AViewRendersAloneInItsBoundsAndHonoursTransforms)
{
    buildScreen();
    const gfx::Image cardImage = card->snapshot(2);
    EXPECT_EQ(cardImage.pixelWidth(), 560);
    // Outside the rounded corner the card's own picture is transparent.
    EXPECT_EQ(cardImage.colorAt(0, 0).alpha, 0);
    expectColor(at(cardImage, 140, 100), gfx::Color::white());
    expectColor(at(cardImage, 50, 112), buttonGreen);

    // The highlighted state draws its own background image.
    bind->setHighlighted(true);
    expectColor(at(card->snapshot(1), 50, 112), gfx::Color::fromRgb255(20, 120, 60));

    // A view turned a quarter around its centre covers the turned rectangle.
    auto bar = View::create({100, 200, 120, 20});
    bar->setBackgroundColor(gfx::Color::black());
    bar->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
    auto holder = View::create({0, 0, 320, 568});
    holder->setBackgroundColor(gfx::Color::white());
    holder->addSubview(bar);
    const gfx::Image turned = holder->snapshot(1);
    expectColor(at(turned, 160, 150), gfx::Color::black());
    expectColor(at(turned, 110, 210), gfx::Color::white());
}

TEST_F(RenderTest, AlertsAreDrawnAboveTheScreen)
{
    buildScreen();
    auto alert = ui::AlertView::create("提示", "请检查网络连接！", {}, "确定");
    alert->show();
    const gfx::Image image = ui::Screen::main().snapshot(1);
    testing_support::keepPicture(image, "ui-alert.png");
    // The bar is dimmed by the alert's window; the alert's middle is light.
    const gfx::Color dimmed = at(image, 5, 5);
    EXPECT_LT(dimmed.blue, barBlue.blue - 0.2);
    const gfx::Rect frame = alert->frame();
    EXPECT_GT(at(image, frame.x() + 4, frame.midY()).red, 0.9);
    EXPECT_GT(inkPixels(image, frame, gfx::Color::fromWhite(0.97)), 300);
}
