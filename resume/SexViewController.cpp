#include "resume/SexViewController.h"

#include "core/CommonBackBtn.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "views/ChoiceRowCell.h"

#include <algorithm>

std::shared_ptr<SexViewController> SexViewController::create()
{
    return std::make_shared<SexViewController>();
}

SexViewController::SexViewController()
    : sexList_({ { { "title", "男" }, { "isSelect", 0 } }, { { "title", "女" }, { "isSelect", 0 } } })
{
}

void SexViewController::setSex(long long sex)
{
    for (std::size_t row = 0; row < sexList_.size(); ++row)
        sexList_[row]["isSelect"] = static_cast<long long>(row) == sex ? 1 : 0;
    if (tableView_)
        tableView_->reloadData();
}

void SexViewController::PopViewController()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void SexViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(std::string("性别"));
    auto self = std::static_pointer_cast<SexViewController>(sharedController());
    std::weak_ptr<SexViewController> weakSelf = self;
    backBtn_ = CommonBackBtn::create();
    backBtn_->setTile("基本信息");
    backBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->PopViewController();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(backBtn_));

    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    const double lift = fnd::Device::current().systemVersionNumber() >= 7 ? 0 : 64;
    tableView_ = ui::TableView::create({ 0, 0, 320, root->bounds().height() - lift }, ui::TableViewStyle::Plain);
    tableView_->setContentSize({ 320, 420 });
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(tableView_);
}

void SexViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int SexViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(sexList_.size());
}

std::shared_ptr<ui::TableViewCell> SexViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = ChoiceRowCell::create(std::string(kCellIdentifier), tableView.bounds().width(),
            { .containerTag = kContainerTag, .textTag = kTextTag, .markerTag = kTickTag,
              .font = gfx::Font::helveticaBold(15), .markerFrame = { 296, 14, 13, 13.5 }, .markerImage = "ico_slc",
              .highlightedMarkerImage = "ico_slc", .markerHidden = true });
    }
    const fnd::Value& row = sexList_.at(static_cast<std::size_t>(indexPath.row));
    if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kTextTag))) {
        text->setText(fnd::stringValue(row["title"]));
        const gfx::Size fits = text->sizeThatFits({ 220, 60 });
        text->setFrame({ 10, 12, std::min(fits.width, 220.0), std::min(fits.height, 60.0) });
    }
    if (auto tick = cell->viewWithTag(kTickTag))
        tick->setHidden(fnd::intValue(row["isSelect"]) != 1);
    return cell;
}

void SexViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto receiver = touchdelegate();
    if (!receiver || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= sexList_.size())
        return;
    // Held across the pop, which may release the screen.
    auto keepAlive = sharedController();
    receiver->setSelectSex(fnd::stringValue(sexList_[static_cast<std::size_t>(indexPath.row)]["title"]));
    PopViewController();
}
