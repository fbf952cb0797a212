/*
 * Draws a grey row of stars with a coloured row exactly on top, and shows a rating by changing the
 * width of the coloured layer, which clips its stars. Taps and drags are turned into a cell number
 * by cellAt(), which showStars() turns back into a width. build() must run before anything else,
 * since it sets starWidth_ and makes the layers and the label.
 */
#include "views/RatingBar.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <array>

namespace {

int signedInSkin()
{
    auto session = UserDataManager::sharedUserDataManager();
    if (!session->isLogin())
        return 0;
    // Kept in a local because `skin` below points into it.
    const fnd::Value record = session->getUserData();
    const fnd::Value* skin = fnd::member(record, "skin");
    return skin ? static_cast<int>(fnd::intValue(*skin)) : 0;
}

std::shared_ptr<ui::ImageView> starView(std::string_view name, double size, gfx::Point center)
{
    auto image = Common::fileLoadPNGWithName(name);
    auto view = ui::ImageView::create(gfx::Rect{0, 0, size, size});
    if (image)
        view->setImage(*image);
    view->setCenter(center);
    return view;
}

} // namespace

std::shared_ptr<RatingBar> RatingBar::initWithFrame(const gfx::Rect& frame)
{
    auto bar = std::make_shared<RatingBar>(frame);
    bar->build();
    bar->attachRecognizers();
    return bar;
}

RatingBar::RatingBar(const gfx::Rect& frame)
    : ui::View(frame)
    , skinIndex_(signedInSkin())
{
}

void RatingBar::build()
{
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    setBackgroundColor(gfx::Color::white());
    bottomView_ = ui::View::create(bounds());
    topView_ = ui::View::create(gfx::Rect{});
    // Without clipping, all the coloured stars would show whatever the layer's width.
    topView_->setClipsToBounds(true);
    // The layers take no touches, so these reach the bar, which holds the recognizers.
    bottomView_->setUserInteractionEnabled(false);
    topView_->setUserInteractionEnabled(false);
    addSubview(bottomView_);
    addSubview(topView_);
    setUserInteractionEnabled(true);

    starWidth_ = width / 7;
    // Skin 0 has no picture set of its own and borrows set 1; skin 3 loads "bt_star_3".
    const std::string coloured = "bt_star_" + std::to_string(skinIndex_ == 0 ? 1 : skinIndex_);
    for (int k = 0; k < kMaxStars; ++k) {
        // Star k sits in the middle of cell k + 1, leaving cell 0 blank for a rating of 0. With a
        // width of 350 a cell is 50 wide and the centres are 75, 125, 175, 225 and 275.
        const gfx::Point center{starWidth_ * (k + 1.5), height / 2};
        bottomView_->addSubview(starView("bt_star_a", starWidth_ * 0.8, center));
        topView_->addSubview(starView(coloured, starWidth_ * 0.8, center));
    }
    setName({});

    desc_ = ui::Label::create(gfx::Rect{width - 5, 1, 40, height});
    desc_->setBackgroundColor(gfx::Color::clear());
    desc_->setFont(gfx::Font::helvetica(14));
    desc_->setTextColor(gfx::Color::fromRgb255(63, 191, 190));
    addSubview(desc_);
}

void RatingBar::setStarNumber(int number)
{
    if (number == starNumber_)
        return;
    starNumber_ = number;
    showStars(number);
}

void RatingBar::setName(const std::string& name)
{
    // The grey stars always show where a person taps; the coloured layer may be empty.
    const auto& stars = bottomView_->subviews();
    // Relies on bottomView_ holding only the stars, added from left to right.
    for (std::size_t k = 0; k < stars.size(); ++k)
        stars[k]->setAccessibilityLabel((name.empty() ? "" : name + " ") + std::to_string(k + 1) + "星");
}

void RatingBar::setViewColor(gfx::Color color)
{
    setBackgroundColor(color);
    topView_->setBackgroundColor(color);
    bottomView_->setBackgroundColor(color);
}

std::string RatingBar::gradeWord(int starNumber)
{
    static const std::array<const char*, kMaxStars + 1> words{"", "很差", "差", "一般", "好", "很好"};
    // Tested before the cast below, which would turn a negative number into a huge index.
    if (starNumber < 0 || starNumber > kMaxStars)
        return "";
    return words[static_cast<std::size_t>(starNumber)];
}

void RatingBar::attachRecognizers()
{
    std::weak_ptr<ui::View> weak = weakView();
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<RatingBar>(weak.lock()))
            self->handleTap(recognizer);
    });
    addGestureRecognizer(tap);
    auto pan = ui::PanGestureRecognizer::create();
    pan->addAction([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<RatingBar>(weak.lock()))
            self->handlePan(recognizer);
    });
    addGestureRecognizer(pan);
}

void RatingBar::handleTap(ui::GestureRecognizer& recognizer)
{
    if (!enable_ || recognizer.state() != ui::GestureRecognizerState::Ended)
        return;
    const int cells = cellAt(recognizer);
    // The layer follows the raw cell while the rating is clamped. In a bar 350 wide, x = 320 is
    // cell 6: the layer fills the bar and the rating is 5.
    showStars(cells);
    starNumber_ = cells >= kMaxStars ? kMaxStars : std::max(cells, 0);
    desc_->setText(gradeWord(starNumber_));
}

void RatingBar::handlePan(ui::GestureRecognizer& recognizer)
{
    if (!enable_)
        return;
    const int cells = cellAt(recognizer);
    // Unlike a tap, a drag outside cells 0 to 5 isn't clamped: the last rating stays.
    if (cells >= 0 && cells <= kMaxStars && cells != starNumber_) {
        showStars(cells);
        starNumber_ = cells;
    }
    desc_->setText(gradeWord(starNumber_));
}

int RatingBar::cellAt(const ui::GestureRecognizer& recognizer) const
{
    // Truncation toward zero: a finger just left of the bar still reads cell 0.
    return static_cast<int>(recognizer.locationInView(this).x / starWidth_);
}

void RatingBar::showStars(int cells)
{
    // One extra cell makes up for the blank cell 0: with 50-point cells, 3 gives a width of 200,
    // which uncovers the stars centred at 75, 125 and 175.
    topView_->setFrame(gfx::Rect{0, 0, (cells + 1) * starWidth_, bounds().size.height});
}
