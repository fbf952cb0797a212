#include "search/AroundJobViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<AroundJobViewController> AroundJobViewController::create()
{
    return std::make_shared<AroundJobViewController>();
}

std::array<std::string, 5> AroundJobViewController::searchTitleList() const
{
    return {"7KM以内", "不限", isPartTime_ ? "兼职" : "不限", "不限", "不限"};
}

void AroundJobViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    const auto bounds = view()->bounds();
    initTableView();
    table()->setFrame({0, 164, bounds.width(), bounds.height() - 164});

    const auto titles = searchTitleList();
    for (std::size_t index = 0; index < titles.size(); ++index) {
        auto button = ui::Button::create(ui::ButtonType::Custom, {static_cast<double>(index) * 64, 114, 64, 50});
        button->setTag(kFilterButtonTagBase + static_cast<int>(index));
        button->setBackgroundColor(gfx::Color::white());
        button->setTitle(titles[index]);
        button->setTitleColor(gfx::Color::gray());
        button->titleLabel()->setFont(gfx::Font::helvetica(10));
        view()->addSubview(button);
    }
    setTitle(std::string("附近工作"));
}

void AroundJobViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
