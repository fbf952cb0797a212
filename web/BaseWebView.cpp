/*
 * Loads one address in a web view that starts 64 points down and puts a custom back button in the
 * navigation item. The address is read in viewDidLoad(), so setting another one later does not
 * load it. The button leads to goBack(), which pops the screen and then reports to the callback.
 */
#include "web/BaseWebView.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"

std::shared_ptr<BaseWebView> BaseWebView::create()
{
    return std::make_shared<BaseWebView>();
}

BaseWebView::~BaseWebView() = default;

void BaseWebView::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const auto bounds = view()->bounds();
    mainWebView_ = ui::WebView::create({0, 64, bounds.width(), bounds.height() - 64});
    view()->addSubview(mainWebView_);
    mainWebView_->loadRequest(ui::URLRequest::withURL(baseWebUrl_));

    backButton_ = ui::Button::create(ui::ButtonType::System, {0, 0, 50, 40});
    backButton_->setBackgroundColor(gfx::Color::clear());
    // Without the picture the button still works and shows its title alone.
    if (auto path = fnd::Bundle::main().pathForResource("angle_l_24x42", "png"))
        backButton_->setImage(gfx::Image::fromFile(*path));
    backButton_->setTitle(std::string("返回"));
    backButton_->setTitleColor(gfx::Color::white());
    backButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    backButton_->setImageEdgeInsets({.top = 0, .left = -20, .bottom = 0, .right = 0});
    backButton_->setTitleEdgeInsets({.top = 0, .left = -12, .bottom = 0, .right = 0});
    // The screen owns the button and the button holds the closure, so a strong pointer in it would
    // form a cycle and keep the screen alive.
    std::weak_ptr<BaseWebView> weakSelf = std::static_pointer_cast<BaseWebView>(sharedBase());
    backButton_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->goBack();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::createWithCustomView(backButton_)});
}

void BaseWebView::goBack()
{
    // Held across the pop, which may release the screen.
    auto self = sharedBase();
    if (auto navigation = navigationController())
        navigation->popViewController(true);
    // The callback also runs when there is no navigation controller and therefore no pop.
    if (popBack_)
        popBack_(true);
}
