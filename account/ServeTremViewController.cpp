/*
 * Shows the terms of service as a heading above a scrolling, read-only text. The views are built
 * once in viewDidLoad, with the text taken from the package's property list; each appearance then
 * only makes sure that the navigation bar is visible.
 */
#include "account/ServeTremViewController.h"

#include "core/Common.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

std::shared_ptr<ServeTremViewController> ServeTremViewController::create()
{
    return std::make_shared<ServeTremViewController>();
}

void ServeTremViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    setTitle(std::string("服务条款"));
    initNavBar();
    setBackBtmTitle("返回");

    auto heading = ui::Label::create({6, 65, 320, 30});
    heading->setText("《Corvana-大学生就业信息服务平台 使用协议》");
    heading->setFont(gfx::Font::helveticaBold(15));
    view()->addSubview(heading);

    const double height = ui::Screen::main().bounds().height();
    // Starts at 100, below the heading, and takes the remaining height: on a screen 568 high it is
    // 468.
    textView_ = ui::TextView::create({10, 100, 300, height - 100});
    textView_->setFont(gfx::Font::helvetica(11));
    textView_->setTextColor(gfx::Color::black());
    textView_->setScrollEnabled(true);
    textView_->setEditable(false);
    const fnd::Value& terms = Common::getPlistDictionary("serverTrem");
    // Without a "serverTrem" entry the screen still opens, with no terms set in the text view.
    if (const fnd::Value* text = fnd::member(terms, "serverTrem"))
        textView_->setText(fnd::stringValue(*text));
    view()->addSubview(textView_);
}

void ServeTremViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
