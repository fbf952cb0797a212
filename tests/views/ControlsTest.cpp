/*
 * Drives four custom controls (a check box, a star rating bar, a select button and a date panel)
 * through their setters and simulated touches, then checks state, frames, pictures and delegate
 * calls. The fixture supplies the control pictures and a visible window, to which the touch tests
 * add their control before tapping. Skin tests write the user record in the defaults before the
 * control reads it, so the order of those steps matters. Recording delegates keep callbacks in
 * arrival order, which lets a test check both how many came and which came first.
 */
#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "views/CommonSelectBtn.h"
#include "views/MyDatePicker.h"
#include "views/QCheckBox.h"
#include "views/RatingBar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// A shown window holding the control under test, with the control pictures in the package.
class Controls : public testing::Test {
protected:
    void SetUp() override
    {
        // Must run before a test builds a control or compares pictures. The copy uses default
        // options, which throw when a target file already exists, so every test needs a package
        // directory without these files.
        std::filesystem::copy(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "controls",
                              testing_support::packageDir() / "controls");
        window = ui::Window::create();
        window->setBackgroundColor(gfx::Color::white());
        window->makeKeyAndVisible();
    }

    // The measurer is process-wide, so one installed by a test would otherwise go on measuring
    // text in the tests that follow.
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }

    // Replaces the whole user record. The skin is stored as a string, and a control sees it only
    // when it next reads the record.
    static void signIn(const char* skin)
    {
        Common::setObjectToUserDefaultsWithKey(fnd::Value{{"userId", "7"}, {"skin", skin}}, "UserData");
    }

    // Compares pixels, because an image does not carry the name it was loaded from. A missing
    // picture on either side gives false, so two absent images never count as a match.
    static bool samePicture(const std::optional<gfx::Image>& shown, const char* name)
    {
        auto expected = Common::fileLoadPNGWithName(name);
        return shown && expected && shown->pixels() == expected->pixels();
    }

    std::shared_ptr<ui::Window> window;
};

struct CheckBoxCall {
    // Not owned; used only to compare identity with the box under test.
    QCheckBox* box;
    bool checked;
};

class RecordingCheckBoxDelegate : public QCheckBoxDelegate {
public:
    void didSelectedCheckBoxChecked(QCheckBox& box, bool checked) override { calls.push_back({&box, checked}); }
    std::vector<CheckBoxCall> calls;
};

TEST_F(Controls, CheckBoxTellsItsDelegateOfChangesOnlyAndOfEveryTap)
{
    auto delegate = std::make_shared<RecordingCheckBoxDelegate>();
    auto box = QCheckBox::initWithDelegate(delegate);
    box->setFrame({20, 100, 200, 30});
    box->setTitle("我已阅读并同意");
    window->addSubview(box);

    // A new box is already unchecked, so this is an equal value and must stay silent.
    box->setChecked(false);
    EXPECT_TRUE(delegate->calls.empty()) << "an equal value sends nothing";
    box->setChecked(true);
    // Asserts rather than expects, because the next line indexes the vector.
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_TRUE(delegate->calls[0].checked);
    EXPECT_TRUE(box->isSelected());
    box->setChecked(true);
    EXPECT_EQ(delegate->calls.size(), 1u);

    // The box is checked here, so the first tap clears it and the second checks it again, giving
    // calls 1 and 2.
    ui::Driver::tap(*box);
    ui::Driver::tap(*box);
    ASSERT_EQ(delegate->calls.size(), 3u);
    EXPECT_FALSE(delegate->calls[1].checked);
    EXPECT_TRUE(delegate->calls[2].checked);
    EXPECT_EQ(delegate->calls[2].box, box.get());
    EXPECT_TRUE(box->checked());
    EXPECT_TRUE(box->isSelected());
}

TEST_F(Controls, CheckBoxLaysTheBoxAtTheLeftAndTheTitleTwentyPointsIn)
{
    auto box = QCheckBox::initWithDelegate({});
    box->setFrame({0, 0, 200, 31});
    box->setTitle("记住密码");
    // The 15-point box is centred in the height of 31: (31 - 15) / 2 = 8.
    EXPECT_EQ(box->imageRect(), (gfx::Rect{0, 8, 15, 15}));
    EXPECT_DOUBLE_EQ(box->titleRect().x(), 20);
    const auto normal = box->imageForState(ui::ControlState::Normal);
    const auto selected = box->imageForState(ui::ControlState::Selected);
    ASSERT_TRUE(normal && selected);
    EXPECT_NE(normal->pixels(), selected->pixels());
    box->setChecked(true);
    EXPECT_EQ(box->currentImage()->pixels(), selected->pixels());
}

struct RatingTap {
    // In window coordinates, which equal the bar's own x because the bar starts at x 0.
    double x;
    int stars;
    const char* word;
};

