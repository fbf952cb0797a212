/*
 * Builds the top of a question view, measures bold text and names the radio picture of a chosen
 * answer. The functions share no state and can be called in any order.
 */
#include "assessment/QuestionParts.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"

namespace QuestionParts {

void addBandAndBadge(ui::View& question, double width, const std::string& number)
{
    auto band = ui::View::create({ 0, 0, width, 5 });
    band->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    question.addSubview(band);

    auto badge = ui::Label::create({ 15, 15, 20, 20 });
    badge->setBackgroundColor(gfx::Color::fromRgb255(84, 102, 139));
    badge->setText(number);
    badge->setTextColor(gfx::Color::white());
    badge->setFont(gfx::Font::helvetica(12));
    badge->setTextAlignment(gfx::TextAlignment::Center);
    // Half of the 20-point side, which makes the square label a circle; the clipping keeps its
    // background inside the rounded corners.
    badge->setCornerRadius(10);
    badge->setClipsToBounds(true);
    question.addSubview(badge);
}

double boldTextHeight(const std::string& text, double fontSize, double width)
{
    return gfx::TextMeasurer::current()
        ->measure(text, gfx::Font::helveticaBold(fontSize), { width, gfx::LineBreakMode::WordWrap })
        .size.height;
}

std::string selectedRadioName()
{
    // A missing or null skin reads as 0 and so ends as 1 below. A stored 3 gives "radio_on_3", a
    // stored 7 gives "radio_on_1".
    const fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    const fnd::Value* skin = fnd::member(record, "skin");
    long long number = skin && !skin->is_null() ? fnd::intValue(*skin) : 0;
    // Only four skins have a picture; anything else would leave the chosen row blank.
    if (number < 1 || number > 4)
        number = 1;
    return "radio_on_" + std::to_string(number);
}

} // namespace QuestionParts
