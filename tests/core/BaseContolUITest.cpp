/*
 * Checks the factory functions that build labels, image views, buttons and plain views from
 * optional ingredients. Each test starts from a freshly reset application and a 320 by 480 parent
 * view, and passes the factories either that parent or a null one. With the parent, the new view
 * must already be its subview and have a zero frame; with null it must have no superview. Where an
 * ingredient is left out, the expected value is often read from a control made directly through
 * the platform, so platform defaults are not hard-coded here. Picture tests first write PNG files
 * into the package directory, where the factories look them up by name.
 */
#include "core/BaseContolUI.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using gfx::Color;
using gfx::Rect;

const Color kRed = Color::fromRgb255(255, 0, 0);

class BaseContolUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Application::resetForTesting();
        superView = ui::View::create({0, 0, 320, 480});
    }

    void TearDown() override { ui::Application::resetForTesting(); }

    // A one-colour picture of the given pixel size in the application package.
    static void writePackageImage(const std::string& fileName, Color color, int pixels)
    {
        const auto png = gfx::Image::filled(color, {static_cast<double>(pixels), static_cast<double>(pixels)}).pngData();
        // A failed ASSERT returns from this helper only: the calling test is marked as failed, but
        // its later lines still run.
        ASSERT_TRUE(png);
        std::ofstream out(testing_support::packageDir() / fileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        ASSERT_TRUE(out.good());
    }

    void expectAddedWithZeroFrame(const std::shared_ptr<ui::View>& view) const
    {
        EXPECT_EQ(view->superview(), superView);
        EXPECT_EQ(view->frame(), Rect());
    }

    std::shared_ptr<ui::View> superView;
};

TEST_F(BaseContolUITest, LabelTakesFontAndColourOnlyWithASize)
{
    // An untouched label supplies the default font and colour to compare with.
    const auto defaults = ui::Label::create();

    // Size 0 switches off the font and the colour together, so the red passed here must not reach
    // the label.
    auto plain = BaseContolUI::getLableTextAndFontAndTextColorAndAnd("职位", 0, kRed, gfx::TextAlignment::Left, superView);
    expectAddedWithZeroFrame(plain);
    EXPECT_EQ(plain->text(), "职位");
    EXPECT_EQ(plain->font(), defaults->font());
    EXPECT_EQ(plain->textColor(), defaults->textColor());
    EXPECT_EQ(plain->textAlignment(), gfx::TextAlignment::Left);

    // A missing text reads back as empty text, and a null parent leaves the label detached while
    // the other settings still apply.
    auto sized = BaseContolUI::getLableTextAndFontAndTextColorAndAnd(std::nullopt, 13, kRed, gfx::TextAlignment::Center, nullptr);
    EXPECT_EQ(sized->superview(), nullptr);
    EXPECT_EQ(sized->text(), "");
    EXPECT_EQ(sized->font(), gfx::Font::systemFont(13));
    EXPECT_EQ(sized->textColor(), kRed);
    EXPECT_EQ(sized->textAlignment(), gfx::TextAlignment::Center);

    auto noColour = BaseContolUI::getLableTextAndFontAndTextColorAndAnd("a", 13, std::nullopt, gfx::TextAlignment::Right, superView);
    EXPECT_EQ(noColour->font(), gfx::Font::systemFont(13));
    EXPECT_EQ(noColour->textColor(), defaults->textColor());
    EXPECT_EQ(noColour->textAlignment(), gfx::TextAlignment::Right);
    // Three labels were made, but only the first and the last were given the parent.
    EXPECT_EQ(superView->subviews().size(), 2u);
}

