/*
 * Turns one message value into a list row, and works out the row's height from the same value
 * without needing a cell. fill() sets the labels and keeps the id and kind, while the static
 * functions let the table ask for heights before a cell exists. Both sides share summaryHeight(),
 * so the label and its row grow together.
 */
#include "account/MessageNotifyCell.h"

#include "core/BaseViewController.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

namespace {

constexpr double kMessageInfoFontSize = 12;
constexpr double kMessageInfoMeasureWidth = 264;
constexpr const char* kMessageSummaryComma = "，";

std::string messageCellText(const fnd::Value& message, std::string_view key)
{
    const auto* value = fnd::member(message, key);
    return value ? fnd::stringValue(*value) : std::string();
}

// An absent number reads as 0: a message without "isReaded" counts as unread, and one without
// "linkType" is neither of the named kinds.
long long messageCellNumber(const fnd::Value& message, std::string_view key)
{
    const auto* value = fnd::member(message, key);
    return value ? fnd::intValue(*value) : 0;
}

} // namespace

std::shared_ptr<MessageNotifyCell> MessageNotifyCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<MessageNotifyCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

MessageNotifyCell::MessageNotifyCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setBackgroundColor(gfx::Color::white());
    auto& content = *contentView();
    titleLab_ = addCellLabel(content, {14, 6, 200, 22}, 15, gfx::Color::black());
    dateLab_ = addCellLabel(content, {214, 6, 92, 22}, 12, gfx::Color::lightGray(), gfx::TextAlignment::Right);
    infoLab_ = addCellLabel(content, {14, 31, 256, 30}, kMessageInfoFontSize, gfx::Color::fromWhite(0.6));
    infoLab_->setNumberOfLines(0);
    infoLab_->setLineBreakMode(gfx::LineBreakMode::CharWrap);
}

void MessageNotifyCell::fill(const fnd::Value& message)
{
    messageId_ = messageCellText(message, "id");
    messageType_ = messageCellNumber(message, "linkType");
    titleLab_->setText(messageCellText(message, "msgTypeDesc"));
    dateLab_->setText(fnd::utf16Prefix(messageCellText(message, "auditTime"), 10));
    const auto frame = infoLab_->frame();
    // Set on every fill because a reused cell still has the height of its previous message.
    infoLab_->setFrame({frame.x(), frame.y(), frame.width(), summaryHeight(message) + 20});
    infoLab_->setText(shownSummary(message));
    colourTitle(message);
}

void MessageNotifyCell::colourTitle(const fnd::Value& message)
{
    titleLab_->setTextColor(messageCellNumber(message, "isReaded") == 0 ? gfx::Color::black()
                                                                        : gfx::Color::lightGray());
}

double MessageNotifyCell::summaryHeight(const fnd::Value& message)
{
    return BaseViewController::heightForStringFontSizeAndWidth(messageCellText(message, "summary"),
                                                               kMessageInfoFontSize, kMessageInfoMeasureWidth);
}

double MessageNotifyCell::rowHeight(const fnd::Value& message)
{
    // The 60 covers the label's top at 31, the 20 points fill() adds to its height, and 9 left
    // below. A summary 30 high gives a label from 31 to 81 in a row of 90.
    return summaryHeight(message) + 60;
}

std::string MessageNotifyCell::shownSummary(const fnd::Value& message)
{
    auto summary = messageCellText(message, "summary");
    if (messageCellNumber(message, "linkType") != kPlainKind)
        return summary;
    // The comma is matched as its whole byte sequence and the cut falls before its first byte, so
    // no character is split. "A，B" shows "A"; a summary that starts with the comma shows nothing.
    const auto comma = summary.find(kMessageSummaryComma);
    return comma == std::string::npos ? summary : summary.substr(0, comma);
}
