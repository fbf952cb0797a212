#include "search/EntPicSearchViewController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"

std::shared_ptr<EntPicSearchViewController> EntPicSearchViewController::create(std::string keyWord)
{
    return std::make_shared<EntPicSearchViewController>(std::move(keyWord));
}

std::shared_ptr<EntPicSearchViewController> EntPicSearchViewController::initWithKeyWord(std::string keyWord)
{
    return create(std::move(keyWord));
}

EntPicSearchViewController::EntPicSearchViewController(std::string keyWord) : strKey_(std::move(keyWord)) { }

std::string EntPicSearchViewController::typeFilterTitle() const
{
    if (isParttimeAndInterShip_ == 1)
        return "兼职+实习";
    if (isParttime_ == 1)
        return "兼职";
    if (isInternShip_ == 1)
        return "实习";
    return "不限";
}

void EntPicSearchViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    if (isParttimeAndInterShip_ == 1)
        setTitle(std::string("找兼职+实习"));
    else if (isParttime_ == 1)
        setTitle(std::string("找兼职"));
    else if (isInternShip_ == 1)
        setTitle(std::string("找实习"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64});
    initNoDataTips({0, 64, bounds.width(), bounds.height() - 64}, "暂无数据~");
}

void EntPicSearchViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // The field sits in the bar in place of the title text.
    searchBar_ = ui::SearchBar::create({0, 0, 230, 44});
    searchBar_->setPlaceholder("请输入职位或公司名称");
    searchBar_->setText(strKey_);
    navigationItem().setTitleView(searchBar_);
}

void EntPicSearchViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The field takes the keyboard only once it stands in the bar.
    if (pushFlag_ == 0 || !searchBar_)
        return;
    if (auto navigation = navigationController())
        navigation->navigationBar()->layoutIfNeeded();
    searchBar_->becomeFirstResponder();
}
