#include "assessment/SkillsExamResultViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<SkillsExamResultViewController> SkillsExamResultViewController::initUserId(std::string userId, int examType)
{
    auto screen = std::make_shared<SkillsExamResultViewController>();
    screen->userId_ = std::move(userId);
    screen->examType_ = examType;
    return screen;
}

void SkillsExamResultViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("评测结果"));
    view()->setBackgroundColor(gfx::Color::white());
}

void SkillsExamResultViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
