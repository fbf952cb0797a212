/*
 * Turns a command text from outside into navigation on the home screen. A command comes from a
 * notification or, when the screen loads, from the user defaults, and both ways lead into the same
 * receiver, which splits the text and picks a branch by its first word. The navigation that
 * follows is partly deferred to the main queue or the run loop, and those closures hold this
 * object weakly, so they do nothing once it is gone. New screens go through push(), which also
 * needs a living home screen with a navigation controller.
 */
#include "home/SchemeCommands.h"

#include "campus/CareerTalkDetailViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/HomeTabs.h"
#include "home/OutsideAddress.h"
#include "jobs/PartTimeViewController.h"
#include "model/CareerTalk.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "web/ShareWebViewController.h"

namespace {

// Gives at least one part: "jobdetail?param=12" becomes "jobdetail" and "12", and a text without
// the separator comes back whole. The separator must not be empty, or the search would never move
// forward.
std::vector<std::string> splitAtSeparator(const std::string& text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        auto found = text.find(separator, start);
        parts.push_back(text.substr(start, found - start));
        if (found == std::string::npos)
            return parts;
        start = found + separator.size();
    }
}

} // namespace

const std::vector<std::string>& SchemeCommands::commandWords()
{
    // Each word needs its branch in receivedSchemaURLOpenNSNotification(); a word added only here
    // would be listed but would run nothing.
    static const std::vector<std::string> words { "jobdetail", "careertalk", "videospeech", "microinterview", "article" };
    return words;
}

std::shared_ptr<SchemeCommands> SchemeCommands::create(std::weak_ptr<ui::ViewController> homeScreen)
{
    return std::make_shared<SchemeCommands>(std::move(homeScreen));
}

SchemeCommands::SchemeCommands(std::weak_ptr<ui::ViewController> homeScreen)
    : homeScreen_(std::move(homeScreen))
{
}

SchemeCommands::~SchemeCommands()
{
    if (observing_)
        fnd::NotificationCenter::defaultCenter().removeObserver(this, kSchemaURLOpen);
}

void SchemeCommands::viewDidLoad()
{
    if (!observing_) {
        observing_ = true;
        // weak_from_this() is still empty inside the constructor, so observing has to start in a
        // later call, on an object already owned by a shared_ptr.
        std::weak_ptr<SchemeCommands> weak = weak_from_this();
        fnd::NotificationCenter::defaultCenter().addObserver(weak, kSchemaURLOpen, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->receivedSchemaURLOpenNSNotification(note.userInfo);
        });
    }
    auto stored = Common::objectFromUserDefaults(kSchemaURLOpen);
    if (!stored.is_null())
        receivedSchemaURLOpenNSNotification(stored);
}

void SchemeCommands::receivedSchemaURLOpenNSNotification(const fnd::Value& command)
{
    // Removed before any check, so a malformed command is not met again at the next load.
    Common::removeAnyFromUserDefaults(kSchemaURLOpen);
    if (!command.is_object())
        return;
    const auto* param = fnd::member(command, "param");
    arrParama_ = splitAtSeparator(param && param->is_string() ? param->get<std::string>() : std::string(),
                                  kParamSeparator);
    // Only the first argument counts: "jobdetail?param=7?param=8" splits into three parts and runs
    // with "7".
    if (arrParama_.size() < 2)
        return;
    const auto& word = arrParama_[0];
    // each command keeps its own argument, also when another arrives before it runs
    auto argument = arrParama_[1];
    std::weak_ptr<SchemeCommands> weak = weak_from_this();
    if (word == "videospeech" || word == "microinterview") {
        gotoHomeView();
        fnd::DispatchQueue::main().barrierAsync([weak, argument] {
            if (auto self = weak.lock())
                self->openWebPage(argument);
        });
    } else if (word == "article") {
        // The address is tested before the whole command is handed over, so a refused one changes
        // neither the tab nor the stored guide command.
        if (OutsideAddress::opensInClient(argument))
            gotoSecondView(command);
    } else if (word == "jobdetail") {
        gotoHomeView();
        // gotoHomeView() pops with animation; the delay lets that transition end before the next
        // screen is pushed.
        fnd::RunLoop::main().performScreenChangeAfter(kDetailDelaySeconds, weak, [weak, argument] {
            if (auto self = weak.lock())
                self->partTime(argument);
        });
    } else if (word == "careertalk") {
        gotoHomeView();
        fnd::RunLoop::main().performScreenChangeAfter(kDetailDelaySeconds, weak, [weak, argument] {
            if (auto self = weak.lock())
                self->careerTalk(argument);
        });
    }
}

void SchemeCommands::gotoHomeView()
{
    auto home = homeScreen_.lock();
    if (!home)
        return;
    if (auto frame = home->tabBarController(); frame && frame->selectedIndex() != HomeTabs::kHome)
        frame->setSelectedIndex(HomeTabs::kHome);
    if (auto navigation = home->navigationController())
        navigation->popToRootViewController(true);
}

void SchemeCommands::gotoSecondView(const fnd::Value& command)
{
    std::weak_ptr<SchemeCommands> weak = weak_from_this();
    fnd::DispatchQueue::main().async([weak, command] {
        auto self = weak.lock();
        if (!self)
            return;
        // Stored before the tab is selected, so the command is already in place when the
        // career-guidance page shows.
        UserDataManager::sharedUserDataManager()->setDicJobGuide(command);
        auto home = self->homeScreen_.lock();
        if (!home)
            return;
        if (auto frame = home->tabBarController(); frame && frame->selectedIndex() != HomeTabs::kCareerGuidance)
            frame->setSelectedIndex(HomeTabs::kCareerGuidance);
        if (auto navigation = home->navigationController())
            navigation->popToRootViewController(true);
    });
}

void SchemeCommands::openWebPage(const std::string& address)
{
    // The test for videospeech and microinterview runs here, after the trip home, so a refused
    // address leaves the user on the home tab.
    if (!OutsideAddress::opensInClient(address))
        return;
    auto page = ShareWebViewController::create();
    page->setUrlWithFlagsOff(address);
    push(page);
}

void SchemeCommands::partTime(const std::string& jobId)
{
    auto posting = PartTimeViewController::create();
    posting->setJobID(jobId);
    push(posting);
}

void SchemeCommands::careerTalk(const std::string& careerTalkId)
{
    CareerTalk talk;
    talk.setCareerTalkId(careerTalkId);
    push(CareerTalkDetailViewController::initWithCaeerTalk(std::move(talk)));
}

void SchemeCommands::push(std::shared_ptr<ui::ViewController> screen)
{
    auto home = homeScreen_.lock();
    auto navigation = home ? home->navigationController() : nullptr;
    if (!navigation)
        return;
    // The flag has to be set before the push, because the navigation controller reads it while
    // pushing.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}
