/*
 * Draws a list row in one of three layouts chosen by the item's show option: a small picture
 * beside the title for "1", a large picture below it for "2", and text alone otherwise. The
 * constructor builds the subviews once; fill() then sets texts, pictures, visibility and frames
 * for an item, so a reused cell does not show its previous one. fill() takes the height from
 * rowHeight(), and layoutSubviews() stretches the side strips and edges to the height the cell
 * ends up with.
 */
#include "web/EntPicViewCell.h"

#include "core/Common.h"
#include "model/EntPic.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/Screen.h"
#include "views/CellLabel.h"

namespace {

const gfx::Color kEntLineColour = gfx::Color::fromRgb255(229, 229, 229);
const gfx::Color kSideColour = gfx::Color::fromRgb255(248, 248, 248);

std::shared_ptr<ui::View> addLine(ui::View& parent, const gfx::Rect& frame)
{
    auto line = ui::View::create(frame);
    line->setBackgroundColor(kEntLineColour);
    parent.addSubview(line);
    return line;
}

// A null field reads as empty text, which fill() treats as absent: the tag is hidden, no picture
// is loaded and the layout is text alone.
std::string entText(const fnd::Value& value) { return value.is_null() ? std::string() : fnd::stringValue(value); }

void showPicture(const std::shared_ptr<ui::ImageView>& view, const std::string& address)
{
    // A reused cell may still have a load under way for its previous item; cancelling it and
    // clearing the image keeps the old picture out of the new row.
    ui::ImageLoader::cancelImageLoad(*view);
    view->setImage(std::nullopt);
    if (!address.empty())
        ui::ImageLoader::setImageWithURL(view, address);
}

} // namespace

std::shared_ptr<EntPicViewCell> EntPicViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<EntPicViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

EntPicViewCell::EntPicViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    const double width = ui::Screen::main().bounds().width();
    setFrame({0, 0, width, 80});
    setBackgroundColor(gfx::Color::white());
    auto& content = *contentView();
    content.setFrame(bounds());
    content.setBackgroundColor(gfx::Color::clear());

    leftView_ = ui::View::create(gfx::Rect{0, 0, 9, 80});
    rightView_ = ui::View::create(gfx::Rect{width - 9.5, 0, 9.5, 80});
    for (const auto& side : {leftView_, rightView_}) {
        side->setBackgroundColor(kSideColour);
        content.addSubview(side);
    }
    titleImg_ = ui::ImageView::create(gfx::Rect{20, 10, 60, 60});
    bigPic_ = ui::ImageView::create(gfx::Rect{20, 71, 280, 140});
    for (const auto& picture : {titleImg_, bigPic_}) {
        picture->setClipsToBounds(true);
        content.addSubview(picture);
        // Each picture goes behind its siblings, so the side strips and the texts lie above it.
        content.sendSubviewToBack(picture.get());
    }
    titleLab_ = ui::LinkLabel::create(gfx::Rect{22, 26, 278, 39});
    titleLab_->setFont(gfx::Font::helvetica(15));
    titleLab_->setBackgroundColor(std::nullopt);
    titleLab_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    titleLab_->setNumberOfLines(0);
    titleLab_->setLineSpacing(2);
    titleLab_->setVerticalAlignment(ui::VerticalAlignment::Top);
    content.addSubview(titleLab_);
    priseImg_ = ui::ImageView::create(gfx::Rect{22, 71, 16, 10});
    if (auto icon = Common::packagePicture("icon_xs_attention"))
        priseImg_->setImage(*icon);
    content.addSubview(priseImg_);
    priseNumLab_ = addCellLabel(content, {41, 64, 100, 24}, 14, gfx::Color::fromRgb255(157, 157, 157));
    hotTag_ = addCellLabel(content, {250, 10, 50, 16}, 10, gfx::Color::white(), gfx::TextAlignment::Center);
    hotTag_->setBackgroundColor(gfx::Color::fromRgb255(255, 0, 135));
    line_ = addLine(content, {15, 236, 290, 0.5});
    leftEdge_ = addLine(content, {9, 0, 0.5, 80});
    rightEdge_ = addLine(content, {310.5, 0, 0.5, 80});
    topLine_ = addLine(content, {9.5, 0, width - 19, 0.5});
    bottomLine_ = addLine(content, {9, 80, width - 18.5, 0.5});

    // Pressed: the row in grey between the white side strips.
    auto pressed = ui::View::create(gfx::Rect{0, 0, width, 80});
    pressed->setBackgroundColor(gfx::Color::fromRgb255(220, 220, 220));
    for (double x : {0.0, width - 9}) {
        auto strip = ui::View::create(gfx::Rect{x, 0, 9, 80});
        strip->setBackgroundColor(kSideColour);
        pressed->addSubview(strip);
    }
    setSelectedBackgroundView(pressed);
}

