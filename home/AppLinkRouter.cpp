/*
 * Turns links made of fields joined by '|' into navigation. The first field decides: a word from
 * the keyword table opens its own screen or selects a home tab, and anything else is taken as a
 * web address whose other fields are page settings. Banner taps are first translated into such a
 * link and then follow the same route. Screens go onto the navigation controller of the screen
 * that routes, and links that lack what they need are dropped without a message.
 */
#include "home/AppLinkRouter.h"

#include "account/UserLoginViewController.h"
#include "assessment/JobExamViewController.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkViewController.h"
#include "campus/JobTypeViewController.h"
#include "community/ActivityViewController.h"
#include "community/ArticleDetailViewController.h"
#include "community/JobForumViewController.h"
#include "company/EntDetailViewController.h"
#include "company/EntJobListViewController.h"
#include "core/BaseViewController.h"
#include "core/UserDataManager.h"
#include "home/HomeLocator.h"
#include "home/HomeTabs.h"
#include "home/OutsideAddress.h"
#include "jobs/PartTimeViewController.h"
#include "model/CareerTalk.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "search/AdvancedJobsViewController.h"
#include "search/AroundJobViewController.h"
#include "search/EntPicSearchViewController.h"
#include "search/JobRecommendedViewController.h"
#include "store/BehaviorRecord.h"
#include "store/PageViewLogManager.h"
#include "web/ShareWebViewController.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string_view>

namespace {

constexpr const char* kHomeLinkCode = "147";
constexpr int kBannerTagBase = 1000;
constexpr std::string_view kActivityZoneKeyword = "huodongzhuanqu";

using Fields = std::vector<std::string>;
using Screen = std::shared_ptr<ui::ViewController>;

// The leading decimal integer of a field, 0 without one.
int integerOf(const std::string& field)
{
    auto value = fnd::intValue(fnd::Value(field));
    // Clamping comes before the narrowing cast, so a field of 3000000000 gives 2147483647 and does
    // not wrap to a negative number.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Without a navigation controller the new screen is simply dropped. Passing false for
// hidesBottomBar leaves the screen's own setting as it was; it does not force the bar to show.
void push(const Screen& routingScreen, Screen screen, bool animated = true, bool hidesBottomBar = true)
{
    auto navigation = routingScreen->navigationController();
    if (!navigation)
        return;
    // This has to be set before the push, which is when the navigation controller acts on it.
    if (hidesBottomBar)
        screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), animated);
}

// A provisional record (a QQ account not bound yet) keeps an empty id: nobody is signed in.
bool signedOut()
{
    // A missing id and an empty one both count as signed out.
    return UserDataManager::sharedUserDataManager()->getUserId().value_or("").empty();
}

std::shared_ptr<UserLoginViewController> signInScreen(const Screen& routingScreen)
{
    auto login = UserLoginViewController::create();
    // The cast gives null when the routing screen is not a BaseViewController, and the sign-in
    // screen then has no delegate to report to.
    login->setDelegate(std::dynamic_pointer_cast<BaseViewController>(routingScreen));
    return login;
}

// The search screen's back button shows no text: the routing screen's own back item is blank.
void pushSearch(const Screen& routingScreen, const std::function<void(EntPicSearchViewController&)>& preset)
{
    routingScreen->navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string()));
    auto search = EntPicSearchViewController::initWithKeyWord("");
    // The preset runs before the push, so the search screen has its flags by the time it is shown.
    preset(*search);
    push(routingScreen, search);
}

// One row of the table. The word is compared with the whole first field, and open is called only
// after route has checked the field count, so it may index up to fields - 1 without a check of its
// own.
struct Keyword {
    std::string_view word;
    // Fields the link must have for the keyword to act: the keyword and the arguments it reads.
    std::size_t fields;
    std::function<void(const Fields&, const Screen&)> open;
};

