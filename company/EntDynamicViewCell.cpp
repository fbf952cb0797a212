/*
 * Builds one reusable row for an article and refits it to each item it is given. The subviews are
 * made once with provisional frames; filling then stacks title, text, pictures and the "查看全文"
 * label downwards, each placed from the bottom of the one before. The row height is worked out
 * separately from the same item, without a cell, so a table can ask for it before a row exists.
 * Both paths use the same text measurements, so a spacing changed in one has to be changed in the
 * other.
 */
#include "company/EntDynamicViewCell.h"

#include "company/CompanyScreens.h"
#include "core/BaseViewController.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

#include <algorithm>

namespace {

const gfx::Color kEntDynamicViewCellDark = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kEntDynamicViewCellLight = gfx::Color::fromRgb255(153, 153, 153);
constexpr double kTextLeft = 60;
constexpr double kTextWidth = 245;

// Capped at 80: the web view does not scroll, so longer text is cut off there.
double bodyHeight(const std::string& desc)
{
    return std::min<double>(BaseViewController::heightForStringFontSizeAndWidth(desc, 20, kTextWidth), 80);
}

double titleHeight(const std::string& title)
{
    return BaseViewController::heightForStringFontSizeAndWidth(title, 16, kTextWidth);
}

// Returns a reference into `item`, which must outlive it, or to one shared empty object when the
// article part is absent or not an object. Callers can then read fields without a check of their
// own.
const fnd::Value& article(const fnd::Value& item)
{
    static const fnd::Value none = fnd::Value::object();
    const auto* message = fnd::member(item, "entArticleMsg");
    return message && message->is_object() ? *message : none;
}

// Cancels before clearing, because a reused row may still be waiting for its former item's
// picture, which would otherwise land on the new one. An empty address leaves the view blank.
void loadPicture(const std::shared_ptr<ui::ImageView>& view, const std::string& address)
{
    ui::ImageLoader::cancelImageLoad(*view);
    view->setImage(std::nullopt);
    if (!address.empty())
        ui::ImageLoader::setImageWithURL(view, address);
}

} // namespace

std::shared_ptr<EntDynamicViewCell> EntDynamicViewCell::create()
{
    // build() runs after construction because it asks for the shared pointer to this cell, which
    // does not exist yet inside the constructor.
    auto cell = std::make_shared<EntDynamicViewCell>(std::string(kReuseIdentifier));
    cell->build();
    return cell;
}