TEST_F(Controls, RatingBarTapsCountWholeStarCells)
{
    auto bar = RatingBar::initWithFrame({0, 200, 210, 30});
    window->addSubview(bar);
    ASSERT_DOUBLE_EQ(bar->starWidth(), 30);
    // The ratings go up and down in turn, so a bar that could only grow would fail.
    for (const RatingTap& tap : {RatingTap{75, 2, "差"}, RatingTap{20, 0, ""}, RatingTap{200, 5, "很好"},
                                 RatingTap{100, 3, "一般"}, RatingTap{40, 1, "很差"}, RatingTap{125, 4, "好"}}) {
        ui::Driver::tapAt({tap.x, 215});
        EXPECT_EQ(bar->starNumber(), tap.stars) << "x " << tap.x;
        EXPECT_EQ(bar->desc()->text(), tap.word) << "x " << tap.x;
        // The lit width includes the touched cell and the empty cell left of the stars. At x 75
        // the cell is 2, giving 2 stars and width 90; at x 200 the cell is 6, giving width 210
        // while the rating stops at 5.
        EXPECT_DOUBLE_EQ(bar->topView()->frame().width(), (static_cast<int>(tap.x / 30) + 1) * 30.0) << "x " << tap.x;
    }
}

TEST_F(Controls, RatingBarDragKeepsTheLastRatingInRangeAndClearsAtTheLeftEnd)
{
    auto bar = RatingBar::initWithFrame({0, 200, 210, 30});
    window->addSubview(bar);
    // Ends well past the bar's right edge at 210. The width stays at (5 + 1) * 30 = 180, not the
    // 330 that the tap formula would give for x 319.
    ui::Driver::drag({40, 215}, {319, 215});
    EXPECT_EQ(bar->starNumber(), 5);
    EXPECT_EQ(bar->desc()->text(), "很好");
    EXPECT_DOUBLE_EQ(bar->topView()->frame().width(), 180);

    // x 2 lies in cell 0, which means no stars and an empty word.
    ui::Driver::drag({160, 215}, {2, 215});
    EXPECT_EQ(bar->starNumber(), 0);
    EXPECT_EQ(bar->desc()->text(), "");
}

TEST_F(Controls, RatingBarIgnoresTouchesWhenDisabledAndSetStarNumberLeavesTheWord)
{
    auto bar = RatingBar::initWithFrame({0, 200, 210, 30});
    window->addSubview(bar);
    // Sets 3 stars and their word while touches still work; the checks below rely on both
    // surviving.
    ui::Driver::tapAt({100, 215});
    bar->setEnable(false);
    ui::Driver::tapAt({200, 215});
    ui::Driver::drag({40, 215}, {200, 215});
    EXPECT_EQ(bar->starNumber(), 3);

    // Works while the bar is disabled. It resizes the lit view to (1 + 1) * 30 = 60 but keeps the
    // word from the 3-star tap, so number and word can differ.
    bar->setStarNumber(1);
    EXPECT_EQ(bar->starNumber(), 1);
    EXPECT_DOUBLE_EQ(bar->topView()->frame().width(), 60);
    EXPECT_EQ(bar->desc()->text(), "一般");
}

TEST_F(Controls, RatingBarColoursItsStarsWithTheSkinAtCreation)
{
    auto signedOut = RatingBar::initWithFrame({0, 0, 210, 30});
    EXPECT_EQ(signedOut->skinIndex(), 0);
    // Comes between the two creations, and the first bar's picture is checked only afterwards,
    // which shows that an existing bar keeps its skin.
    signIn("3");
    auto skinned = RatingBar::initWithFrame({0, 0, 210, 30});
    EXPECT_EQ(skinned->skinIndex(), 3);
    auto star = [](const RatingBar& bar) {
        // The cast is unchecked, so the subviews of the star views must really be image views.
        return std::static_pointer_cast<ui::ImageView>(bar.topView()->subviews().front())->image();
    };
    EXPECT_TRUE(samePicture(star(*signedOut), "bt_star_1"));
    EXPECT_TRUE(samePicture(star(*skinned), "bt_star_3"));
    EXPECT_TRUE(samePicture(std::static_pointer_cast<ui::ImageView>(skinned->bottomView()->subviews().back())->image(),
                            "bt_star_a"));
    // The last star sits in cell 5 with a 3-point inset: 5 * 30 + 3 = 153, and 30 - 2 * 3 = 24.
    EXPECT_EQ(skinned->topView()->subviews().back()->frame(), (gfx::Rect{153, 3, 24, 24}));
}

