/*
 * Lays out a title and an arrow as one button in two styles, with frames worked out from the
 * measured text. Both title setters run applyTitle first, which styles the label and returns the
 * size they place things by, and then pick offsets by system version. The right-hand style also
 * reads the signed-in user's record on each call, so a changed skin shows the next time a title is
 * set.
 */
#include "views/CommonSelectBtn.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kArrowWidth = 13.5;
constexpr double kArrowHeight = 8.5;

// A name that loads no image gives nothing, and the image view is then set to have no picture.
std::optional<gfx::Image> arrowImage(std::string_view name)
{
    auto image = Common::fileLoadPNGWithName(name);
    if (!image)
        return std::nullopt;
    return *image;
}

bool isSevenOrLater()
{
    return fnd::Device::current().systemVersionNumber() >= 7;
}

bool signedInWithSkinThree()
{
    auto session = UserDataManager::sharedUserDataManager();
    if (!session->isLogin())
        return false;
    // The pointer below is looked up in this record, so the record is held in a local that
    // outlives it.
    const fnd::Value record = session->getUserData();
    const fnd::Value* skin = fnd::member(record, "skin");
    return skin && fnd::stringValue(*skin) == "3";
}

} // namespace

std::shared_ptr<CommonSelectBtn> CommonSelectBtn::initWithFrame(const gfx::Rect& frame)
{
    auto button = std::make_shared<CommonSelectBtn>(frame);
    button->addSubview(button->titleLa_);
    button->addSubview(button->imview_);
    return button;
}

CommonSelectBtn::CommonSelectBtn(const gfx::Rect& frame)
    : ui::Button(ui::ButtonType::Custom, frame)
{
    titleLa_ = ui::Label::create(gfx::Rect{15, -18, 0, 0});
    imview_ = ui::ImageView::create(gfx::Rect{0, 8, kArrowWidth, kArrowHeight});
    imview_->setImage(arrowImage("arrow_downslc"));
    imview_->setHighlightedImage(arrowImage("arrow_downslc"));
}

void CommonSelectBtn::setTile(const std::string& title)
{
    const gfx::Size size = applyTitle(title);
    const bool seven = isSevenOrLater();
    titleLa_->setFrame(gfx::Rect{seven ? -10.0 : 0.0, -10, size.width, size.height});
    titleLa_->setTextColor(gfx::Color::fromRgb255(0, 153, 252));
    // The arrow starts 4 points past the label's right edge. A title 60 wide spans -10 to 50 with
    // the arrow at 54 on version 7 and later, and 0 to 60 with the arrow at 64 before that.
    if (seven)
        imview_->setFrame(gfx::Rect{size.width + 4 - 10, -4, kArrowWidth, kArrowHeight});
    else
        imview_->setFrame(gfx::Rect{size.width + 4, -3, kArrowWidth, kArrowHeight});
}

void CommonSelectBtn::setRightTitle(const std::string& title)
{
    const gfx::Size size = applyTitle(title);
    const bool seven = isSevenOrLater();
    // The right edge is fixed and longer titles grow to the left. At 60 wide on version 7, x is 30
    // - 60 = -30, so the text ends at 30, 2 points before the arrow at 32; earlier systems use 20
    // and 22.
    titleLa_->setFrame(gfx::Rect{(seven ? 30.0 : 20.0) - size.width, 13, size.width, size.height});
    titleLa_->setTextColor(gfx::Color::white());
    imview_->setFrame(seven ? gfx::Rect{32, 17, kArrowWidth, kArrowHeight} : gfx::Rect{22, 20, kArrowWidth, kArrowHeight});
    if (signedInWithSkinThree()) {
        titleLa_->setTextColor(gfx::Color::black());
        imview_->setImage(arrowImage("arrow_downslc_black"));
        imview_->setHighlightedImage(arrowImage("arrow_downslc_black"));
    } else {
        // A sign-out since the last title brings the white style back.
        imview_->setImage(arrowImage("arrow_downslc"));
        imview_->setHighlightedImage(arrowImage("arrow_downslc"));
    }
}

std::string CommonSelectBtn::displayedText() const
{
    return titleLa_->text();
}

gfx::Size CommonSelectBtn::applyTitle(const std::string& title)
{
    // The label and the measurement must share this font, or the frames built from the result
    // would not fit the text.
    const gfx::Font font = gfx::Font::helvetica(16);
    titleLa_->setText(title);
    titleLa_->setFont(font);
    gfx::TextLayoutOptions limits;
    limits.maxWidth = kMaxTitleWidth;
    limits.maxHeight = kMaxTitleHeight;
    const gfx::Size measured = gfx::TextMeasurer::current()->measure(title, font, limits).size;
    titleLa_->setTextAlignment(gfx::TextAlignment::Center);
    titleLa_->setBackgroundColor(gfx::Color::clear());
    titleLa_->setHighlightedTextColor(gfx::Color::fromRgb255(128, 128, 128));
    return measured;
}
