/*
 * Builds the row's views once in the constructor and leaves everything that depends on an entry to
 * fill, which may run many times on the same cell. The texts go in first, then the measured width
 * of the job name decides where the badge sits, and the applied mark follows the badge. The check
 * box and the applied mark exclude each other: an entry shows one or the other.
 */
#include "jobs/SendResumeCell.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

namespace {

constexpr double kNameX = 45;
// The largest x a badge may take from the name's width; beyond it the badge goes to kBadgeFallback
// and the name is cut.
constexpr double kBadgeLimit = 265;
constexpr double kBadgeFallback = 275;

// A picture that can't be loaded becomes an empty optional, so the view is left without an image
// and the row still works.
std::optional<gfx::Image> sendResumeCellPicture(const char* name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

// A missing member gives an empty text, so the label is cleared and can't keep the text of the
// entry shown before.
std::string sendResumeCellMemberText(const fnd::Value& entry, std::string_view key)
{
    const auto* value = fnd::member(entry, key);
    return value ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<SendResumeCell> SendResumeCell::create()
{
    return std::make_shared<SendResumeCell>(ui::TableViewCellStyle::Default, std::string(kReuseIdentifier));
}

SendResumeCell::SendResumeCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto selected = ui::View::create(bounds());
    selected->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    setSelectedBackgroundView(selected);

    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    selectBtn_ = ui::Button::create(ui::ButtonType::Custom, { 12, 27, 21, 21 });
    selectBtn_->setImage(sendResumeCellPicture("checkbox1"), ui::ControlState::Normal);
    selectBtn_->setImage(sendResumeCellPicture("checkbox2"), ui::ControlState::Selected);
    // The row takes the tap.
    selectBtn_->setUserInteractionEnabled(false);
    content.addSubview(selectBtn_);
    jobNameLab_ = addCellLabel(content, { kNameX, 10, 210, 20 }, kJobNameFontSize, gfx::Color::fromRgb255(51, 51, 51));
    jobNameLab_->setBackgroundColor(gfx::Color::clear());
    entNameLab_ = addCellLabel(content, { kNameX, 33, 260, 17 }, 12, grey);
    adressLab_ = addCellLabel(content, { kNameX, 52, 260, 16 }, 12, grey);

    tagImage_ = ui::ImageView::create(gfx::Rect { kNameX, 10, 33, 18 });
    tagImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    content.addSubview(tagImage_);
    throwdImage_ = ui::ImageView::create(gfx::Rect { kNameX + 38, 10, 33, 18 });
    throwdImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    throwdImage_->setImage(sendResumeCellPicture("throwd"));
    throwdImage_->setHidden(true);
    content.addSubview(throwdImage_);
}

// The badge follows the name after a gap of 10. With nameX 45, a width of 100 gives 155; a width
// of 210 gives exactly 265, which still counts; 230 gives 285, past the limit, so the badge goes
// to 275.
double SendResumeCell::badgeX(double nameX, double nameWidth)
{
    const double x = nameX + nameWidth + 10;
    return x > kBadgeLimit ? kBadgeFallback : x;
}

void SendResumeCell::fill(const fnd::Value& entry, bool ticked)
{
    const auto name = sendResumeCellMemberText(entry, "name");
    jobNameLab_->setText(name);
    entNameLab_->setText(sendResumeCellMemberText(entry, "entName"));
    adressLab_->setText(sendResumeCellMemberText(entry, "address"));

    const double nameWidth = BaseViewController::widthForStringFontSize(name, kJobNameFontSize);
    const double x = badgeX(kNameX, nameWidth);
    gfx::Rect nameFrame = jobNameLab_->frame();
    // Ends the name 10 points before the badge. A name 230 wide with its badge at 275 is cut to
    // 210, while one 100 wide keeps its 100. The measurement must use the label's own font size or
    // the two drift apart.
    nameFrame.size.width = std::max(0.0, std::min(nameWidth, x - 10 - kNameX));
    jobNameLab_->setFrame(nameFrame);
    gfx::Rect badge = tagImage_->frame();
    badge.origin.x = x;
    tagImage_->setFrame(badge);
    const auto* mode = fnd::member(entry, "workMode");
    switch (mode ? fnd::intValue(*mode) : 0) {
    case 1:
        tagImage_->setImage(sendResumeCellPicture("laber1"));
        break;
    case 2:
        tagImage_->setImage(sendResumeCellPicture("laber2"));
        break;
    case 3:
        tagImage_->setImage(sendResumeCellPicture("laber3"));
        break;
    // An absent or unknown mode must clear the image, since a reused cell may still hold another
    // entry's badge. The empty badge keeps its place, so the applied mark doesn't move.
    default:
        tagImage_->setImage(std::nullopt);
        break;
    }
    gfx::Rect mark = throwdImage_->frame();
    mark.origin.x = badge.maxX() + 5;
    throwdImage_->setFrame(mark);

    const auto* applied = fnd::member(entry, "applied");
    // An applied entry ignores `ticked`: its box is hidden, so the row can't look choosable.
    if (applied && fnd::intValue(*applied) != 0) {
        throwdImage_->setHidden(false);
        selectBtn_->setHidden(true);
        selectBtn_->setSelected(true);
    } else {
        throwdImage_->setHidden(true);
        selectBtn_->setHidden(false);
        selectBtn_->setSelected(ticked);
    }
}
