#include "resume/DateSelectViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<DateSelectViewController> DateSelectViewController::create()
{
    return std::make_shared<DateSelectViewController>();
}

void DateSelectViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(navTitleString_);
    view()->setBackgroundColor(gfx::Color::white());
    initRightNavBtm();
    setRightNavBtmTitle("保存");
}

void DateSelectViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void DateSelectViewController::rightNavItemClicked()
{
    saveEvent();
}

void DateSelectViewController::saveEvent()
{
    // Held across the pop, which may release the screen.
    auto keepAlive = sharedBase();
    if (selectDelegate_)
        selectDelegate_->returnSelectDate({ { "startTime", startTimeString_ }, { "endTime", endTimeString_ } });
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
