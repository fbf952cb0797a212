#include "assessment/JobExamViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"

std::shared_ptr<JobExamViewController> JobExamViewController::create()
{
    return std::make_shared<JobExamViewController>();
}

void JobExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("职业测评"));
    const auto bounds = view()->bounds();
    auto segment = ui::SegmentedControl::create({"测评中心", "测评结果"}, {10, 74, bounds.width() - 20, 30});
    segment->setSelectedSegmentIndex(0);
    view()->addSubview(segment);
    initTableView();
    table()->setFrame({0, 114, bounds.width(), bounds.height() - 114});
}

void JobExamViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
