#include "resume/SumeWebView.h"

std::shared_ptr<SumeWebView> SumeWebView::create()
{
    return std::make_shared<SumeWebView>();
}

void SumeWebView::closePage()
{
    // Held across the pop, which may release the page.
    auto keepAlive = sharedBase();
    back();
    if (popBack_)
        popBack_(true);
}
