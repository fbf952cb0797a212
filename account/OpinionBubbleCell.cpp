/*
 * Builds and fills the two kinds of conversation bubble from one base class. The constructor
 * places the views from a per-side layout; fill() then resizes the text and its bubble to the
 * entry. The text's height is worked out twice, in rowHeight() for the table and in fill() for the
 * views, so both must keep using the same font size and textWidth(), or rows and bubbles stop
 * matching.
 */
#include "account/OpinionBubbleCell.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "service/UserRequest.h"
#include "views/CellLabel.h"

namespace {

constexpr double kBubbleTextSize = 14;
constexpr double kBubbleTextTop = 41;

// Frames of one side's views before a fill sets the text's size.
struct BubbleLayout {
    gfx::Rect head;
    double headRadius;
    gfx::Rect name;
    gfx::Rect content;
    gfx::Rect bubble;
    gfx::Color background;
};

// Both radii are half the head's side (20 of 40, 18 of 36), which makes the pictures round. The
// service's head is placed from the right edge: on a 320-point screen its x is 268.
BubbleLayout bubbleLayoutOf(OpinionBubbleCell::Side side)
{
    if (side == OpinionBubbleCell::Side::User)
        return {{10, 10, 40, 40}, 20, {65, 15, 180, 20}, {65, kBubbleTextTop, 180, 22}, {58, 10, 193, 60},
                gfx::Color::clear()};
    const double width = ui::Screen::main().bounds().width();
    return {{width - 52, 10, 36, 36}, 18, {18, 15, 235, 20}, {18, kBubbleTextTop, 235, 22}, {13, 10, 245, 60},
            gfx::Color::fromRgb255(248, 248, 248)};
}

// A missing or null member reads as an empty string, so an incomplete entry still fills a cell.
std::string bubbleText(const fnd::Value& entry, std::string_view key)
{
    const auto* value = fnd::member(entry, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

// contentView() already ran in the constructor, before a shared_ptr owned the cell, so settle()
// calls it again here.
std::shared_ptr<OpinionCell> OpinionCell::create()
{
    auto cell = std::make_shared<OpinionCell>();
    settle(*cell);
    return cell;
}

std::shared_ptr<AnswerCell> AnswerCell::create()
{
    auto cell = std::make_shared<AnswerCell>();
    settle(*cell);
    return cell;
}

// The 53 follows from the frames in fill(): the bubble starts at 10 and is 41 plus the text's
// height tall, which leaves 2 points under it. A text 34 high gives a bubble from 10 to 85 in a
// row of 87.
double OpinionBubbleCell::rowHeight(const fnd::Value& entry, Side side)
{
    return BaseViewController::heightForStringFontSizeAndWidth(bubbleText(entry, "content"), kBubbleTextSize,
                                                               textWidth(side))
        + 53;
}

OpinionBubbleCell::OpinionBubbleCell(Side side, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), side_(side)
{
    const auto layout = bubbleLayoutOf(side);
    setBackgroundColor(layout.background);
    auto& content = *contentView();
    auto selected = ui::View::create(bounds());
    selected->setBackgroundColor(gfx::Color::clear());
    setSelectedBackgroundView(std::move(selected));

    bubble_ = ui::View::create(layout.bubble);
    bubble_->setBackgroundColor(gfx::Color::white());
    bubble_->setBorderWidth(1);
    bubble_->setBorderColor(gfx::Color::fromRgb255(242, 242, 242));
    bubble_->setCornerRadius(4);
    bubble_->setClipsToBounds(true);
    content.addSubview(bubble_);

    headImage_ = ui::ImageView::create(layout.head);
    headImage_->setCornerRadius(layout.headRadius);
    headImage_->setClipsToBounds(true);
    content.addSubview(headImage_);

    const auto dark = gfx::Color::fromRgb255(85, 85, 85);
    nickName_ = addCellLabel(content, layout.name, 12, dark);
    content_ = addCellLabel(content, layout.content, kBubbleTextSize, dark);
    content_->setNumberOfLines(0);
    content_->setLineBreakMode(gfx::LineBreakMode::CharWrap);
}

void OpinionBubbleCell::fill(const fnd::Value& entry)
{
    const auto name = bubbleText(entry, "userName");
    const auto time = bubbleText(entry, "dateTime");
    ui::AttributedString line(name + " " + time);
    // Colour ranges count UTF-16 units, not bytes: "我" is one unit but three bytes in UTF-8. With
    // the time "12:30" the name's range is 0 to 1, and the grey one starts at 1 with length 6, the
    // extra unit being the space.
    const auto nameLength = fnd::utf16Length(name);
    line.setColor(gfx::Color::fromRgb255(63, 191, 190), 0, nameLength);
    line.setColor(gfx::Color::fromRgb255(153, 153, 153), nameLength, fnd::utf16Length(time) + 1);
    nickName_->setAttributedText(line);

    const double width = textWidth(side_);
    const auto text = bubbleText(entry, "content");
    const double height = BaseViewController::heightForStringFontSizeAndWidth(text, kBubbleTextSize, width);
    const auto textFrame = content_->frame();
    content_->setFrame({textFrame.x(), textFrame.y(), width, height});
    content_->setText(text);
    const auto bubbleFrame = bubble_->frame();
    bubble_->setFrame({bubbleFrame.x(), bubbleFrame.y(), width + 10, textFrame.y() + height});

    if (side_ == Side::User)
        headImage_->setImage(*UserRequest::getUserImage());
    else if (auto picture = Common::fileLoadPNGWithName("severhead"))
        headImage_->setImage(*picture);
    else
        headImage_->setImage(std::nullopt);
}
