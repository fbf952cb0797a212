/*
 * Draws one tab and turns touches on it into a tap. A touch that begins on an enabled item starts
 * tracking, and one that ends inside passes the item to the bar, which reports it. The button
 * keeps no copy of selection, colours or texts: each drawing reads them from the item and the bar,
 * and the weak link to the bar means both have fallbacks for when it is gone.
 */
#include "platform/ui/TabBarButton.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/ImageTint.h"

#include <algorithm>

namespace ui {

namespace {

const gfx::Color unselectedColor = gfx::Color::fromRgb255(146, 146, 146);
const gfx::Color badgeColor = gfx::Color::fromRgb255(255, 59, 48);
constexpr double imageTop = 4;
constexpr double imageSide = 30;
constexpr double titleHeight = 13;

} // namespace

TabBarButton::TabBarButton(std::weak_ptr<TabBar> bar, std::shared_ptr<TabBarItem> item)
    : bar_(std::move(bar)), item_(std::move(item))
{
}

bool TabBarButton::isSelected() const
{
    auto bar = bar_.lock();
    return bar && bar->selectedItem() == item_;
}

void TabBarButton::touchesBegan(const TouchSet&, const Event&)
{
    // A disabled item does not start tracking, so the matching end of the touch is ignored.
    tracking_ = item_->isEnabled();
}

void TabBarButton::touchesEnded(const TouchSet& touches, const Event&)
{
    if (!tracking_)
        return;
    // The tap may lead to new items being set, which drops this button from the bar; this
    // reference keeps it alive until the method returns.
    auto self = sharedView();
    tracking_ = false;
    // One touch lifted outside the button is enough to drop the tap.
    for (const auto& touch : touches) {
        if (!bounds().contains(touch->locationInView(this)))
            return;
    }
    if (auto bar = bar_.lock())
        bar->itemTapped(*item_);
}

void TabBarButton::touchesCancelled(const TouchSet&, const Event&)
{
    tracking_ = false;
}

void TabBarButton::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    auto bar = bar_.lock();
    const bool selected = isSelected();
    const gfx::Color tint = bar ? bar->tintColor() : defaultTintColor();
    const gfx::Color plain = bar && bar->unselectedItemTintColor() ? *bar->unselectedItemTintColor() : unselectedColor;
    const gfx::Color color = selected ? tint : plain;
    const gfx::Rect area = bounds();

    if (selected && bar && bar->selectionIndicatorImage())
        painter.drawImage(*bar->selectionIndicatorImage(), area);

    std::optional<gfx::Image> image;
    // Finished images work as a pair: once either is set, the plain images are ignored, and a
    // state whose finished image is missing shows no image.
    if (item_->finishedSelectedImage() || item_->finishedUnselectedImage()) {
        image = selected ? item_->finishedSelectedImage() : item_->finishedUnselectedImage();
    } else {
        auto source = selected && item_->selectedImage() ? item_->selectedImage() : item_->image();
        if (source)
            image = internal::tintedImage(*source, color);
    }
    // Without an image this square still stands, because the badge is placed from it.
    gfx::Rect imageRect{area.midX() - imageSide / 2, imageTop, imageSide, imageSide};
    if (image) {
        gfx::Size size = image->size();
        if (size.width > imageSide || size.height > imageSide) {
            // Larger images shrink in proportion and smaller ones keep their size. A 60 by 40
            // image gets scale min(0.5, 0.75) = 0.5, so it becomes 30 by 20 and is drawn at y = 4
            // + (30 - 20) / 2 = 9.
            const double scale = std::min(imageSide / size.width, imageSide / size.height);
            size = {size.width * scale, size.height * scale};
        }
        imageRect = {area.midX() - size.width / 2, imageTop + (imageSide - size.height) / 2, size.width, size.height};
        painter.drawImage(*image, imageRect);
    }

    if (item_->title()) {
        const auto attributes = item_->titleTextAttributes(selected ? ControlState::Selected : ControlState::Normal);
        gfx::TextStyle style;
        style.font = attributes.font.value_or(gfx::Font::systemFont(10));
        style.color = attributes.color.value_or(color);
        style.alignment = gfx::TextAlignment::Center;
        style.maxLines = 1;
        style.lineBreak = gfx::LineBreakMode::TruncateTail;
        // On a bar 49 high the title starts at 49 - 13 - 2 = 34, just where the image square ends.
        painter.drawText(*item_->title(), {area.x(), area.maxY() - titleHeight - 2, area.width(), titleHeight}, style);
    }

    if (const auto& badge = item_->badgeValue()) {
        const gfx::Font font = gfx::Font::systemFont(13);
        const gfx::Size text = gfx::TextMeasurer::current()->sizeOfLine(*badge, font);
        const double height = 18;
        // The width does not fall below the height, so short texts give a circle: text 6 wide
        // gives max(18, 16) = 18, text 20 wide gives 30.
        const double width = std::max(height, text.width + 10);
        // The badge overlaps the right edge of the image by 6.
        const gfx::Rect mark{imageRect.maxX() - 6, 2, width, height};
        painter.setFillColor(badgeColor);
        painter.fillRoundedRect(mark, height / 2);
        gfx::TextStyle style;
        style.font = font;
        style.color = gfx::Color::white();
        style.alignment = gfx::TextAlignment::Center;
        style.maxLines = 1;
        painter.drawText(*badge, {mark.x(), mark.y() + (height - text.height) / 2, mark.width(), text.height}, style);
    }
}

std::string TabBarButton::displayedText() const
{
    return item_->title().value_or("");
}

std::vector<std::string> TabBarButton::describedState() const
{
    auto state = View::describedState();
    if (isSelected())
        state.push_back("selected");
    if (item_->badgeValue())
        state.push_back("badge=" + *item_->badgeValue());
    if (!item_->isEnabled())
        state.push_back("disabled");
    return state;
}

} // namespace ui