TEST_F(Controls, SelectButtonPlacesTitleAndArrowBySystemVersion)
{
    // Fixed metrics keep the expected frames independent of installed fonts; each character here
    // measures 16 wide, so two give 32.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>(
        gfx::FixedMetricTextMeasurer::Metrics{0.5, 1.0, 1.0}));
    auto button = CommonSelectBtn::initWithFrame({0, 0, 60, 30});
    button->setTile("北京");
    EXPECT_EQ(button->titleLa()->frame(), (gfx::Rect{-10, -10, 32, 16}));
    // The arrow starts 4 points after the title: -10 + 32 + 4 = 26. After a right title the gap is
    // 2: -2 + 32 + 2 = 32.
    EXPECT_EQ(button->imview()->frame(), (gfx::Rect{26, -4, 13.5, 8.5}));
    EXPECT_EQ(button->titleLa()->textColor(), gfx::Color::fromRgb255(0, 153, 252));
    button->setRightTitle("上海");
    EXPECT_EQ(button->titleLa()->frame(), (gfx::Rect{-2, 13, 32, 16}));
    EXPECT_EQ(button->imview()->frame(), (gfx::Rect{32, 17, 13.5, 8.5}));

    // The same button is used again, so the version must be read each time a title is set, not
    // once at creation.
    fnd::Device::current().setSystemVersion("6.1");
    button->setTile("北京");
    EXPECT_EQ(button->titleLa()->frame(), (gfx::Rect{0, -10, 32, 16}));
    EXPECT_EQ(button->imview()->frame(), (gfx::Rect{36, -3, 13.5, 8.5}));
    button->setRightTitle("黑龙江省哈尔滨市");
    // Six characters take 96 points and a seventh would make 112, over the limit of 110. The
    // title's right edge stays at 20, so its x becomes negative.
    EXPECT_EQ(button->titleLa()->frame(), (gfx::Rect{20 - 96, 13, 96, 16})) << "the first six characters fit in 110";
    EXPECT_EQ(button->imview()->frame(), (gfx::Rect{22, 20, 13.5, 8.5}));
}

TEST_F(Controls, SelectButtonRightTitleFollowsSkinThreeOnlyWhileSignedIn)
{
    auto button = CommonSelectBtn::initWithFrame({0, 0, 60, 30});
    signIn("3");
    button->setRightTitle("广州");
    EXPECT_EQ(button->titleLa()->textColor(), gfx::Color::black());
    EXPECT_TRUE(samePicture(button->imview()->image(), "arrow_downslc_black"));

    // A null value clears the user record. The same title is set again, so the colour can change
    // only because the skin is read anew.
    Common::setObjectToUserDefaultsWithKey(nullptr, "UserData");
    button->setRightTitle("广州");
    EXPECT_EQ(button->titleLa()->textColor(), gfx::Color::white());
    EXPECT_TRUE(samePicture(button->imview()->image(), "arrow_downslc"));

    signIn("2");
    button->setRightTitle("深圳");
    EXPECT_EQ(button->titleLa()->textColor(), gfx::Color::white());
}

class RecordingDateDelegate : public MyDatePickerDelegate {
public:
    void datePickerCancel() override { calls.push_back("cancel"); }
    void datePickerConfirm() override { calls.push_back("confirm"); }
    std::vector<std::string> calls;
};

TEST_F(Controls, DatePanelConfirmsTheWheelsDateWithinItsBounds)
{
    auto panel = MyDatePicker::initWithFrame({0, 200, 320, 260});
    window->addSubview(panel);
    auto delegate = std::make_shared<RecordingDateDelegate>();
    panel->setTouchdelegate(delegate);
    EXPECT_EQ(panel->myDatePicker()->minimumDate(), fnd::Date::fromSeconds(0));
    EXPECT_EQ(panel->myDatePicker()->maximumDate(), fnd::Date::fromSeconds(4102416000));
    EXPECT_EQ(panel->myDatePicker()->datePickerMode(), ui::DatePickerMode::Date);

    panel->setCurDateWith(631152000);
    ui::Driver::tap(*panel->confirmBtn());
    EXPECT_EQ(panel->selectData(), fnd::Date::fromSeconds(631152000));

    // Spins past the maximum, so the confirmed date must be the bound itself.
    panel->myDatePicker()->spinToDate(fnd::Date::fromSeconds(5000000000));
    ui::Driver::tap(*panel->confirmBtn());
    EXPECT_EQ(panel->selectData(), fnd::Date::fromSeconds(4102416000));
    ui::Driver::tap(*panel->cancelBtn());
    // Only the three button taps are reported; setting the date or spinning the wheel sends
    // nothing.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"confirm", "confirm", "cancel"}));
}

TEST_F(Controls, DatePanelWithoutDelegateTakesNoDate)
{
    auto panel = MyDatePicker::initWithFrame({0, 200, 320, 260});
    window->addSubview(panel);
    // Taken before the wheel moves, so the last check shows that confirming with no delegate
    // leaves the stored date untouched.
    const fnd::Date before = panel->selectData();
    panel->setCurDateWith(631152000);
    ui::Driver::tap(*panel->confirmBtn());
    ui::Driver::tap(*panel->cancelBtn());
    EXPECT_EQ(panel->selectData(), before);
}

} // namespace
