/*
 * Offers the two fixed rows as a tick list and reports the tapped one by its title. The base list
 * holds the rows and their marks; this class adds the bar's back item, sizes the table and answers
 * a tap in handChoice().
 */
#include "resume/SexViewController.h"

#include "core/CommonBackBtn.h"
#include "platform/foundation/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

std::shared_ptr<SexViewController> SexViewController::create()
{
    return std::make_shared<SexViewController>();
}

SexViewController::SexViewController()
    : TickListViewController({ { { "title", "男" }, { "isSelect", 0 } }, { { "title", "女" }, { "isSelect", 0 } } })
{
}

void SexViewController::viewDidLoad()
{
    // Goes straight to ui::ViewController, past any viewDidLoad() of the classes between, so the
    // title, back item and table are all set here.
    ui::ViewController::viewDidLoad();
    setTitle(std::string("性别"));
    std::weak_ptr<SexViewController> weakSelf = std::static_pointer_cast<SexViewController>(sharedController());
    backBtn_ = CommonBackBtn::create();
    backBtn_->setTile("基本信息");
    backBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->PopViewController();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(backBtn_));

    // Before iOS 7 the table is 64 points shorter than the view: a height of 480 gives 416, and
    // 480 from iOS 7 on.
    const double lift = fnd::Device::current().systemVersionNumber() >= 7 ? 0 : 64;
    addTable({ 0, 0, 320, view()->bounds().height() - lift });
}

bool SexViewController::handChoice(int row)
{
    // The strong pointer keeps the delegate alive through the call; false reports that no choice
    // was handed on.
    auto receiver = touchdelegate();
    if (!receiver)
        return false;
    receiver->setSelectSex(fnd::stringValue(sexList()[static_cast<std::size_t>(row)]["title"]));
    return true;
}