// Built once, on the first call. A count of 2 is met by any link that reaches the table, since
// route insists on a '|': "wo|" splits into "wo" and an empty field. Rows whose handler reads f[2]
// must ask for 3.
const std::vector<Keyword>& keywordTable()
{
    static const std::vector<Keyword> table = {
        {"wenzhangxiangqing", 2,
         [](const Fields& f, const Screen& s) {
             auto article = ArticleDetailViewController::create();
             article->setFlag(1);
             article->setArticleID(f[1]);
             push(s, article);
         }},
        {"sousuozhiwei", 2, [](const Fields&, const Screen& s) { pushSearch(s, [](auto& search) { search.setPushFlag(1); }); }},
        {"xuanjianghui", 2, [](const Fields&, const Screen& s) { push(s, CareerTalkViewController::create()); }},
        {"vantorelhui", 2,
         [](const Fields&, const Screen& s) {
             auto fairs = JobTypeViewController::create();
             fairs->setTypeID(3);
             fairs->setFlag(0);
             push(s, fairs);
         }},
        {"zhaoshixi", 2, [](const Fields&, const Screen& s) { pushSearch(s, [](auto& search) { search.setIsInternShip(1); }); }},
        {"zhaojianzhi", 2, [](const Fields&, const Screen& s) { pushSearch(s, [](auto& search) { search.setIsParttime(1); }); }},
        {"zhiweixiangqing", 3,
         [](const Fields& f, const Screen& s) {
             auto posting = PartTimeViewController::create();
             // "zhiweixiangqing|2|9917" gives type 2 and job id "9917"; the type becomes a number
             // while the id stays text.
             posting->setTypeID(integerOf(f[1]));
             posting->setJobID(f[2]);
             push(s, posting);
         }},
        {"xuanjianghuixiangqing", 3,
         [](const Fields& f, const Screen& s) {
             CareerTalk talk;
             // The name comes before the id in the link: "xuanjianghuixiangqing|Spring|42" gives
             // the name "Spring" and the id "42". The company link below uses the same order.
             talk.setCareerTalkId(f[2]);
             talk.setCareerTalkName(f[1]);
             push(s, CareerTalkDetailViewController::initWithCaeerTalk(std::move(talk)));
         }},
        {"gaoxinzhiwei", 2, [](const Fields&, const Screen& s) { push(s, AdvancedJobsViewController::create()); }},
        {"fujingongzuo", 2,
         [](const Fields&, const Screen& s) {
             auto around = AroundJobViewController::create();
             around->setGeoCoord(HomeLocator::storedGeoCoord());
             push(s, around);
         }},
        {"zhiweidingzhi", 2,
         [](const Fields&, const Screen& s) {
             // Past this test the id is present and not empty, which the dereference in the other
             // branch relies on.
             if (signedOut())
                 push(s, signInScreen(s), true, false);
             else
                 push(s, JobRecommendedViewController::initUserId(*UserDataManager::sharedUserDataManager()->getUserId()));
         }},
        {"qiyexiangqing", 3,
         [](const Fields& f, const Screen& s) {
             auto company = EntDetailViewController::create();
             company->setEntID(f[2]);
             company->setEntName(f[1]);
             push(s, company);
         }},
        {"zhishuo", 2, [](const Fields&, const Screen&) { HomeTabs::select(HomeTabs::kCareerGuidance); }},
        {"faxian", 2, [](const Fields&, const Screen&) { HomeTabs::select(HomeTabs::kDiscover); }},
        {"wo", 2, [](const Fields&, const Screen&) { HomeTabs::select(HomeTabs::kMe); }},
        {kActivityZoneKeyword, 2, [](const Fields&, const Screen& s) { push(s, ActivityViewController::create()); }},
        {"zhiweijiangtang", 2, [](const Fields&, const Screen& s) { push(s, JobForumViewController::create()); }},
        {"zhiweiceping", 2, [](const Fields&, const Screen& s) { push(s, JobExamViewController::create()); }},
        {"wenzhangliebiao", 2,
         [](const Fields& f, const Screen& s) {
             auto list = EntJobListViewController::create();
             list->setType(integerOf(f[1]));
             push(s, list);
         }},
    };
    return table;
}

