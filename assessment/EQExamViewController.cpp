#include "assessment/EQExamViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<EQExamViewController> EQExamViewController::initWithUserId(std::string userId)
{
    auto screen = std::make_shared<EQExamViewController>();
    screen->userId_ = std::move(userId);
    return screen;
}

void EQExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("测评结果"));
    view()->setBackgroundColor(gfx::Color::white());
}

void EQExamViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