TEST_F(BaseContolUITest, ImageViewShowsThePackageImageForTheScreensScale)
{
    writePackageImage("tab_home.png", kRed, 10);
    // 20 pixels at scale 2 measure 10 points, the same as the plain file, so the differing colour
    // is what tells which of the two was loaded.
    writePackageImage("tab_home@2x.png", Color::black(), 20);
    writePackageImage("only_plain.png", kRed, 10);

    auto named = BaseContolUI::getImageviewWithImageSuperView("tab_home", superView);
    expectAddedWithZeroFrame(named);
    ASSERT_TRUE(named->image());
    EXPECT_EQ(named->image()->scale(), 2);
    EXPECT_EQ(named->image()->size(), (gfx::Size{10, 10}));
    EXPECT_EQ(named->image()->colorAt(0, 0), Color::black());

    // The name may carry its extension, and without an @2x file the plain one is used at scale 1.
    auto plain = BaseContolUI::getImageviewWithImageSuperView("only_plain.png", superView);
    ASSERT_TRUE(plain->image());
    EXPECT_EQ(plain->image()->scale(), 1);
    EXPECT_EQ(plain->image()->colorAt(0, 0), kRed);

    // A picture that cannot be found still yields an image view, only one without an image.
    EXPECT_FALSE(BaseContolUI::getImageviewWithImageSuperView("missing", superView)->image());
    // A name never reaches outside the package.
    writePackageImage("../outside.png", kRed, 10);
    // The file was really written one level above the package, so an empty result means the name
    // was refused and not merely that nothing was there.
    EXPECT_FALSE(BaseContolUI::getImageviewWithImageSuperView("../outside", superView)->image());
    EXPECT_FALSE(BaseContolUI::getImageviewWithImageSuperView(std::nullopt, nullptr)->image());
    // The four calls that passed the parent count, including the two whose picture was not loaded;
    // the one with a null parent does not.
    EXPECT_EQ(superView->subviews().size(), 4u);
}

TEST_F(BaseContolUITest, ButtonTakesWhatIsGivenForItsStates)
{
    writePackageImage("btn_normal.png", kRed, 4);
    // The two pictures differ in colour so that swapped states would fail the checks.
    writePackageImage("btn_selected.png", Color::black(), 4);

    auto full = BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
        "btn_normal", "btn_selected", Color::white(), "投递", kRed, superView);
    expectAddedWithZeroFrame(full);
    EXPECT_EQ(full->buttonType(), ui::ButtonType::Custom);
    ASSERT_TRUE(full->backgroundImageForState(ui::ControlState::Normal));
    EXPECT_EQ(full->backgroundImageForState(ui::ControlState::Normal)->colorAt(0, 0), kRed);
    ASSERT_TRUE(full->backgroundImageForState(ui::ControlState::Selected));
    EXPECT_EQ(full->backgroundImageForState(ui::ControlState::Selected)->colorAt(0, 0), Color::black());
    EXPECT_EQ(full->backgroundColor(), Color::white());
    EXPECT_EQ(full->titleForState(ui::ControlState::Normal), "投递");
    EXPECT_EQ(full->titleColorForState(ui::ControlState::Normal), kRed);

    // Reference for the title colour a custom button has when none is given.
    const auto plainButton = ui::Button::create(ui::ButtonType::Custom);
    auto bare = BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(bare->superview(), nullptr);
    EXPECT_FALSE(bare->currentBackgroundImage());
    EXPECT_FALSE(bare->backgroundColor());
    EXPECT_FALSE(bare->titleForState(ui::ControlState::Normal));
    EXPECT_EQ(bare->titleColorForState(ui::ControlState::Normal), plainButton->titleColorForState(ui::ControlState::Normal));
}

TEST_F(BaseContolUITest, PlainViewTakesTheColourWhenGiven)
{
    auto coloured = BaseContolUI::getViewWithBackgroundSuperView(kRed, superView);
    expectAddedWithZeroFrame(coloured);
    EXPECT_EQ(coloured->backgroundColor(), kRed);

    auto bare = BaseContolUI::getViewWithBackgroundSuperView(std::nullopt, nullptr);
    EXPECT_EQ(bare->superview(), nullptr);
    EXPECT_FALSE(bare->backgroundColor());
}

} // namespace
