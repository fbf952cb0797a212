#include "campus/CareerTalkDetailViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

std::shared_ptr<CareerTalkDetailViewController> CareerTalkDetailViewController::create(CareerTalk careerTalk)
{
    return std::make_shared<CareerTalkDetailViewController>(std::move(careerTalk));
}

std::shared_ptr<CareerTalkDetailViewController> CareerTalkDetailViewController::initWithCaeerTalk(CareerTalk careerTalk)
{
    return create(std::move(careerTalk));
}

CareerTalkDetailViewController::CareerTalkDetailViewController(CareerTalk careerTalk)
    : careerTalk_(std::move(careerTalk))
{
}

void CareerTalkDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("详情"));
    const auto bounds = view()->bounds();
    // The talk's name heads the page until its detail arrives.
    auto name = ui::Label::create({15, 74, bounds.width() - 30, 30});
    name->setText(careerTalk_.careerTalkName().value_or(""));
    name->setFont(gfx::Font::helveticaBold(17));
    name->setNumberOfLines(2);
    view()->addSubview(name);
    initTableView();
    table()->setFrame({0, 114, bounds.width(), bounds.height() - 114});
}

void CareerTalkDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
