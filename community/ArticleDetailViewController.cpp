#include "community/ArticleDetailViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

std::shared_ptr<ArticleDetailViewController> ArticleDetailViewController::create()
{
    return std::make_shared<ArticleDetailViewController>();
}

void ArticleDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("详情"));
    initScrollView();
    initProgress();
}

void ArticleDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
