#include "resume/AuthorityViewController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "views/ChoiceRowCell.h"

#include <algorithm>

std::shared_ptr<AuthorityViewController> AuthorityViewController::create()
{
    return std::make_shared<AuthorityViewController>();
}

AuthorityViewController::AuthorityViewController()
    : authorityList_({ { { "title", "仅企业可见" }, { "value", 0 }, { "isSelect", 1 } },
                       { { "title", "所有人可见" }, { "value", 1 }, { "isSelect", 0 } } })
{
}

void AuthorityViewController::setAuthority(long long viewScope)
{
    if (viewScope != 0 && viewScope != 1)
        return;
    for (std::size_t row = 0; row < authorityList_.size(); ++row)
        authorityList_[row]["isSelect"] = static_cast<long long>(row) == viewScope ? 1 : 0;
    if (tableView_)
        tableView_->reloadData();
}

void AuthorityViewController::PopViewController()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void AuthorityViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(std::string("编辑权限"));
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    tableView_ = ui::TableView::create(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setContentSize({ 320, 420 });
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<AuthorityViewController>(sharedController());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(tableView_);
}

void AuthorityViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int AuthorityViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(authorityList_.size());
}

std::shared_ptr<ui::TableViewCell> AuthorityViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = ChoiceRowCell::create(std::string(kCellIdentifier), tableView.bounds().width(),
            { .containerTag = kContainerTag, .textTag = kTextTag, .markerTag = kTickTag,
              .font = gfx::Font::helveticaBold(15), .markerFrame = { 296, 14, 13, 13.5 }, .markerImage = "ico_slc",
              .highlightedMarkerImage = "ico_slc", .markerHidden = true });
    }
    const fnd::Value& option = authorityList_.at(static_cast<std::size_t>(indexPath.row));
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        text->setText(fnd::stringValue(option["title"]));
        const gfx::Size fits = text->sizeThatFits({ 220, 60 });
        text->setFrame({ 10, 12, std::min(fits.width, 220.0), std::min(fits.height, 60.0) });
    }
    if (auto tick = cell->viewWithTag(kTickTag))
        tick->setHidden(fnd::intValue(option["isSelect"]) != 1);
    return cell;
}

void AuthorityViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto receiver = touchdelegate();
    if (!receiver || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= authorityList_.size())
        return;
    // Held across the pop, which may release the screen.
    auto keepAlive = sharedController();
    receiver->setSelectAuthorityIndex(fnd::stringValue(authorityList_[static_cast<std::size_t>(indexPath.row)]["title"]),
        indexPath.row);
    PopViewController();
}
