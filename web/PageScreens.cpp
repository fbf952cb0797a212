/*
 * Opens client screens on behalf of a web page, either by direct call or by a command address.
 * runShared takes the name from the address, finds it in one table and runs that entry, which
 * reads its own values and calls the matching public method. These methods set up a screen and end
 * in push, which places it on the navigation stack of the page. The page is held weakly, so once
 * it is gone nothing opens.
 */
#include "web/PageScreens.h"

#include "account/BindingViewController.h"
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "account/WhoSeeMeVC.h"
#include "assessment/AssessmentTable.h"
#include "assessment/BeginExamViewController.h"
#include "assessment/JobExamViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "company/EntJobListViewController.h"
#include "core/UserDataManager.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SimilarJobViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "resume/MyPageViewController.h"
#include "search/EntPicSearchViewController.h"
#include "share/InviteViewController.h"
#include "share/ShareViewController.h"
#include "web/PageCommand.h"

#include <string_view>

namespace {

// The handler gets the whole address, as each command writes its values in its own way.
struct SharedCommand {
    std::string_view name;
    void (*run)(const PageScreens& screens, const std::string& address);
};

// The single list behind isShared and runShared, so a command added here is known to both.
// "isnewversion" does nothing but is listed, which makes it count as a known command.
const SharedCommand kSharedCommands[] = {
    {"checkinvite", [](const PageScreens& screens, const std::string&) { screens.checkinvite(); }},
    {"toColumn", [](const PageScreens& screens, const std::string&) { screens.toColumn(); }},
    {"hotjoblist",
        [](const PageScreens& screens, const std::string& address) {
            if (auto id = PageCommand::pieceAfter(address, "id="))
                screens.hotJobList(*id);
        }},
    {"jobdetails",
        [](const PageScreens& screens, const std::string& address) {
            if (auto id = PageCommand::pieceAfter(address, "id="))
                screens.enterJobDetail(*id);
        }},
    {"jobexam",
        [](const PageScreens& screens, const std::string& address) {
            // The piece runs on past the title: "title=Java&type=3" yields "Java&type=3", cut at
            // the first "&" to "Java". The cut comes before decoding, so an escaped "%26" inside
            // the title survives. A title that does not decode becomes nothing, and the exam is
            // not opened.
            auto title = PageCommand::pieceAfter(address, "title=");
            const auto type = PageCommand::pieceAfter(address, "type=");
            if (title)
                title = PageCommand::decoded(title->substr(0, title->find('&')));
            if (title && type)
                screens.jobExam(*title, *type);
        }},
    {"examresult", [](const PageScreens& screens, const std::string&) { screens.examresult(); }},
    {"jobsearch", [](const PageScreens& screens, const std::string&) { screens.jobsearchWithKeyWord(""); }},
    {"isnewversion", [](const PageScreens&, const std::string&) { }},
    {"whoseeme", [](const PageScreens& screens, const std::string&) { screens.whoseeme(); }},
    {"deliverlist", [](const PageScreens& screens, const std::string&) { screens.deliverlist(); }},
    {"mycustomized", [](const PageScreens& screens, const std::string&) { screens.mycustomized(); }},
    {"upgrade", [](const PageScreens& screens, const std::string&) { screens.upgradeMethod(); }},
    {"searchkeywords",
        [](const PageScreens& screens, const std::string& address) {
            if (auto keyword = PageCommand::decoded(PageCommand::textAfterLast(address, "keywords")))
                screens.jobsearchWithKeyWord(*keyword);
        }},
    {"similarjob",
        [](const PageScreens& screens, const std::string& address) {
            if (auto name = PageCommand::decoded(PageCommand::textAfterLast(address, "jobid")))
                screens.similarJob(*name);
        }},
};

} // namespace

PageScreens::PageScreens(std::weak_ptr<ui::ViewController> page)
    : page_(std::move(page))
{
}

