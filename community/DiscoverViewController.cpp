#include "community/DiscoverViewController.h"

#include "platform/ui/TableView.h"

std::shared_ptr<DiscoverViewController> DiscoverViewController::create()
{
    return std::make_shared<DiscoverViewController>();
}

void DiscoverViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The root of its tab: no back button.
    setTitle(std::string("发现"));
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, bounds.width(), bounds.height() - 64 - 49});
}
