/*
 * Lays out hot keywords as wrapping rows of buttons and reports the keyword of a tapped one. The
 * height calculation and the building of the buttons share one placement routine, so they agree as
 * long as both get the same entries and screen width. A tap runs from the button's action through
 * a weak reference to the cell, and from there to the delegate.
 */
#include "search/HotSearchCell.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// A missing or null key gives an empty keyword instead of dropping the entry, so each entry still
// gets a place and the indexes of entries and places match.
std::string keywordOf(const fnd::Value& entry)
{
    const auto* key = fnd::member(entry, "hotSearchKey");
    return key && !key->is_null() ? fnd::stringValue(*key) : std::string();
}

} // namespace

std::shared_ptr<HotSearchCell> HotSearchCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<HotSearchCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->contentView();
    return cell;
}

HotSearchCell::HotSearchCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

double HotSearchCell::widthForString(const std::string& text, double fontSize)
{
    return gfx::TextMeasurer::current()->sizeOfText(text, gfx::Font::helvetica(fontSize), 320).width;
}

// On a 320-point screen the limit is 305. Texts 60, 100 and 70 wide give buttons of 90, 130 and
// 100: the first two start at x 15 and 110, the third would span 245 to 345 and so moves to x 15,
// y 37.
std::vector<HotSearchCell::Place> HotSearchCell::placesFor(const fnd::Value& entries)
{
    std::vector<Place> places;
    if (!entries.is_array())
        return places;
    const double limit = ui::Screen::main().bounds().size.width - 15;
    // As if a button of no size stood at (10, 5) before the first.
    Place previous { 10, 5, 0 };
    for (const auto& entry : entries) {
        Place place { previous.x + previous.width + 5, previous.y, widthForString(keywordOf(entry), kFontSize) + 30 };
        // A keyword wider than the row stays alone on its own row rather than leaving one empty.
        if (place.x + place.width >= limit && place.x > 15) {
            place.x = 15;
            place.y = previous.y + kRowStep;
        }
        places.push_back(place);
        previous = place;
    }
    return places;
}

double HotSearchCell::heitForCell(const fnd::Value& entries)
{
    const auto places = placesFor(entries);
    if (places.empty())
        return 10;
    // Rows only go downwards, so the last place is also the lowest: with two rows, 37 + 27 + 5 =
    // 69.
    return places.back().y + kButtonHeight + 5;
}

void HotSearchCell::cellSetlistDataView(const fnd::Value& entries)
{
    // The cell can be filled again, and the previous buttons would otherwise stay on screen among
    // the new ones.
    for (const auto& button : buttons_)
        button->removeFromSuperview();
    buttons_.clear();
    arrList_ = entries.is_array() ? entries : fnd::Value::array();
    const auto places = placesFor(arrList_);
    // The cell owns its buttons and they own their actions, so a strong reference here would form
    // a cycle and keep the cell alive.
    std::weak_ptr<HotSearchCell> weak = std::static_pointer_cast<HotSearchCell>(sharedView());
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom, { places[i].x, places[i].y, places[i].width, kButtonHeight });
        button->setTitle(keywordOf(arrList_[i]));
        button->titleLabel()->setFont(gfx::Font::helvetica(kFontSize));
        button->setTitleColor(gfx::Color::fromRgb255(85, 85, 85));
        button->setBackgroundColor(gfx::Color::white());
        button->setCornerRadius(4);
        button->setBorderWidth(1);
        button->setBorderColor(gfx::Color::fromRgb255(239, 239, 239));
        button->setClipsToBounds(true);
        button->setTag(static_cast<int>(i));
        button->addAction(
            [weak](ui::Control& control) {
                if (auto self = weak.lock())
                    self->hotSearchBtnClick(static_cast<const ui::Button&>(control));
            },
            ui::ControlEvent::TouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
}

void HotSearchCell::hotSearchBtnClick(const ui::Button& button)
{
    // The keyword comes from the button's own title, not from the entry list; without a delegate
    // the tap does nothing.
    if (auto delegate = hotDeleget())
        delegate->didSelectBtnHot(button.titleForState(ui::ControlState::Normal).value_or(std::string()));
}
