/*
 * Draws a wheel whose brightest spoke is phase_, which a repeating timer moves on while the view
 * animates. startAnimating and stopAnimating create and drop the timer, and drawRect turns the
 * phase into a fading trail.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Painter.h"

#include <cmath>

namespace ui {

namespace {

gfx::Color colorForStyle(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::Gray ? gfx::Color::gray() : gfx::Color::white();
}

double sideForStyle(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}

} // namespace

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorStyle style)
{
    return std::make_shared<ActivityIndicatorView>(style);
}

// Starts hidden, in keeping with a view that is stopped and hides when stopped.
ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View({0, 0, sideForStyle(style), sideForStyle(style)})
    , style_(style)
    , color_(colorForStyle(style))
{
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    // A repeating timer goes on firing until it is invalidated, so it is ended along with the
    // view.
    if (timer_)
        timer_->invalidate();
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    style_ = style;
    // Replaces a colour given through setColor; the frame keeps its size.
    color_ = colorForStyle(style);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    if (!animating_)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    if (animating_)
        return;
    animating_ = true;
    setHidden(false);
    // Held weakly so the timer does not keep the view alive; if the view is gone, the timer ends
    // itself.
    std::weak_ptr<ActivityIndicatorView> weak = std::static_pointer_cast<ActivityIndicatorView>(sharedView());
    timer_ = fnd::Timer::scheduled(1.0 / 12, true, [weak](fnd::Timer& timer) {
        if (auto view = weak.lock())
            view->phase_ = (view->phase_ + 1) % 12;
        else
            timer.invalidate();
    });
}

void ActivityIndicatorView::stopAnimating()
{
    if (!animating_)
        return;
    animating_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (hidesWhenStopped_)
        setHidden(true);
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const
{
    const double side = sideForStyle(style_);
    return {side, side};
}

void ActivityIndicatorView::drawRect(gfx::Painter& painter, const gfx::Rect& rect)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const gfx::Point center = rect.center();
    painter.setLineCap(gfx::LineCap::Round);
    painter.setLineWidth(std::max(1.5, radius / 4.5));
    for (int spoke = 0; spoke < 12; ++spoke) {
        // Spoke 0 points straight up, and each next one is 30 degrees further round.
        const double angle = spoke * M_PI / 6 - M_PI / 2;
        // Steps since the spoke was brightest; adding 12 keeps the remainder from going negative.
        // With phase 2, spoke 5 has age 9 and is drawn at 4/13 of the colour's alpha. The oldest,
        // age 11, keeps 2/13 and so never vanishes.
        const int age = (phase_ - spoke + 12) % 12;
        painter.setStrokeColor(color_.withAlpha(color_.alpha * (1.0 - age / 13.0)));
        painter.strokeLine({center.x + std::cos(angle) * radius * 0.5, center.y + std::sin(angle) * radius * 0.5},
            {center.x + std::cos(angle) * radius * 0.95, center.y + std::sin(angle) * radius * 0.95});
    }
}

std::vector<std::string> ActivityIndicatorView::describedState() const
{
    return {animating_ ? "animating" : "stopped"};
}

} // namespace ui
