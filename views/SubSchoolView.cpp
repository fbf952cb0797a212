#include "views/SubSchoolView.h"

#include "core/Common.h"
#include "core/ViewFrame.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// A row whose own label and arrow follow its highlight.
class UniversityCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    void setSelected(bool selected, bool animated) override
    {
        ui::TableViewCell::setSelected(selected, animated);
        follow();
    }
    void setHighlighted(bool highlighted, bool animated) override
    {
        ui::TableViewCell::setHighlighted(highlighted, animated);
        follow();
    }

private:
    void follow()
    {
        const bool lit = isSelected() || isHighlighted();
        if (auto text = std::dynamic_pointer_cast<ui::Label>(viewWithTag(SubSchoolView::kTextTag)))
            text->setHighlighted(lit);
        if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(SubSchoolView::kArrowTag)))
            arrow->setHighlighted(lit);
    }
};

std::optional<gfx::Image> packageImage(const char* name)
{
    auto image = Common::fileLoadPNGWithName(name);
    return image ? std::optional<gfx::Image>(*image) : std::nullopt;
}

} // namespace

std::shared_ptr<SubSchoolView> SubSchoolView::initWithFrame(const gfx::Rect& frame)
{
    auto view = std::make_shared<SubSchoolView>(frame);
    view->makeTable();
    return view;
}

SubSchoolView::SubSchoolView(const gfx::Rect& frame)
    : ui::View(frame)
{
}

void SubSchoolView::makeTable()
{
    const double tableHeight = fnd::Device::current().systemVersionNumber() >= 7 ? height(*this) : height(*this) - 64;
    tableView_ = ui::TableView::create({ 0, 0, 320, tableHeight }, ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
    auto self = std::static_pointer_cast<SubSchoolView>(sharedView());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addSubview(tableView_);
}

void SubSchoolView::setSubSchoolList(fnd::Value records)
{
    subSchoolList_ = records.is_array() ? std::move(records) : fnd::Value::array();
}

int SubSchoolView::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(subSchoolList_.size());
}

std::shared_ptr<ui::TableViewCell> SubSchoolView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<UniversityCell>(ui::TableViewCellStyle::Default, std::string(kCellIdentifier));
        const gfx::Rect area = { 0, 0, tableView.bounds().width(), ui::TableView::defaultRowHeight };
        cell->setFrame(area);
        auto container = ui::View::create(area);
        container->setBackgroundColor(gfx::Color::clear());
        container->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        container->setTag(kContainerTag);
        auto text = ui::Label::create();
        text->setTag(kTextTag);
        text->setBackgroundColor(gfx::Color::clear());
        text->setTextColor(gfx::Color::black());
        text->setFont(gfx::Font::systemFont(16));
        text->setHighlightedTextColor(gfx::Color::white());
        container->addSubview(text);
        auto arrow = ui::ImageView::create(gfx::Rect { 300, 14, 7.5, 11 });
        arrow->setTag(kArrowTag);
        arrow->setImage(packageImage("arrow_moreoff"));
        arrow->setHighlightedImage(packageImage("arrow_moreon"));
        container->addSubview(arrow);
        cell->contentView()->addSubview(container);
        auto line = ui::View::create({ 6, area.height() - 1, area.width(), 1 });
        line->setBackgroundColor(gfx::Color::fromRgb255(235, 235, 235));
        line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
        cell->contentView()->addSubview(line);
    }
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        const fnd::Value* name = fnd::member(subSchoolList_.at(static_cast<std::size_t>(indexPath.row)), "universityName");
        text->setText(name ? fnd::stringValue(*name) : std::string());
        const gfx::Size fits = text->sizeThatFits({ 220, 60 });
        text->setFrame({ 12, 12, std::min(fits.width, 220.0), std::min(fits.height, 60.0) });
    }
    return cell;
}

void SubSchoolView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= subSchoolList_.size())
        return;
    if (auto receiver = detegate())
        receiver->returnSubSchool(subSchoolList_[static_cast<std::size_t>(indexPath.row)]);
}
