/*
 * Shows one invitation record as a line of text with its time below. Cells must come from create,
 * because the constructor adds no labels and fill uses both without a null test.
 */
#include "share/InviteTableViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace {

std::string textOf(const fnd::Value& record, const char* key)
{
    const auto* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<InviteTableViewCell> InviteTableViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<InviteTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->addLabels();
    return cell;
}

InviteTableViewCell::InviteTableViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
}

void InviteTableViewCell::addLabels()
{
    timeLab_ = ui::Label::create({ 0, 30, 310, 12 });
    timeLab_->setFont(gfx::Font::helvetica(14));
    timeLab_->setTextColor(gfx::Color::gray());
    timeLab_->setTextAlignment(gfx::TextAlignment::Right);
    timeLab_->setBackgroundColor(gfx::Color::clear());
    addSubview(timeLab_);

    // Overlaps the time label between y 30 and 35; the clear backgrounds let both texts show.
    contentLab_ = ui::Label::create({ 5, 0, 315, 35 });
    contentLab_->setFont(gfx::Font::helvetica(15));
    contentLab_->setTextColor(gfx::Color::gray());
    contentLab_->setBackgroundColor(gfx::Color::clear());
    addSubview(contentLab_);
}

std::string InviteTableViewCell::contentText(const fnd::Value& record)
{
    const auto* type = fnd::member(record, "inviteType");
    const auto name = textOf(record, "userName");
    // With userName "Li", inviteType 1 gives "已被 Li 成功邀请"; another or missing type gives "已邀请 Li".
    return type && fnd::intValue(*type) == 1 ? "已被 " + name + " 成功邀请" : "已邀请 " + name;
}

void InviteTableViewCell::fill(const fnd::Value& record)
{
    // Both texts are set on every fill, so a reused cell shows an empty time, not the previous
    // record's, when "createTime" is missing.
    contentLab_->setText(contentText(record));
    timeLab_->setText(textOf(record, "createTime"));
}
