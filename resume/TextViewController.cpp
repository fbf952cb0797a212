#include "resume/TextViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

std::shared_ptr<TextViewController> TextViewController::create()
{
    return std::make_shared<TextViewController>();
}

void TextViewController::initNavBarWithTitle(const std::string& title)
{
    setTitle(title);
    initRightNavBtm();
    setRightNavBtmTitle("确定");
}

void TextViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
}

void TextViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void TextViewController::rightNavItemClicked()
{
    saveEvent();
}

void TextViewController::saveEvent()
{
    auto keepAlive = sharedBase();
    if (touchdelegate_)
        touchdelegate_->setTextWithStringIndex(text_, index_);
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
