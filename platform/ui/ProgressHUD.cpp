/*
 * Covers a host view with a dark box holding a spinner or custom view and two text labels, and
 * fades it in and out. Showing stamps the clock; hiding compares that stamp with the minimum show
 * time, then either fades at once or comes back later. A shared generation counter links these
 * steps: show and hideNow raise it, and a delayed step goes on only if the number it captured
 * still matches. Setters just store values and request layout, which copies them into the subviews
 * and sizes the box from them.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double padding = 4;
constexpr double boxRadius = 10;

} // namespace

std::shared_ptr<ProgressHUD> ProgressHUD::create(const std::shared_ptr<View>& host)
{
    // The host's bounds are in its content coordinates: a scrolled host still has it in view.
    return std::make_shared<ProgressHUD>(host ? host->bounds() : gfx::Rect{});
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& host, bool animated)
{
    auto hud = create(host);
    if (host)
        host->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const View& host)
{
    const auto& subviews = host.subviews();
    // Searches from the back of the list because later subviews lie in front. Direct children
    // alone are looked at, so an overlay deeper in the tree is not found.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it))
            return hud;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(const View& host, bool animated)
{
    auto hud = HUDForView(host);
    if (!hud)
        return false;
    // The flag stays set on the overlay after this call. The true returned below means an overlay
    // was found; its hide may still be waiting for the minimum show time.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

ProgressHUD::ProgressHUD(const gfx::Rect& frame)
    : View(frame)
{
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // Starts hidden, so adding the overlay to a host shows nothing until show runs.
    View::setHidden(true);
}

ProgressHUD::~ProgressHUD() = default;

void ProgressHUD::ensureSubviews()
{
    // The three subviews are made together, so the label stands for all of them. Both show and
    // layoutSubviews call this, as either may come first.
    if (label_)
        return;
    spinner_ = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    addSubview(spinner_);
    label_ = Label::create();
    label_->setFont(gfx::Font::boldSystemFont(16));
    label_->setTextColor(gfx::Color::white());
    label_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(label_);
    detailsLabel_ = Label::create();
    detailsLabel_->setFont(gfx::Font::boldSystemFont(12));
    detailsLabel_->setTextColor(gfx::Color::white());
    detailsLabel_->setTextAlignment(gfx::TextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
    addSubview(detailsLabel_);
}

void ProgressHUD::setMode(ProgressHUDMode mode)
{
    mode_ = mode;
    setNeedsLayout();
}

void ProgressHUD::setLabelText(std::string text)
{
    // The label itself takes the text at the next layout, so a text can be set before the labels
    // exist.
    labelText_ = fnd::utf16Shortened(text, AlertView::kMaxShownLength);
    setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(std::string text)
{
    detailsText_ = fnd::utf16Shortened(text, AlertView::kMaxShownLength);
    setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view)
{
    // The old view is taken out only if it is still a child here; the caller may have moved it to
    // another parent meanwhile.
    if (customView_ && customView_->superview().get() == this)
        customView_->removeFromSuperview();
    customView_ = std::move(view);
    setNeedsLayout();
}

void ProgressHUD::show(bool animated)
{
    auto self = sharedView();
    // Voids a hide that is waiting for the minimum show time or is halfway through its fade, so
    // showing again keeps the overlay up.
    ++generation_;
    ensureSubviews();
    showing_ = true;
    // Showing an overlay that is already up restarts its minimum show time.
    shownAt_ = fnd::Clock::current().now();
    setHidden(false);
    if (auto parent = superview())
        parent->bringSubviewToFront(this);
    if (mode_ == ProgressHUDMode::Indeterminate)
        spinner_->startAnimating();
    if (animated) {
        // Set outside the animation block so that the fade has 0 as its starting point.
        setAlpha(0);
        View::animate(fadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
    setNeedsLayout();
}

void ProgressHUD::hide(bool animated)
{
    if (!showing_)
        return;
    const double shownFor = fnd::Clock::current().now() - shownAt_;
    // With a minimum of 2 seconds and a hide after 0.5, the hide is put off by 1.5 seconds. The
    // captured generation drops it if a show or another hide has gone ahead by then.
    if (minShowTime_ > 0 && shownFor < minShowTime_) {
        const std::uint64_t generation = generation_;
        std::weak_ptr<View> weak = sharedView();
        fnd::RunLoop::main().performAfter(minShowTime_ - shownFor, weak, [weak, generation, animated] {
            auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
            if (hud && hud->generation_ == generation)
                hud->hideNow(animated);
        });
        return;
    }
    hideNow(animated);
}

void ProgressHUD::hide(bool animated, double afterDelay)
{
    std::weak_ptr<View> weak = sharedView();
    fnd::RunLoop::main().performAfter(afterDelay, weak, [weak, animated] {
        if (auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock()))
            hud->hide(animated);
    });
}

void ProgressHUD::hideNow(bool animated)
{
    // Raising the counter also cancels an earlier postponed hide or an older fade's completion, so
    // of several overlapping hides just the latest one finishes.
    const std::uint64_t generation = ++generation_;
    if (!animated) {
        finishHide(generation);
        return;
    }
    std::weak_ptr<View> weak = sharedView();
    View::animate(fadeDuration, [this] { setAlpha(0); }, [weak, generation](bool) {
        if (auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock()))
            hud->finishHide(generation);
    });
}

void ProgressHUD::finishHide(std::uint64_t generation)
{
    if (generation != generation_)
        return;
    // Keeps the overlay alive to the end of the method, since leaving the super view may release
    // its last other owner.
    auto self = sharedView();
    showing_ = false;
    setHidden(true);
    // Undoes the fade once the overlay is hidden, so the alpha of 0 does not linger.
    setAlpha(1);
    if (spinner_)
        spinner_->stopAnimating();
    if (removesOnHide_)
        removeFromSuperview();
    if (onHidden) {
        // Runs a copy, so the handler may replace or clear onHidden while it is running.
        auto handler = onHidden;
        handler();
    }
}

gfx::Size ProgressHUD::contentSize() const
{
    // Two margins are the box's own and two keep it off the overlay's edges: 320 wide with a
    // margin of 20 leaves 240 for content, in a box of at most 280.
    const double maxWidth = std::max(0.0, bounds().width() - 4 * margin_);
    double width = 0;
    double height = 0;
    auto add = [&](gfx::Size size) {
        if (size.width <= 0 && size.height <= 0)
            return;
        width = std::max(width, std::min(size.width, maxWidth));
        // Padding goes between parts, not before the first: heights of 37 and 20 give 37 + 4 + 20
        // = 61.
        height += (height > 0 ? padding : 0) + size.height;
    };
    if (mode_ == ProgressHUDMode::Indeterminate && spinner_)
        add(spinner_->sizeThatFits({0, 0}));
    else if (mode_ == ProgressHUDMode::CustomView && customView_)
        add(customView_->bounds().size);
    if (!labelText_.empty() && label_)
        add(label_->sizeThatFits({0, 0}));
    if (!detailsText_.empty() && detailsLabel_)
        add(detailsLabel_->textSizeInWidth(maxWidth, 0));
    return {width, height};
}

gfx::Rect ProgressHUD::boxFrame() const
{
    const gfx::Size content = contentSize();
    const gfx::Rect area = bounds();
    const double width = content.width + 2 * margin_;
    const double height = content.height + 2 * margin_;
    // Content of 100 by 61 with a margin of 20 makes a box of 140 by 101; without offsets in a 320
    // by 480 overlay it starts at 90, 189.5.
    return {area.midX() + xOffset_ - width / 2, area.midY() + yOffset_ - height / 2, width, height};
}

void ProgressHUD::layoutSubviews()
{
    ensureSubviews();
    // The texts go in before boxFrame is called, because the box is measured through these labels.
    label_->setText(labelText_);
    label_->setHidden(labelText_.empty());
    detailsLabel_->setText(detailsText_);
    detailsLabel_->setHidden(detailsText_.empty());
    spinner_->setHidden(mode_ != ProgressHUDMode::Indeterminate || !showing_);
    if (customView_) {
        if (mode_ == ProgressHUDMode::CustomView && customView_->superview().get() != this)
            addSubview(customView_);
        customView_->setHidden(mode_ != ProgressHUDMode::CustomView);
    }

    const gfx::Rect box = boxFrame();
    const double maxWidth = std::max(0.0, bounds().width() - 4 * margin_);
    double y = box.y() + margin_;
    // Stacks the parts downwards by advancing y. The order and width limit below must match
    // contentSize, or the parts would not fit the box drawn from it.
    auto place = [&](View& view, gfx::Size size) {
        size.width = std::min(size.width, maxWidth);
        view.setFrame({box.midX() - size.width / 2, y, size.width, size.height});
        y += size.height + padding;
    };
    if (mode_ == ProgressHUDMode::Indeterminate)
        place(*spinner_, spinner_->sizeThatFits({0, 0}));
    else if (mode_ == ProgressHUDMode::CustomView && customView_)
        place(*customView_, customView_->bounds().size);
    if (!labelText_.empty())
        place(*label_, label_->sizeThatFits({0, 0}));
    if (!detailsText_.empty())
        place(*detailsLabel_, detailsLabel_->textSizeInWidth(maxWidth, 0));
}

void ProgressHUD::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    if (dimBackground_) {
        painter.setFillColor(gfx::Color::black().withAlpha(0.5));
        painter.fillRect(bounds());
    }
    // Over the dimmed background the two layers add up: 0.5 and then 0.8 let a tenth of the host
    // through.
    painter.setFillColor(gfx::Color::black().withAlpha(0.8));
    painter.fillRoundedRect(boxFrame(), boxRadius);
}

std::vector<std::string> ProgressHUD::describedState() const
{
    auto state = View::describedState();
    if (showing_)
        state.push_back("showing");
    return state;
}

} // namespace ui