namespace {

const SharedCommand* sharedCommand(std::string_view name)
{
    for (const auto& command : kSharedCommands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

} // namespace

bool PageScreens::isShared(std::string_view name) { return sharedCommand(name) != nullptr; }

bool PageScreens::runShared(const std::string& address) const
{
    const auto name = PageCommand::name(address);
    const auto* command = name ? sharedCommand(*name) : nullptr;
    if (!command)
        return false;
    // True means the command was recognised, not that a screen opened: "hotjoblist" without "id="
    // ends here as well.
    command->run(*this, address);
    return true;
}

// The common last step of the screen methods. It does nothing when the page is gone or sits in no
// navigation controller, so callers need no check of their own.
void PageScreens::push(const std::shared_ptr<ui::ViewController>& screen) const
{
    auto page = page_.lock();
    auto navigation = page ? page->navigationController() : nullptr;
    if (!navigation)
        return;
    // Set before the push, because the bar's state is read as the screen goes on the stack.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void PageScreens::signIn(std::weak_ptr<BaseViewController> delegate) const
{
    auto login = UserLoginViewController::create();
    login->setDelegate(std::move(delegate));
    push(login);
}

// The two switches work in opposite directions: the flag is set when the phone is not to be
// checked, while the upload mark is set when a picture is to be sent.
void PageScreens::invite(const std::string& text, bool checksPhone, bool uploadsPicture) const
{
    auto panel = ShareViewController::create();
    panel->setKey("SHARE_CONTENT_CLIENT");
    panel->setInviteCode(text);
    if (!checksPhone)
        panel->setFlag(1);
    if (uploadsPicture)
        panel->setIsUpLoadImage(1);
    push(panel);
}

void PageScreens::checkinvite() const { push(InviteViewController::create()); }

void PageScreens::toColumn() const { push(MyPageViewController::create()); }

void PageScreens::binding(std::weak_ptr<BindingViewDelegate> delegate) const
{
    auto binding = BindingViewController::create();
    binding->setDelegate(std::move(delegate));
    binding->setFlag(1);
    push(binding);
}

void PageScreens::hotJobList(const std::string& entId) const
{
    auto jobs = EntJobListViewController::create();
    jobs->setEntID(entId);
    jobs->setType(1);
    push(jobs);
}

void PageScreens::enterJobDetail(const std::string& jobId) const
{
    auto posting = PartTimeViewController::create();
    posting->setTypeID(0);
    posting->setJobID(jobId);
    push(posting);
}

void PageScreens::jobExam(const std::string& title, const std::string& type) const
{
    auto introduction = BeginExamViewController::create();
    introduction->setExamTitle(title);
    // The type arrives as text from the address and is turned into a number here.
    introduction->setExamType(static_cast<int>(fnd::intValue(fnd::Value(type))));
    push(introduction);
}

void PageScreens::examresult() const
{
    auto centre = JobExamViewController::create();
    centre->setIsDisplayResult(true);
    push(centre);
}

// An empty keyword is allowed; the "jobsearch" command passes one. The back item is set on the
// page, not on the search, since a navigation bar takes its back button from the screen
// underneath.
void PageScreens::jobsearchWithKeyWord(const std::string& keyword) const
{
    // The search's back button shows no text.
    if (auto page = page_.lock())
        page->navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string()));
    auto search = EntPicSearchViewController::initWithKeyWord(keyword);
    search->setPushFlag(1);
    push(search);
}

void PageScreens::similarJob(const std::string& name) const { push(SimilarJobViewController::initWithKey(name)); }

void PageScreens::examresultForIndex(long long index) const
{
    // An index without a row in the table opens nothing.
    const AssessmentRow* row = AssessmentTable::rowForReportType(index);
    if (!row)
        return;
    // The row builds its own report screen; without a signed-in user it is given an empty id.
    push(row->reportScreen(UserDataManager::sharedUserDataManager()->getUserId().value_or("")));
}

void PageScreens::whoseeme() const { push(WhoSeeMeVC::create()); }

void PageScreens::deliverlist() const { push(DeliverRecordViewController::create()); }

void PageScreens::mycustomized() const
{
    auto choice = SelectUniversityViewController::create();
    // Set before the push, like the settings of the other screens, so that the screen has it when
    // it appears.
    choice->setIsFromCustom(true);
    push(choice);
}

void PageScreens::upgradeMethod() const { push(UpgradeViewController::create()); }
