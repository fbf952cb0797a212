/*
 * Builds a zero-sized button whose arrow and title are subviews placed by fixed offsets, partly at
 * negative coordinates. create() adds the arrow and setTile() the title beside it; each reads the
 * stored colour flag anew, so a flag changed in between gives them different colours.
 */
#include "core/CommonBackBtn.h"

#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

bool barTextIsWhite()
{
    return Common::boolFromUserDefaults("rightBarBtnColorIsWhite");
}

bool isSystem7OrLater()
{
    return fnd::Device::current().systemVersionNumber() >= 7;
}

} // namespace

std::shared_ptr<CommonBackBtn> CommonBackBtn::create()
{
    // The constructor alone gives a button without an arrow; addArrow() runs once the object
    // exists.
    auto button = std::make_shared<CommonBackBtn>();
    button->addArrow();
    return button;
}

CommonBackBtn::CommonBackBtn()
    : ui::Button(ui::ButtonType::Custom)
{
}

void CommonBackBtn::addArrow()
{
    arrow_ = ui::ImageView::create(isSystem7OrLater() ? gfx::Rect {-8, -8, 10, 16.5} : gfx::Rect {0, -10, 12.5, 20.5});
    // Without the picture, the image view is still added, only empty.
    if (auto image = Common::fileLoadPNGWithName(barTextIsWhite() ? "ico_backon" : "ico_backon2"))
        arrow_->setImage(*image);
    addSubview(arrow_);
}

void CommonBackBtn::setTile(const std::string& text)
{
    const gfx::Font font = gfx::Font::helvetica(17);
    const double width = gfx::TextMeasurer::current()->sizeOfLine(text, font).width;
    const double height = ui::Screen::main().bounds().height() == 568 ? 44 : 40;
    // The left edge clears the arrow: it ends at x 2 (-8 + 10) with the title at 3, or at 12.5
    // with the title at 15.
    auto label = ui::Label::create({isSystem7OrLater() ? 3.0 : 15.0, -21, width, height});
    label->setText(text);
    label->setFont(font);
    label->setTextColor(barTextIsWhite() ? gfx::Color::white() : gfx::Color::black());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::clear());
    label->setHighlightedTextColor(gfx::Color::gray());
    addSubview(label);
    titleLa_ = std::move(label);
    // The button itself has no size, so a tap by the title must find the button by its label.
    setAccessibilityLabel(text);
}
