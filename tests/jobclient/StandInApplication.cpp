/*
 * Builds a two-tab application in code and writes down what is done to it, so that a test can
 * drive the screens and then read plain fields. Launching creates the window, wraps each tab's
 * first screen in a navigation controller and shows them. The home screen's controls report back
 * through a reference to the application: taps raise a counter, the alert's answer and the field's
 * text are stored as strings. Callers start from launchFresh, which clears the previous
 * application's state first.
 */
#include "tests/jobclient/StandInApplication.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace {

// Shows one string twice, as the navigation title and as a label in the view, so a search for "详情"
// may match either place.
class TextScreen : public ui::ViewController {
public:
    explicit TextScreen(std::string text)
        : text_(std::move(text))
    {
    }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(gfx::Color::white());
        navigationItem().setTitle(text_);
        auto label = ui::Label::create({ 20, 80, 280, 30 });
        label->setText(text_);
        view()->addSubview(label);
    }

private:
    std::string text_;
};

// Stores the title of the button pressed, not its index; a later alert's answer replaces the
// earlier one.
class AlertAnswer : public ui::AlertViewDelegate {
public:
    explicit AlertAnswer(StandInApplication& application)
        : application_(application)
    {
    }
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override
    {
        application_.alertAnswer = alert.buttonTitleAtIndex(index);
    }

private:
    // Held by reference, so the application must outlive this object.
    StandInApplication& application_;
};

class HomeScreen : public ui::ViewController {
public:
    explicit HomeScreen(StandInApplication& application)
        : application_(application)
    {
    }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(gfx::Color::white());
        navigationItem().setTitle("首页");
        auto welcome = ui::Label::create({ 20, 80, 280, 30 });
        welcome->setText("欢迎使用");
        view()->addSubview(welcome);

        auto open = ui::Button::create(ui::ButtonType::Custom, { 20, 120, 120, 40 });
        open->setTitle("打开详情");
        open->setTag(7);
        open->addAction(
            [this](ui::Control&) {
                // Counted before the push, so the count tells of taps taken, whatever becomes of
                // the new screen.
                ++application_.detailTaps;
                navigationController()->pushViewController(std::make_shared<TextScreen>("详情"), true);
            },
            ui::ControlEvent::TouchUpInside);
        view()->addSubview(open);

        auto tip = ui::Button::create(ui::ButtonType::Custom, { 160, 120, 120, 40 });
        tip->setTitle("提示");
        tip->addAction(
            [this](ui::Control&) {
                // Kept in a member so that the delegate outlives this handler, as the answer comes
                // later; another tap replaces it.
                alertDelegate_ = std::make_shared<AlertAnswer>(application_);
                ui::AlertView::create("提示", "确定要继续吗？", alertDelegate_, "取消", { "确定" })->show();
            },
            ui::ControlEvent::TouchUpInside);
        view()->addSubview(tip);

        auto field = ui::TextField::create({ 20, 180, 280, 30 });
        field->setTag(9);
        field->addAction(
            [this](ui::Control& control) {
                // The cast holds because this action is added to a text field only. With "abc"
                // typed, the event reads "return abc".
                application_.events.push_back("return " + static_cast<ui::TextField&>(control).text());
            },
            ui::ControlEvent::EditingDidEndOnExit);
        view()->addSubview(field);
    }

private:
    StandInApplication& application_;
    std::shared_ptr<AlertAnswer> alertDelegate_;
};

} // namespace

bool StandInApplication::applicationDidFinishLaunchingWithOptions(ui::Application&, const fnd::Value&)
{
    window = ui::Window::create();
    window->setBackgroundColor(gfx::Color::white());
    auto home = ui::NavigationController::create(std::make_shared<HomeScreen>(*this));
    home->tabBarItem()->setTitle("首页");
    auto me = ui::NavigationController::create(std::make_shared<TextScreen>("个人中心"));
    me->tabBarItem()->setTitle("我");
    tabs = ui::TabBarController::create();
    tabs->setViewControllers({ home, me });
    ui::ViewController::setRootViewController(*window, tabs);
    window->makeKeyAndVisible();
    events.push_back("launch");
    return true;
}

std::shared_ptr<StandInApplication> StandInApplication::launchFresh()
{
    ui::Application::resetForTesting();
    // The static cast is sound because the factory given here makes nothing but a
    // StandInApplication.
    auto application = std::static_pointer_cast<StandInApplication>(
        ui::launchApplication([] { return std::make_shared<StandInApplication>(); }));
    // Work queued by the launch runs before the caller sees the application.
    testing_support::runUntilIdle();
    return application;
}
