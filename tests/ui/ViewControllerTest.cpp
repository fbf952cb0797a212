/*
 * These tests put view controllers into the test window as its root, present and dismiss others
 * over them, and check what each step leaves behind. Most controllers write their load and
 * appearance calls into one shared log, and draining it returns the entries so far and empties it,
 * so each check sees only what the last step added. Animated steps finish when the run loop has
 * gone idle, while unanimated ones finish inside the call. The last test also turns the phone and
 * follows the interface orientation through the shared screen and the notifications sent for it.
 */
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageCache.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarItem.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ControllerTesting.h"
#include "tests/ui/UiTest.h"

using testing_support::runUntilIdle;

namespace {

class ViewControllerTest : public UiTest {
protected:
    // Shared by the logging controllers of a test, so one list shows the order of calls across
    // controllers and not only within each.
    std::shared_ptr<LoggingController::Log> log = std::make_shared<LoggingController::Log>();
};

// Counts the calls it receives. Its loadView sets the view itself and does not call the base
// class, so a scroll view coming back from view() proves that the override was used.
class CountingController : public ui::ViewController {
public:
    void loadView() override
    {
        ++loads;
        setView(ui::ScrollView::create({0, 0, 320, 480}));
    }
    void viewDidLoad() override { ++didLoads; }
    void didReceiveMemoryWarning() override { ++warnings; }

    int loads = 0;
    int didLoads = 0;
    int warnings = 0;
};

TEST_F(ViewControllerTest, LoadsItsViewOnceOnFirstAccess)
{
    auto controller = std::make_shared<CountingController>();
    // Asking whether the view is loaded must not load it, so this comes before the first call of
    // view().
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_EQ(controller->didLoads, 0);

    // The first call runs loadView and then viewDidLoad; the second must hand back the same object
    // without running either again.
    auto view = controller->view();
    auto again = controller->view();

    EXPECT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(view, again);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ScrollView>(view));
    EXPECT_EQ(controller->loads, 1);
    EXPECT_EQ(controller->didLoads, 1);
    // Touches the view does not handle go on to its controller.
    EXPECT_EQ(view->nextResponder(), controller);
}

TEST_F(ViewControllerTest, RootOfAWindowFillsItAndAppears)
{
    auto root = LoggingController::create("root", log);
    ui::ViewController::setRootViewController(*window, root);

    EXPECT_EQ(window->rootViewController(), root);
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_EQ(root->view()->frame(), window->bounds());
    // Draining here also clears the log, which is what lets the check below show that setting the
    // same root again adds no entry.
    EXPECT_EQ(drain(log), (std::vector<std::string>{"root load", "root will-appear", "root did-appear"}));

    // Setting the same root again changes nothing; a new root replaces the old one.
    ui::ViewController::setRootViewController(*window, root);
    EXPECT_TRUE(log->empty());
    auto next = LoggingController::create("next", log);
    ui::ViewController::setRootViewController(*window, next);
    // The old root goes through both of its disappearing calls before the new one even loads its
    // view.
    EXPECT_EQ(drain(log), (std::vector<std::string>{"root will-disappear", "root did-disappear", "next load",
                              "next will-appear", "next did-appear"}));
    EXPECT_FALSE(root->view()->superview());
}

