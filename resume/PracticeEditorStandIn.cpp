/*
 * Each setter and loadData() add their own name to one list that is never cleared, so a repeated
 * call shows twice while its value is just the last one set. loadData() loads nothing and only
 * leaves its mark.
 */
#include "resume/PracticeEditorStandIn.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

PracticeEditorStandIn::PracticeEditorStandIn(std::string title)
{
    // Set directly, not through setNavTitle(), so a new screen starts with an empty call list.
    setTitle(std::move(title));
}

void PracticeEditorStandIn::setPracticeItem(fnd::Value item)
{
    practiceItem_ = std::move(item);
    calls_.push_back("setPracticeItem");
}

void PracticeEditorStandIn::setPracticeId(std::optional<std::string> practiceId)
{
    practiceId_ = std::move(practiceId);
    calls_.push_back("setPracticeId");
}

void PracticeEditorStandIn::setIsPicModify(bool modify)
{
    isPicModify_ = modify;
    calls_.push_back("setIsPicModify");
}

void PracticeEditorStandIn::setNavTitle(const std::string& title)
{
    setTitle(title);
    calls_.push_back("setNavTitle");
}

void PracticeEditorStandIn::loadData()
{
    calls_.push_back("loadData");
}

void PracticeEditorStandIn::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
}

void PracticeEditorStandIn::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // There is no navigation controller when the screen is shown on its own, hence the test.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