// The large picture covers 71 to 211 from the top, which the height of 227 leaves room for; the
// other two layouts fit in 80.
double EntPicViewCell::rowHeight(const EntPic& item) { return entText(item.showOption()) == "2" ? 227 : 80; }

void EntPicViewCell::fill(const EntPic& item, bool firstRow, bool lastRow)
{
    const std::string option = entText(item.showOption());
    const double height = rowHeight(item);
    const bool tagged = !entText(item.tagText()).empty();

    titleLab_->setText(fnd::intValue(item.type()) == 5 ? entText(item.entName()) : entText(item.title()));
    priseNumLab_->setText(entText(item.viewCnt()));
    hotTag_->setText(entText(item.tagText()));
    hotTag_->setHidden(!tagged);
    contentView()->bringSubviewToFront(hotTag_.get());

    // Empty text for a picture the layout does not use still cancels its load and clears it, so
    // nothing keeps loading behind a hidden view.
    showPicture(titleImg_, option == "1" ? entText(item.picUrl()) : std::string());
    showPicture(bigPic_, option == "2" ? entText(item.bigPicUrl()) : std::string());
    titleImg_->setHidden(option != "1");
    bigPic_->setHidden(option != "2");

    double titleX = 20, titleWidth = 280, iconY = 60, countY = 53;
    if (option == "1") {
        // Beside the small picture the title starts at 20 + 60 + 5 = 85 and ends at 305; in the
        // other layouts it covers 20 to 300.
        titleX = titleImg_->frame().maxX() + 5;
        titleWidth = 220;
    } else if (option == "2") {
        // Icon and count move up by 10 to stay above the large picture, which starts at 71: the
        // count then covers 43 to 67.
        iconY = 50;
        countY = 43;
    }
    titleLab_->setFrame({titleX, 10, titleWidth, titleLab_->fittedHeight(titleWidth)});
    priseImg_->setFrame({titleX, iconY, 16, 10});
    // The count is 24 high and the icon 10, so starting it 7 higher puts both on one middle line:
    // 53 + 12 and 60 + 5 are both 65.
    priseNumLab_->setFrame({priseImg_->frame().maxX() + 3, countY, 100, 24});

    // The separator takes the last half point of the row, from 79.5 or 226.5. On the last row the
    // bottom line replaces it, and a row that is both first and last shows the top and bottom
    // lines together.
    line_->setFrame({20, height - 0.5, 280, 0.5});
    line_->setHidden(lastRow);
    topLine_->setHidden(!firstRow);
    bottomLine_->setHidden(!lastRow);
    bottomLine_->setFrame({9, height, bottomLine_->frame().width(), 0.5});
    setFrame({frame().x(), frame().y(), frame().width(), height});
}

void EntPicViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double height = bounds().height();
    // Only the vertical extent changes; x and width stay as the constructor set them, while its
    // height of 80 is just a starting value.
    for (const auto& side : {leftView_, rightView_, leftEdge_, rightEdge_}) {
        auto frame = side->frame();
        side->setFrame({frame.x(), 0, frame.width(), height});
    }
    if (auto pressed = selectedBackgroundView())
        pressed->setFrame(bounds());
}