EntDynamicViewCell::EntDynamicViewCell(std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

double EntDynamicViewCell::heightForItem(const fnd::Value& item)
{
    const auto& message = article(item);
    const auto pictures = CompanyScreens::list(message, "imgs").size();
    // Mirrors the stacking in fill(). With a title 20 high and a text 40 high, the row is 40 + 20
    // - 50 + 130 = 140 without pictures, 300 with one and 210 with two or more.
    const double pictureTerm = pictures == 0 ? -50 : pictures == 1 ? 110 : 20;
    return bodyHeight(CompanyScreens::text(message, "desc")) + titleHeight(CompanyScreens::text(message, "title"))
        + pictureTerm + 130;
}

std::string EntDynamicViewCell::documentForDescription(const std::string& desc)
{
    std::string body;
    body.reserve(desc.size());
    // Each character is replaced on its own, so an ampersand produced by an earlier replacement is
    // not escaped again. The bytes of multi-byte UTF-8 characters match none of these cases and
    // pass through whole.
    for (const char c : desc) {
        switch (c) {
        case '&': body += "&amp;"; break;
        case '<': body += "&lt;"; break;
        case '>': body += "&gt;"; break;
        case '"': body += "&quot;"; break;
        case '\'': body += "&#39;"; break;
        case '\n': body += "<br>"; break;
        default: body += c;
        }
    }
    return "<html><head><style type=\"text/css\">body {font-size: 14}</style></head><body>" + body
        + "</body></html>";
}

void EntDynamicViewCell::build()
{
    setFrame({0, 0, 320, 200});
    auto& content = *contentView();
    content.setFrame(bounds());
    auto selected = ui::View::create(bounds());
    selected->setBackgroundColor(gfx::Color::clear());
    setSelectedBackgroundView(std::move(selected));

    // Weak, because the handler belongs to a subview the cell owns and a strong pointer would keep
    // the cell alive for good. `onCompanyTap` is looked up at the tap, so it may be set after
    // create().
    std::weak_ptr<EntDynamicViewCell> weakSelf = std::static_pointer_cast<EntDynamicViewCell>(sharedView());
    auto tapOn = [weakSelf](const std::shared_ptr<ui::View>& view) {
        CompanyScreens::takeTaps(*view, weakSelf, [weakSelf](ui::View& tapped) {
            auto cell = weakSelf.lock();
            if (cell && cell->onCompanyTap)
                cell->onCompanyTap(tapped);
        });
    };

    entHeadImg_ = CompanyScreens::logo();
    tapOn(entHeadImg_);
    content.addSubview(entHeadImg_);

    entNameLab_ = CompanyScreens::label({kTextLeft, 15, kTextWidth, 24}, 18, kEntDynamicViewCellDark);
    tapOn(entNameLab_);
    content.addSubview(entNameLab_);

    entTitleLab_ = CompanyScreens::label({kTextLeft, 38, kTextWidth, 20}, 16, kEntDynamicViewCellDark);
    entTitleLab_->setNumberOfLines(2);
    entTitleLab_->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    content.addSubview(entTitleLab_);

    entTimeLab_ = CompanyScreens::label({kTextLeft, 62, 120, 18}, 12, kEntDynamicViewCellLight);
    // Still given the raw time by fill(), but the time on show is the one in entDisplayTime_.
    entTimeLab_->setHidden(true);
    content.addSubview(entTimeLab_);

    entContent_ = ui::WebView::create({kTextLeft, 80, kTextWidth, 40});
    entContent_->setScriptsEnabled(false);
    entContent_->setBackgroundColor(gfx::Color::clear());
    entContent_->scrollView()->setScrollEnabled(false);
    entContent_->setUserInteractionEnabled(false);
    content.addSubview(entContent_);

    entImg1_ = ui::ImageView::create(gfx::Rect{kTextLeft, 130, 230, 150});
    entImg1_->setClipsToBounds(true);
    content.addSubview(entImg1_);
    entImg2_ = ui::ImageView::create(gfx::Rect{kTextLeft + 120, 130, 110, 70});
    entImg2_->setClipsToBounds(true);
    content.addSubview(entImg2_);

    entDetailLab_ = CompanyScreens::label({kTextLeft, 290, 80, 18}, 12, gfx::Color::fromRgb255(63, 191, 190));
    entDetailLab_->setText("查看全文");
    content.addSubview(entDetailLab_);

    entDisplayTime_ = CompanyScreens::label({264, 0, 55, 21}, 12, kEntDynamicViewCellLight);
    entDisplayTime_->setTextAlignment(gfx::TextAlignment::Center);
    content.addSubview(entDisplayTime_);
}

void EntDynamicViewCell::fill(const fnd::Value& item)
{
    const auto& message = article(item);
    loadPicture(entHeadImg_, CompanyScreens::pictureAddress(item, "logo"));
    entNameLab_->setText(CompanyScreens::text(item, "name"));

    const auto title = CompanyScreens::text(message, "title");
    const auto titleFrame = entTitleLab_->frame();
    entTitleLab_->setText(title);
    // Only the height follows the text. This must come before the web view is placed, since that
    // starts at the title's bottom edge.
    entTitleLab_->setFrame({titleFrame.x(), titleFrame.y(), titleFrame.width(), titleHeight(title)});
    const auto createTime = CompanyScreens::text(item, "createTime");
    entTimeLab_->setText(createTime);
    entDisplayTime_->setText(BaseViewController::disPlayTimeLab(createTime));

    const auto desc = CompanyScreens::text(message, "desc");
    const auto top = entTitleLab_->frame();
    entContent_->setFrame({top.x(), top.y() + top.height(), top.width(), bodyHeight(desc)});
    entContent_->loadHTMLString(documentForDescription(desc));
    const auto body = entContent_->frame();
    // With the title 20 and the text 40 high this is 38 + 20 + 40 + 10 = 108. One picture then
    // puts the last label at 268, ending at 286 in a row of 300.
    const double below = body.y() + body.height() + 10;

    const auto pictures = CompanyScreens::list(message, "imgs");
    double detailTop = below;
    entImg1_->setHidden(pictures.empty());
    entImg2_->setHidden(pictures.size() < 2);
    if (pictures.empty()) {
        loadPicture(entImg1_, "");
        loadPicture(entImg2_, "");
    } else if (pictures.size() == 1) {
        entImg1_->setFrame({kTextLeft, below, 230, 150});
        loadPicture(entImg1_, CompanyScreens::pictureAddress(pictures[0]));
        loadPicture(entImg2_, "");
        detailTop = below + 150 + 10;
    } else {
        // The first picture shrinks to share the line. Its frame is set in both branches because a
        // reused row may carry the other size.
        entImg1_->setFrame({kTextLeft, below, 110, 70});
        entImg2_->setFrame({kTextLeft + 120, below, 110, 70});
        loadPicture(entImg1_, CompanyScreens::pictureAddress(pictures[0]));
        loadPicture(entImg2_, CompanyScreens::pictureAddress(pictures[1]));
        detailTop = below + 70 + 10;
    }
    entDetailLab_->setFrame({kTextLeft, detailTop, 80, 18});
    const double height = heightForItem(item);
    setFrame({0, 0, 320, height});
    contentView()->setFrame({0, 0, 320, height});
}
