#include "campus/JobTypeViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"

std::shared_ptr<JobTypeViewController> JobTypeViewController::create()
{
    return std::make_shared<JobTypeViewController>();
}

std::optional<std::string> JobTypeViewController::titleForType(int type)
{
    switch (type) {
    case 1:
        return "找兼职";
    case 2:
        return "找实习";
    case 3:
        return "招聘会";
    default:
        return std::nullopt;
    }
}

void JobTypeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    if (typeID_ == 0) {
        // The switch between career talks and job fairs takes the title's place.
        segment_ = ui::SegmentedControl::create({"宣讲会", "招聘会"}, {100, 7, 120, 30});
        segment_->setSelectedSegmentIndex(0);
        navigationItem().setTitleView(segment_);
    } else if (auto title = titleForType(typeID_)) {
        setTitle(*title);
    }
    initTableView();
    const auto bounds = view()->bounds();
    table()->setFrame({0, 64, 320, bounds.height() - 64});
    table()->setBackgroundColor(gfx::Color::white());
}

void JobTypeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
