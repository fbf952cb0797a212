#include "assessment/CreativityExamViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<CreativityExamViewController> CreativityExamViewController::initWithUserId(std::string userId)
{
    auto screen = std::make_shared<CreativityExamViewController>();
    screen->userId_ = std::move(userId);
    return screen;
}

void CreativityExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("测评结果"));
    view()->setBackgroundColor(gfx::Color::white());
}

void CreativityExamViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
