/*
 * Puts a modal card over a screen: a half-transparent layer, then a card with a picture, an
 * optional text and a column of buttons. The membership variant only fills a Card and passes it to
 * the general show(), which does all the building. Neither a button nor a tap on the layer closes
 * anything here; the opener does that with remove().
 */
#include "views/MemberPopupView.h"

#include "core/Common.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

namespace {

constexpr double kCardWidth = 280;
constexpr double kMemberPopupButtonHeight = 34;
constexpr double kGap = 5;

std::shared_ptr<ui::View> rule(double y)
{
    auto line = ui::View::create({10, y, 260, 0.5});
    line->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    return line;
}

std::shared_ptr<ui::Button> cardButton(double y, const std::string& title, gfx::Color colour, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, y, kCardWidth, kMemberPopupButtonHeight});
    button->setTitle(title, ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::helvetica(13));
    button->setTitleColor(colour, ui::ControlState::Normal);
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

} // namespace

std::shared_ptr<ui::View> MemberPopupView::show(ui::View& screenView, std::function<void()> onJoin,
                                                std::function<void()> onCancel, const Offer& offer)
{
    Card card;
    card.picture = offer.picture;
    card.text = offer.text;
    // onCancel is copied here and moved only in the next statement, so both the button and the
    // dimming layer get it.
    card.buttons = { { offer.joinTitle, kGold, std::move(onJoin) }, { "返回", kGrey, onCancel } };
    return show(screenView, std::move(card), std::move(onCancel));
}

std::shared_ptr<ui::View> MemberPopupView::show(ui::View& screenView, Card spec, std::function<void()> onDimTap)
{
    auto dim = ui::View::create(screenView.frame());
    dim->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    dim->setUserInteractionEnabled(true);
    auto dimTap = ui::TapGestureRecognizer::create();
    dimTap->addAction([onDimTap = std::move(onDimTap)](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureRecognizerState::Ended && onDimTap)
            onDimTap();
    });
    dim->addGestureRecognizer(dimTap);
    // The card is added to the screen after the layer, not inside it, so it lies on top and a tap
    // on the card does not count as a tap on the layer.
    screenView.addSubview(dim);

    auto card = ui::View::create({20, 150, kCardWidth, spec.height});
    card->setBackgroundColor(gfx::Color::white());
    card->setCornerRadius(4);
    card->setClipsToBounds(true);
    card->setUserInteractionEnabled(true);
    card->setTag(kCardTag);
    screenView.addSubview(card);

    auto picture = ui::ImageView::create(gfx::Rect{0, 0, kCardWidth, 80});
    // A picture that cannot be loaded leaves the view blank, yet its 80 points still count in the
    // layout.
    if (auto image = Common::fileLoadPNGWithName(spec.picture))
        picture->setImage(*image);
    card->addSubview(picture);
    double top = picture->frame().maxY() + kGap;
    if (!spec.text.empty()) {
        auto text = ui::Label::create({10, 80, 260, 50});
        text->setBackgroundColor(gfx::Color::white());
        text->setFont(gfx::Font::helvetica(13));
        text->setTextColor(kGrey);
        text->setNumberOfLines(spec.textLines);
        text->setLineBreakMode(gfx::LineBreakMode::CharWrap);
        text->setText(spec.text);
        card->addSubview(text);
        top = text->frame().maxY() + kGap;
    }
    // With a text, the label ends at 130 and top starts at 135: lines at 130 and 169, buttons at
    // 135 and 174, the second ending at 208 within the default height of 215. A third would end at
    // 247 and be clipped unless the height is raised.
    for (auto& button : spec.buttons) {
        card->addSubview(rule(top - kGap));
        card->addSubview(cardButton(top, button.title, button.colour, std::move(button.action)));
        top += kMemberPopupButtonHeight + kGap;
    }
    return dim;
}

// The card is found by its tag in the screen's view, so it goes even when the layer pointer is
// null.
void MemberPopupView::remove(ui::View& screenView, const std::shared_ptr<ui::View>& dimmingLayer)
{
    if (dimmingLayer)
        dimmingLayer->removeFromSuperview();
    if (auto card = screenView.viewWithTag(kCardTag))
        card->removeFromSuperview();
}
