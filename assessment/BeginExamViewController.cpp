#include "assessment/BeginExamViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<BeginExamViewController> BeginExamViewController::create()
{
    return std::make_shared<BeginExamViewController>();
}

void BeginExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(examTitle_);
    view()->setBackgroundColor(gfx::Color::white());
}

void BeginExamViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
