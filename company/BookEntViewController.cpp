#include "company/BookEntViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<BookEntViewController> BookEntViewController::create()
{
    return std::make_shared<BookEntViewController>();
}

void BookEntViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("关注"));
    view()->setBackgroundColor(gfx::Color::white());
}

void BookEntViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
