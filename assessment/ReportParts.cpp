/*
 * Makes the labels, rules and bars that report pages are stacked from. Most of the functions that
 * add text or a rule take a top and return a bottom, so a page grows by feeding each result, plus
 * a gap, into the next call. Paragraph height is known only once the text is set, so
 * setParagraphText() does the fitting, and addParagraph(), addAdvice() and addIntroduction() build
 * on it.
 */
#include "assessment/ReportParts.h"

#include "core/Common.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"

#include <algorithm>

namespace ReportParts {

gfx::Color accent()
{
    return gfx::Color::fromRgb255(84, 102, 139);
}

std::shared_ptr<ui::LinkLabel> paragraph(double x, double y, double width, double fontSize)
{
    auto label = ui::LinkLabel::create({ x, y, width, 21 });
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::helvetica(fontSize));
    label->setTextColor(gfx::Color::darkGray());
    label->setLineSpacing(4);
    label->setVerticalAlignment(ui::VerticalAlignment::Top);
    label->setUnderlinesLinks(false);
    label->setLinkColor(std::nullopt);
    return label;
}

double setParagraphText(ui::LinkLabel& label, const std::string& text, const std::vector<ui::TextRange>& accents)
{
    ui::AttributedString attributed(text);
    attributed.setLineSpacing(4);
    for (const auto& range : accents)
        attributed.setColor(accent(), range.location, range.length);
    // The text has to be in the label before fittedHeight() is asked, as the height depends on it.
    // An empty text gets height 0, so the returned bottom equals the top.
    label.setAttributedText(std::move(attributed));
    auto frame = label.frame();
    frame.size.height = text.empty() ? 0 : label.fittedHeight(frame.width());
    label.setFrame(frame);
    return frame.maxY();
}

double addParagraph(ui::View& parent, double x, double y, double width, const std::string& text,
                    const std::vector<ui::TextRange>& accents, double fontSize)
{
    auto label = paragraph(x, y, width, fontSize);
    parent.addSubview(label);
    return setParagraphText(*label, text, accents);
}

double addAdvice(ui::View& page, double y, double width, const std::string& text)
{
    double buttonTop = y + 20;
    for (const auto& line : fnd::split(text, "\n")) {
        const double bottom = addParagraph(page, 10, y, width, line);
        y = bottom + 10;
        buttonTop = bottom + 30;
    }
    return buttonTop;
}

std::shared_ptr<ui::Label> heading(ui::View& parent, const gfx::Rect& frame, std::string text, bool bold,
                                   double fontSize, std::optional<gfx::Color> colour)
{
    auto label = ui::Label::create(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(bold ? gfx::Font::helveticaBold(fontSize) : gfx::Font::helvetica(fontSize));
    label->setTextColor(colour.value_or(gfx::Color::black()));
    label->setText(std::move(text));
    parent.addSubview(label);
    return label;
}

double addIntroduction(ui::View& page, double width, const std::string& title, const std::vector<std::string>& paragraphs)
{
    // `width` is the full page width: the texts take 10 off each side, while the rule at the end
    // spans all of it. The title ends at 36, so the first paragraph starts at 51.
    auto label = heading(page, { 10, 15, width - 20, 21 }, title, false, 17, accent());
    double y = label->frame().maxY() + 15;
    for (const auto& text : paragraphs)
        y = addParagraph(page, 10, y, width - 20, text) + 15;
    return addSeparator(page, y, width);
}

double addSeparator(ui::View& parent, double y, double width)
{
    auto line = ui::ImageView::create(gfx::Rect { 0, y, width, 0.5 });
    line->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    parent.addSubview(line);
    return line->frame().maxY();
}

void addScoreBar(ui::View& card, double trackTop, double score, double maximum, const std::string& scoreText)
{
    auto track = ui::View::create({ 20, trackTop, card.frame().width() - 40, 10 });
    track->setBackgroundColor(gfx::Color::fromRgb255(226, 226, 226));
    track->setCornerRadius(5.5);
    card.addSubview(track);
    // Written as a negation so that a NaN maximum stops here too, before the division. The track
    // is already on the card by then.
    if (!(maximum > 0))
        return;
    // A negative score is raised to 0, but nothing caps the top, so the fill stays within the
    // track only for scores up to the maximum. On a card 320 wide the track is 280, and 50 of 100
    // fills 140.
    const double width = std::max(0.0, static_cast<double>(static_cast<float>(score) / static_cast<float>(maximum)))
        * track->frame().width();
    auto fill = ui::View::create({ track->frame().x(), trackTop, width, 10 });
    fill->setBackgroundColor(gfx::Color::fromRgb255(86, 151, 189));
    fill->setCornerRadius(5.5);
    card.addSubview(fill);

    // The callout is centred near the fill's end: a fill ending at 160 puts it from 143 to 176.
    // Its bottom is 2 above the track.
    auto marker = ui::ImageView::create(gfx::Rect { fill->frame().maxX() - 17, trackTop - 22, 33, 20 });
    marker->setBackgroundColor(gfx::Color::clear());
    marker->setImage(Common::packagePicture("tip"));
    auto value = ui::Label::create({ 0, -2, 33, 20 });
    value->setBackgroundColor(gfx::Color::clear());
    value->setFont(gfx::Font::helvetica(13));
    value->setTextColor(gfx::Color::white());
    value->setTextAlignment(gfx::TextAlignment::Center);
    value->setText(scoreText);
    marker->addSubview(value);
    card.addSubview(marker);
}

std::optional<ui::TextRange> throughFirstColon(std::string_view text)
{
    const auto colon = fnd::utf16Find(text, "：");
    if (!colon)
        return std::nullopt;
    // The length is the colon's index plus one, so the colon is included: in "得分：80" it stands at
    // 2 and the range covers 3 units.
    return ui::TextRange { 0, *colon + 1 };
}

double numberOf(const std::string& text)
{
    return fnd::doubleValue(fnd::Value(text));
}

void showNoReport(ui::View& page)
{
    auto label = ui::Label::create({ 0, 0, page.bounds().width(), 21 });
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::helvetica(16));
    label->setTextColor(gfx::Color::gray());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setText(std::string(kNoReport));
    // Setting the centre replaces the origin given at creation; the label sits 64 above the middle
    // of the page's bounds.
    label->setCenter({ page.bounds().width() / 2, page.bounds().height() / 2 - 64 });
    page.addSubview(label);
}

} // namespace ReportParts