TEST_F(ViewControllerTest, PresentingCoversTheWindowAndDismissingComesBackInOrder)
{
    auto root = LoggingController::create("root", log);
    ui::ViewController::setRootViewController(*window, root);
    // Throws away the entries of the root's own appearance, so the next check starts from the
    // presentation.
    drain(log);
    auto modal = LoggingController::create("modal", log);
    bool presented = false;

    // With animation the view is loaded and the two "will" calls are made before this returns. The
    // two "did" calls and the completion wait for the run loop.
    root->presentViewController(modal, true, [&] { presented = true; });

    EXPECT_EQ(drain(log), (std::vector<std::string>{"modal load", "root will-disappear", "modal will-appear"}));
    EXPECT_FALSE(presented);
    runUntilIdle();
    EXPECT_EQ(drain(log), (std::vector<std::string>{"root did-disappear", "modal did-appear"}));
    EXPECT_TRUE(presented);
    // The link holds in both directions: the root knows what it presents and the modal knows who
    // presented it.
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(modal->view()->frame(), window->bounds());
    EXPECT_EQ(modal->view()->superview(), window);

    // A second presentation while one is up is refused.
    auto other = LoggingController::create("other", log);
    bool otherPresented = false;
    // The refusal is silent: the completion is not run, so a caller cannot count on it being
    // called. It also comes before the view of the refused controller is loaded.
    root->presentViewController(other, false, [&] { otherPresented = true; });
    EXPECT_FALSE(otherPresented);
    EXPECT_FALSE(other->isViewLoaded());

    bool dismissed = false;
    // Dismissal is asked of the presented controller itself, and it clears the link held by the
    // root that presented it.
    modal->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_EQ(drain(log), (std::vector<std::string>{"modal will-disappear", "root will-appear"}));
    runUntilIdle();
    EXPECT_EQ(drain(log), (std::vector<std::string>{"modal did-disappear", "root did-appear"}));
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(modal->view()->superview());
    // The root's view was covered during the presentation, so it has to be showing again and not
    // merely be back in the window.
    EXPECT_FALSE(root->view()->isHidden());
}

TEST_F(ViewControllerTest, AScreenInsideAPresentedNavigationDismissesTheWholePresentation)
{
    auto root = LoggingController::create("root", log);
    ui::ViewController::setRootViewController(*window, root);
    auto inner = LoggingController::create("inner", log);
    auto navigation = ui::NavigationController::create(inner);
    root->presentViewController(navigation, false);
    // Only the navigation controller was presented; the screen inside it finds the presenter
    // through its container.
    EXPECT_EQ(inner->presentingViewController(), root);
    EXPECT_EQ(inner->navigationController(), navigation);
    drain(log);

    inner->dismissViewController(false);

    // Without animation all four calls arrive before dismissViewController returns, so the run
    // loop is not needed. Both "will" calls still come before both "did" calls.
    EXPECT_EQ(drain(log), (std::vector<std::string>{"inner will-disappear", "root will-appear",
                              "inner did-disappear", "root did-appear"}));
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ViewControllerTest, PresentingFromAScreenOutsideAnyWindowIsRefused)
{
    auto loose = LoggingController::create("loose", log);
    auto modal = LoggingController::create("modal", log);
    // This controller was never made a window's root, so there is no window to cover and no
    // presentation is recorded.
    loose->presentViewController(modal, false);
    EXPECT_FALSE(loose->presentedViewController());
}

TEST_F(ViewControllerTest, MemoryWarningReachesChildrenAndPresentedScreens)
{
    // The three are reached by different ways: the first lies under the second in the navigation
    // stack, and the modal is presented over the navigation controller.
    auto first = std::make_shared<CountingController>();
    auto second = std::make_shared<CountingController>();
    auto modal = std::make_shared<CountingController>();
    auto navigation = ui::NavigationController::create(first);
    navigation->pushViewController(second, false);
    ui::ViewController::setRootViewController(*window, navigation);
    // This has to follow setting the root, because presenting from a controller outside any window
    // is refused and the modal would then get no warning.
    navigation->presentViewController(modal, false);
    const auto picture = testing_support::tempDir() / "navBtn.png";
    // A picture is written and read through the cache first; otherwise a count of zero after the
    // warning would prove nothing.
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeAtomically(picture, *gfx::Image::filled(gfx::Color::gray()).pngData()));
    ASSERT_TRUE(gfx::ImageCache::shared().imageFromFile(picture));

    ui::ViewController::sendMemoryWarning();

    EXPECT_EQ(first->warnings, 1);
    EXPECT_EQ(second->warnings, 1);
    EXPECT_EQ(modal->warnings, 1);
    EXPECT_EQ(gfx::ImageCache::shared().count(), 0u) << "kept pictures are let go";
}

TEST_F(ViewControllerTest, TitleNamesTheNavigationItemAndTheTabItem)
{
    auto controller = ui::ViewController::create();
    // The tab item is fetched before the title is set, so setTitle must update an item already
    // handed out and not only one made later.
    auto item = controller->tabBarItem();
    controller->setTitle("求职指导");
    EXPECT_EQ(controller->navigationItem().title(), std::optional<std::string>("求职指导"));
    EXPECT_EQ(item->title(), std::optional<std::string>("求职指导"));
    // Portrait alone is the default, which is why a controller has to override this to be turned.
    EXPECT_EQ(controller->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::Portrait);
}

} // namespace

