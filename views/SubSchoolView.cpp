/*
 * Lists records in a plain table and reports the tapped one to a weakly held receiver. Building
 * goes through initWithFrame(), which makes the view shared before the table takes it as data
 * source and delegate. The table reads the stored list whenever it asks for rows, so a new list
 * shows reliably only after a reload.
 */
#include "views/SubSchoolView.h"

#include "core/ViewFrame.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "views/ChoiceRowCell.h"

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
    // Below system version 7 the table is 64 points shorter than the view: a height of 480 gives
    // 416 there and stays 480 from version 7 on.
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
        cell = ChoiceRowCell::create(std::string(kCellIdentifier), tableView.bounds().width(),
            { .containerTag = kContainerTag, .textTag = kTextTag, .markerTag = kArrowTag,
              .font = gfx::Font::systemFont(16), .markerFrame = { 300, 14, 7.5, 11 }, .markerImage = "arrow_moreoff",
              .highlightedMarkerImage = "arrow_moreon" });
    }
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        const fnd::Value* name = fnd::member(subSchoolList_.at(static_cast<std::size_t>(indexPath.row)), "universityName");
        // A record without the name sets an empty text instead of skipping the call, so a reused
        // cell does not keep the name of its previous row.
        text->setText(name ? fnd::stringValue(*name) : std::string());
        // The label shrinks to its text within 220 by 60: a fitted size of 250 by 20 becomes 220
        // by 20.
        const gfx::Size fits = text->sizeThatFits({ 220, 60 });
        text->setFrame({ 12, 12, std::min(fits.width, 220.0), std::min(fits.height, 60.0) });
    }
    return cell;
}

void SubSchoolView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The table may still show rows of an earlier, longer list, because setting the list does not
    // reload it; a tap on such a row is dropped.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= subSchoolList_.size())
        return;
    if (auto receiver = detegate())
        receiver->returnSubSchool(subSchoolList_[static_cast<std::size_t>(indexPath.row)]);
}