// Handles links whose first field is no keyword. Six fields are read in order: address, sign-in
// check, navigation bar, title, passport flag and original-address flag.
void openWebPage(const Fields& fields, const Screen& routingScreen, AppLinkRouter::Origin origin)
{
    // Logged before the checks below, so a home link that ends up opening nothing is still
    // counted.
    if (origin == AppLinkRouter::Origin::Home)
        PageViewLogManager::sharedPageViewLogManager()->userPVLog(kHomeLinkCode);
    // A page without its address and flags would show nothing, over the bar, with no way back.
    if (fields.size() < 6)
        return;
    const auto& address = fields[0];
    if (!OutsideAddress::opensInClient(address))
        return;
    auto page = ShareWebViewController::create();
    page->setUrl(address);
    page->setIsCheckLogin(fields[1]);
    page->setIsShowNav(fields[2]);
    page->setNavTitle(fields[3]);
    // The link's own passport flag counts only for an address on the web host; for other addresses
    // it is forced to "0".
    page->setIsPassPort(OutsideAddress::isOnWebHost(address) ? fields[4] : "0");
    page->setIsOrginURL(fields[5]);
    // The sign-in screen takes the place of the page, which is discarded here and not kept for
    // later.
    if (page->isCheckLogin() == "1" && signedOut()) {
        push(routingScreen, signInScreen(routingScreen), false);
        return;
    }
    push(routingScreen, page);
}

} // namespace

// Empty fields are kept, so "a||b" gives "a", "" and "b", and "a|" gives "a" and "". Even an empty
// link yields one field, so the result is never empty.
std::vector<std::string> AppLinkRouter::splitFields(const std::string& link)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        auto bar = link.find('|', start);
        // For the last field bar is npos, and the count is then larger than what remains; substr
        // cuts it at the end of the link.
        fields.push_back(link.substr(start, bar - start));
        if (bar == std::string::npos)
            return fields;
        start = bar + 1;
    }
}

void AppLinkRouter::route(const std::string& link, const std::shared_ptr<ui::ViewController>& routingScreen,
                          Origin origin)
{
    // A text without a '|' is not treated as a link at all, not even when it is a plain web
    // address.
    if (!routingScreen || link.find('|') == std::string::npos)
        return;
    auto fields = splitFields(link);
    for (const auto& keyword : keywordTable()) {
        if (fields[0] != keyword.word)
            continue;
        // The job-talk page's pictures never lead to the activity zone.
        if (origin == Origin::JobTalk && keyword.word == kActivityZoneKeyword)
            return;
        // A keyword with too few fields, such as "qiyexiangqing|Name" with 2 of 3, does nothing.
        // The return below applies to it too, so the word is never tried as a web address.
        if (fields.size() >= keyword.fields)
            keyword.open(fields, routingScreen);
        return;
    }
    openWebPage(fields, routingScreen, origin);
}

// The tap is recorded first, whether or not the tag leads to a usable link.
void AppLinkRouter::routeBannerTap(const fnd::Value& adsList, int tappedViewTag,
                                   const std::shared_ptr<ui::ViewController>& routingScreen)
{
    BehaviorRecord::logAdds(kHomeLinkCode);
    // Banner views are tagged from 1000 up, so tag 1003 is entry 3 and tag 0 gives -1000, which is
    // turned away. Widening first keeps the subtraction from overflowing on very low tags.
    auto index = static_cast<long long>(tappedViewTag) - kBannerTagBase;
    if (!adsList.is_array() || index < 0 || index >= static_cast<long long>(adsList.size()))
        return;
    const auto* link = fnd::member(adsList[static_cast<std::size_t>(index)], "iosLink");
    if (link && link->is_string())
        route(link->get<std::string>(), routingScreen, Origin::Home);
}