// A screen that supports lying on its side.
class TurningController : public LoggingController {
public:
    using LoggingController::LoggingController;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return ui::InterfaceOrientationMask::AllButUpsideDown;
    }
};

TEST_F(ViewControllerTest, OnlyAFrontScreenThatSupportsItTurnsWithThePhone)
{
    using Orientation = fnd::Device::Orientation;
    auto& screen = ui::Screen::main();
    auto root = LoggingController::create("root", log);
    ui::ViewController::setRootViewController(*window, root);
    // Shown but not of full-screen size, to prove that a turn resizes full-screen windows and
    // leaves this one's frame alone.
    auto strip = ui::Window::create({0, 0, 320, 44});
    strip->setHidden(false);
    std::vector<std::string> told;
    // Collects the interface orientations announced. Turning the phone alone announces none while
    // the front screen refuses to turn with it.
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(
        ui::Screen::orientationDidChangeNotification,
        [&](const fnd::Notification& note) { told.push_back(fnd::stringValue(note.userInfo["orientation"])); });
    const gfx::Rect portrait{0, 0, 320, 568};
    const gfx::Rect landscape{0, 0, 568, 320};

    // A screen that supports portrait only stays upright while the phone lies on its side.
    screen.rotate(Orientation::LandscapeLeft);
    EXPECT_EQ(screen.orientation(), Orientation::LandscapeLeft);
    EXPECT_EQ(screen.interfaceOrientation(), Orientation::Portrait);
    EXPECT_EQ(window->frame(), portrait);
    EXPECT_EQ(root->view()->bounds(), portrait);
    // At scale 1 a pixel is a point, so the width is still the upright 320.
    EXPECT_EQ(screen.snapshot(1).pixelWidth(), 320);
    EXPECT_TRUE(told.empty());

    // Presented now, a screen that supports it turns at once, and every full-screen window with it.
    auto modal = std::make_shared<TurningController>("modal", log);
    // The phone already lies on its side, so no further rotate call is needed: presenting alone
    // makes the interface turn.
    root->presentViewController(modal, false);
    EXPECT_EQ(screen.interfaceOrientation(), Orientation::LandscapeLeft);
    EXPECT_EQ(window->frame(), landscape);
    EXPECT_EQ(modal->view()->frame(), landscape);
    EXPECT_EQ(strip->frame(), (gfx::Rect{0, 0, 320, 44}));
    // The upright facts stay; the picture a person sees is turned.
    EXPECT_EQ(screen.bounds(), portrait);
    const auto picture = screen.snapshot(1);
    EXPECT_EQ(picture.pixelWidth(), 568);
    EXPECT_EQ(picture.pixelHeight(), 320);
    // A window created without a frame takes the turned size too.
    EXPECT_EQ(ui::Window::create()->frame(), landscape);

    // From one side to the other the frames stay; holding it as it is tells nothing.
    screen.rotate(Orientation::LandscapeRight);
    // The repeated turn adds no second "landscapeRight" to the list checked at the end.
    screen.rotate(Orientation::LandscapeRight);
    EXPECT_EQ(window->frame(), landscape);
    screen.rotate(Orientation::Portrait);
    EXPECT_EQ(window->frame(), portrait);
    EXPECT_EQ(modal->view()->frame(), window->bounds());

    // Gone while the phone lies on its side, it leaves the screens upright for the root.
    screen.rotate(Orientation::LandscapeLeft);
    // Here the presenter is asked, which ends the presentation just as asking the presented
    // controller does.
    root->dismissViewController(false);
    EXPECT_EQ(screen.interfaceOrientation(), Orientation::Portrait);
    EXPECT_EQ(window->frame(), portrait);
    EXPECT_EQ(root->view()->frame(), portrait);
    // The entries come from presenting the modal, the turn to the right, the turn upright, the
    // turn to the left and the dismissal. The very first turn is missing because the root kept the
    // interface upright.
    EXPECT_EQ(told, (std::vector<std::string>{"landscapeLeft", "landscapeRight", "portrait", "landscapeLeft", "portrait"}));
}
