#include "assessment/PressureExamResultViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<PressureExamResultViewController> PressureExamResultViewController::initUserId(std::string userId, int examType)
{
    auto screen = std::make_shared<PressureExamResultViewController>();
    screen->userId_ = std::move(userId);
    screen->examType_ = examType;
    return screen;
}

void PressureExamResultViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("测评结果"));
    view()->setBackgroundColor(gfx::Color::white());
}

void PressureExamResultViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
