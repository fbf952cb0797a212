/*
 * Tests how universities are chosen for career-talk customisation, how the choice is committed and
 * how a region is followed, against a loopback service. A list of university records is what
 * travels: the selection screen fills it and hands it to its delegate or to the customisation
 * screen, which compares it with the service's list and sends only the ids added and removed. The
 * service's list, its replies and its delay are fixture members that the handlers read at each
 * call, so a test sets them before the action they should affect.
 */
#include "campus/JobTypeCustomViewController.h"
#include "campus/JobTypeSubCityViewController.h"
#include "campus/SchoolViewCell.h"
#include "campus/SelectUniversityViewController.h"
#include "campus/UniversityLists.h"
#include "core/Common.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "search/CityPageViewController.h"
#include "tests/jobs/PostingFixture.h"
#include "views/UserInfoCell.h"

using loopback::Reply;

namespace {

constexpr const char* kList = "/campusTalk/customizeList";
constexpr const char* kCommit = "/campusTalk/delOrAddcustomize";

fnd::Value university(const std::string& id, const std::string& name, const std::string& region = "2000000000")
{
    return { { "universityId", id }, { "universityName", name }, { "regionCode", region } };
}

UniversityLists::List ids(std::initializer_list<const char*> values)
{
    UniversityLists::List list;
    for (const char* value : values)
        list.push_back(university(value, std::string("大学") + value));
    return list;
}

TEST(UniversityListsRules, NamesSearchesDifferencesAndTheOrderingAddress)
{
    // Nine characters fit; with ten, the first nine stay and three dots follow.
    EXPECT_EQ(UniversityLists::shownName("一二三四五六七八九"), "一二三四五六七八九");
    EXPECT_EQ(UniversityLists::shownName("一二三四五六七八九十"), "一二三四五六七八九...");
    // The emoji takes two UTF-16 units, so a cut after nine would fall inside it and moves back to
    // the eight digits.
    EXPECT_EQ(UniversityLists::shownName("12345678😀x"), "12345678...") << "never half a character";

    const fnd::Value all = fnd::Value::array({ university("1", "北京大学"), university("2", "清华大学"),
                                               university("3", "北京邮电大学"), university("4", "华北京城大学") });
    const auto found = UniversityLists::prefixSearch(all, "北京");
    // 华北京城大学 contains 北京 but does not begin with it, so two of the four are found. An empty search
    // text finds nothing rather than everything.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(UniversityLists::name(found[1]), "北京邮电大学");
    EXPECT_TRUE(UniversityLists::prefixSearch(all, "大学").empty());
    EXPECT_TRUE(UniversityLists::prefixSearch(all, "").empty());

    // Choosing 2, 3, 4 over the base 1, 2, 3 adds 4 and removes 1. A comma follows each id, the
    // last one included, and a record without an id is passed over.
    const struct {
        UniversityLists::List chosen;
        UniversityLists::List base;
        std::string add;
        std::string del;
    } cases[] = {
        { ids({ "2", "3", "4" }), ids({ "1", "2", "3" }), "4,", "1," },
        { ids({ "1", "2" }), ids({ "1", "2" }), "", "" },
        { {}, ids({ "1", "2" }), "", "1,2," },
        { { university("", "无编号大学"), university("5", "五") }, {}, "5,", "" },
    };
    for (const auto& c : cases) {
        const auto difference = UniversityLists::difference(c.chosen, c.base);
        EXPECT_EQ(difference.add, c.add);
        EXPECT_EQ(difference.del, c.del);
    }

    // An address under the web root goes through the login page: the ticket travels as ticks and
    // the part after the root as s, percent-encoded, slashes included.
    EXPECT_EQ(UniversityLists::orderingAddress("http://web.example", "http://web.example/touch/zt/xjhdz/order/", "TK20150601demo"),
              "http://web.example/touch/teach/login?ticks=TK20150601demo&s=%2Ftouch%2Fzt%2Fxjhdz%2Forder%2F");
    EXPECT_EQ(UniversityLists::orderingAddress("http://web.example", "http://other.example/touch/order/", "TK"),
              "http://other.example/touch/order/")
        << "no ticket for another host";
    // A query in the target must not mix with that of the login page, so ?, = and & become %3F,
    // %3D and %26. Left as it is, the & would end s before y=2.
    EXPECT_EQ(UniversityLists::orderingAddress("http://web.example", "http://web.example/a?x=1&y=2", "T K"),
              "http://web.example/touch/teach/login?ticks=T%20K&s=%2Fa%3Fx%3D1%26y%3D2");
}

// The customisation screens against the loopback service, signed in, with the packaged city
// and university lists.
class CustomFixture : public PostingFixture {
protected:
    // The package is written again after the base set-up so that the web root lies on the loopback
    // service. The user record has to be stored before a screen opens: id 42 goes into the
    // requests and skin 3 picks the tick pictures.
    void SetUp() override
    {
        PostingFixture::SetUp();
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.url("/web") } });
        const std::filesystem::path resources = JOBCLIENT_RESOURCES_DIR;
        for (const char* name : { "University.plist", "CityCode.plist" })
            std::filesystem::copy_file(resources / name, testing_support::packageDir() / name);
        std::filesystem::copy(resources / "campus", testing_support::packageDir() / "campus");
        fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", "3" } });
        service.on(kList, [this](const loopback::ReceivedRequest&) {
            fnd::Value list = fnd::Value::array();
            for (const auto& record : serviceList)
                list.push_back(record);
            Reply reply = Reply::success({ { "universityList", list } });
            if (delay > 0)
                reply.after(delay);
            return reply;
        });
        // commitReply is read at each call, not at registration, so a test can change it between
        // commits.
        service.on(kCommit, [this](const loopback::ReceivedRequest&) { return commitReply; });
        service.on("/inviteCode/getTicks", Reply::success({ { "ticks", "TK20150601demo" } }));
    }

    // The service's handlers read this fixture's members: it stops before they go.
    void TearDown() override
    {
        PostingFixture::TearDown();
        service.stop();
    }

    static std::vector<std::string> names(const UniversityLists::List& list)
    {
        std::vector<std::string> found;
        for (const auto& record : list)
            found.push_back(UniversityLists::name(record));
        return found;
    }

    UniversityLists::List serviceList { university("10001", "北京大学"), university("10003", "清华大学") };
    // This host is not the web root's, so the result page opened from it counts as foreign.
    // APageOfAnotherHostGivesNoCommands depends on that.
    Reply commitReply = Reply::success({ { "url", "http://elsewhere.example/result/" } });
    double delay = 0;
};

// Records what the selection screen hands over. answered is kept apart from the list because an
// empty list is a valid answer and must be told from no call at all.
class Answer : public SelectUniversityDelegate {
public:
    void SelectedUniversity(const UniversityLists::List& universities) override
    {
        answered = true;
        list = universities;
    }
    bool answered = false;
    UniversityLists::List list;
};

class SelectUniversityTest : public CustomFixture {
protected:
    // No list and an empty list differ: without one the screen takes over what the service
    // returns, while a passed list is kept even if empty. List and delegate are set before the
    // push.
    std::shared_ptr<SelectUniversityViewController> open(std::optional<UniversityLists::List> passed = std::nullopt)
    {
        screen = SelectUniversityViewController::create();
        if (passed)
            screen->setSelectedUniversityList(*passed);
        screen->setDelegate(answer);
        push(screen);
        return screen;
    }

    // Taps the region row of `name`.
    void region(const std::string& name)
    {
        const auto& cities = screen->cityList();
        for (std::size_t i = 0; i < cities.size(); ++i)
            if (cities[i].value("cityName", "") == name) {
                screen->tableViewDidSelectRowAtIndexPath(*screen->table(), { 0, static_cast<int>(i) });
                testing_support::advance(1);
                return;
            }
        FAIL() << "no region " << name;
    }

    // One handler serves the region, university and search tables and tells them apart by the
    // table passed in. The row counts within the region shown at present, so region() has to come
    // first.
    void tapUniversity(int row) { screen->tableViewDidSelectRowAtIndexPath(*screen->universityTable(), { 0, row }); }
    int universityRow(const std::string& name)
    {
        const auto& rows = screen->selectCityUniversity();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (UniversityLists::name(rows[i]) == name)
                return static_cast<int>(i);
        return -1;
    }

    std::shared_ptr<UserInfoCell> universityCell(const std::string& name)
    {
        return std::dynamic_pointer_cast<UserInfoCell>(
            screen->tableViewCellForRowAtIndexPath(*screen->universityTable(), { 0, universityRow(name) }));
    }

    // The cell's selected tick is the package picture `name` (told apart by the skin colour of its dot).
    static bool sameTick(const std::shared_ptr<UserInfoCell>& cell, const char* name)
    {
        // Width and centre pixel are enough, as the tick pictures differ in the colour of the dot
        // in the middle. A missing picture on either side gives false.
        const auto expected = Common::fileLoadPNGWithName(name);
        const auto shown = cell->checkedBtn()->imageForState(ui::ControlState::Selected);
        return expected && shown && shown->pixelWidth() == expected->pixelWidth()
            && shown->pixel(shown->pixelWidth() / 2, shown->pixelHeight() / 2)
            == expected->pixel(expected->pixelWidth() / 2, expected->pixelHeight() / 2);
    }

    std::shared_ptr<Answer> answer = std::make_shared<Answer>();
    std::shared_ptr<SelectUniversityViewController> screen;
};

TEST_F(SelectUniversityTest, TicksWearTheSkinsPictureAndTheFirstWithoutASkin)
{
    const struct {
        const char* skin;
        const char* tick;
    } cases[] = { { "3", "radio_on_3" }, { "", "radio_on_1" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", c.skin } });
        showRoot(ui::ViewController::create());
        open(UniversityLists::List { university("10001", "北京大学") });
        region("北京市");
        EXPECT_TRUE(sameTick(universityCell("北京大学"), c.tick));
        // Guards the comparison itself: if sameTick accepted both pictures, the check above would
        // prove nothing.
        EXPECT_FALSE(sameTick(universityCell("北京大学"), c.skin[0] ? "radio_on_1" : "radio_on_3"));
    }
}

TEST_F(SelectUniversityTest, WithoutAListTapsWaitForTheLoadWhoseUniversitiesComeTicked)
{
    delay = 0.5;
    open();
    EXPECT_EQ(screen->title(), "选择定制学校");
    EXPECT_EQ(screen->cityList().front().value("cityName", ""), Common::getCityList()[1].value("cityName", ""))
        << "the city list without its first entry";
    region("北京市");
    EXPECT_EQ(screen->universityTable()->frame().origin.x, 100);
    tapUniversity(universityRow("北京邮电大学"));
    EXPECT_TRUE(screen->selectedUniversityList().empty()) << "a tap before the reply does nothing";
    ASSERT_TRUE(waitFor([&] { return screen->loaded(); }));
    settle();
    EXPECT_EQ(names(screen->selectedUniversityList()), (std::vector<std::string> { "北京大学", "清华大学" }));
    EXPECT_TRUE(universityCell("清华大学")->checkedBtn()->isSelected());
    EXPECT_FALSE(universityCell("北京邮电大学")->checkedBtn()->isSelected());
    EXPECT_EQ(lastParameter(kList), (fnd::Value { { "userId", "42" } }));

    // Unticking removes the name, ticking again appends it at the end.
    tapUniversity(universityRow("北京大学"));
    tapUniversity(universityRow("北京邮电大学"));
    tapUniversity(universityRow("北京大学"));
    // From 北京大学, 清华大学 the first tap leaves 清华大学, the second adds 北京邮电大学 and the third puts 北京大学
    // last. The list keeps the order of ticking, not that of the table.
    EXPECT_EQ(names(screen->selectedUniversityList()), (std::vector<std::string> { "清华大学", "北京邮电大学", "北京大学" }));
    screen->rightNavItemClicked();
    testing_support::advance(1);
    ASSERT_TRUE(answer->answered);
    EXPECT_EQ(names(answer->list), (std::vector<std::string> { "清华大学", "北京邮电大学", "北京大学" }));
    EXPECT_NE(top(), screen);
}

TEST_F(SelectUniversityTest, AnOpenersListIsKeptAndNothingChosenHandsAnEmptyList)
{
    // Passed but empty: the opener has decided that nothing is chosen, although the service
    // returns two universities.
    open(UniversityLists::List {});
    ASSERT_TRUE(waitFor([&] { return screen->loaded(); }));
    settle();
    EXPECT_TRUE(screen->selectedUniversityList().empty()) << "the load never replaces the opener's list";
    screen->rightNavItemClicked();
    testing_support::advance(1);
    EXPECT_TRUE(answer->answered);
    EXPECT_TRUE(answer->list.empty());
}

TEST_F(SelectUniversityTest, SearchFindsByTheBeginningAndAResultConfirmsAtOnce)
{
    open(UniversityLists::List { university("10003", "清华大学") });
    ASSERT_TRUE(waitFor([&] { return screen->loaded(); }));
    region("北京市");
    EXPECT_EQ(universityCell("北京大学")->myTextLabel()->text(), "北京大学");
    EXPECT_TRUE(sameTick(universityCell("清华大学"), "radio_on_3"));

    // Names that only end in 大学 do not match, so the result view opens with just the label for no
    // data.
    screen->didSelect("大学");
    EXPECT_FALSE(screen->searchView()->isHidden());
    EXPECT_FALSE(screen->lableTips()->isHidden()) << "暂无数据";
    screen->didSelect("清华");
    // A university already chosen is marked in the results and takes no taps, so it cannot be
    // added twice.
    auto chosen = std::dynamic_pointer_cast<UserInfoCell>(
        screen->tableViewCellForRowAtIndexPath(*screen->searchTableView(), { 0, 0 }));
    EXPECT_EQ(chosen->lableSelectUnivercity()->text(), "已定制");
    EXPECT_FALSE(chosen->isUserInteractionEnabled());
    screen->didSelect("");
    EXPECT_TRUE(screen->searchView()->isHidden());

    screen->didSelect("北京邮电");
    ASSERT_EQ(screen->arrSearch().size(), 1u);
    // One tap adds the result behind the existing choice and confirms, without the bar button.
    screen->tableViewDidSelectRowAtIndexPath(*screen->searchTableView(), { 0, 0 });
    testing_support::advance(1);
    ASSERT_TRUE(answer->answered);
    EXPECT_EQ(names(answer->list), (std::vector<std::string> { "清华大学", "北京邮电大学" }));
}

TEST_F(SelectUniversityTest, FromOutsideConfirmingPutsTheCustomisationScreenInItsPlace)
{
    showRoot(ui::ViewController::create());
    screen = SelectUniversityViewController::create();
    // No delegate is set here. With this mark, confirming passes the list to a new customisation
    // screen, which replaces the selection screen, so going back does not return to it.
    screen->setIsFromCustom(true);
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->loaded(); }));
    settle();
    screen->rightNavItemClicked();
    testing_support::advance(1);
    const auto& stack = navigation->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    auto custom = std::dynamic_pointer_cast<JobTypeCustomViewController>(stack.back());
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->isCustom(), 1);
    EXPECT_EQ(custom->isSub(), 1);
    EXPECT_EQ(custom->isFromCustom(), 1);
    EXPECT_EQ(names(custom->universityList()), (std::vector<std::string> { "北京大学", "清华大学" }));
    EXPECT_TRUE(custom->hidesBottomBarWhenPushed());
}

class CustomScreenTest : public CustomFixture {
protected:
    // A handed list comes with isFromCustom 1 and is shown in place of the service's, which is
    // still fetched as the base for comparison. serviceList therefore has to be set before this
    // call.
    std::shared_ptr<JobTypeCustomViewController> open(int isCustom, int isSub, std::optional<UniversityLists::List> handed = std::nullopt)
    {
        screen = JobTypeCustomViewController::create();
        screen->setIsCustom(isCustom);
        screen->setIsSub(isSub);
        screen->setUrl(service.url("/web") + "/touch/zt/xjhdz/order/");
        if (handed) {
            screen->setIsFromCustom(1);
            screen->setUniversityList(*handed);
        }
        push(screen);
        waitFor([&] { return !sent(kList).empty() && !screen->HUD()->isShowing(); });
        settle();
        return screen;
    }

    // The count is taken first so that a repeated commit waits for its own call, not an earlier
    // one. This works only with isSub at 1; otherwise checkIsCustom opens the ordering page
    // instead of committing.
    fnd::Value commit()
    {
        const auto before = sent(kCommit).size();
        screen->checkIsCustom();
        waitFor([&] { return sent(kCommit).size() > before && !screen->HUD()->isShowing(); });
        settle();
        return lastParameter(kCommit);
    }

    // deleteSchool gets nothing but the pressed button, so the button has to come from a cell
    // filled for that row. Rows move up after a deletion, so row means the position in the list as
    // it is now.
    void closeRow(int row)
    {
        auto cell = std::dynamic_pointer_cast<SchoolViewCell>(screen->tableViewCellForRowAtIndexPath(*screen->table(), { 0, row }));
        ASSERT_TRUE(cell);
        screen->deleteSchool(*cell->btn_close());
    }

    std::shared_ptr<JobTypeCustomViewController> screen;
};

TEST_F(CustomScreenTest, HandedListIsCommittedAgainstTheServicesAndThenBecomesTheBase)
{
    serviceList = ids({ "1", "2", "3" });
    open(1, 1, ids({ "2", "3", "4" }));
    EXPECT_EQ(names(screen->universityList()), (std::vector<std::string> { "大学2", "大学3", "大学4" }));
    EXPECT_EQ(screen->commitBtn()->titleForState(ui::ControlState::Normal), "修改定制");
    EXPECT_FALSE(screen->commitBtn()->isHidden());
    // The handed 2, 3, 4 are compared with the service's 1, 2, 3, so 4 is added and 1 removed.
    EXPECT_EQ(commit(), (fnd::Value { { "userId", "42" }, { "addUniversityIds", "4," }, { "delUniversityIds", "1," } }));
    EXPECT_TRUE(screen->commitBtn()->isHidden());
    ASSERT_TRUE(screen->web()) << "the result page of the reply";
    // The web view hangs on the window, not on the screen's own view, so its superview tells
    // whether the page is showing.
    EXPECT_EQ(screen->web()->superview(), window);

    screen->longPressedDelete();
    // Row 2 is 大学4. Its removal is sent because the first commit made 2, 3, 4 the base; against
    // the old base the call would again remove 1 and not mention 4.
    closeRow(2);
    EXPECT_EQ(commit(), (fnd::Value { { "userId", "42" }, { "addUniversityIds", "" }, { "delUniversityIds", "4," } }));
    EXPECT_EQ(commit(), (fnd::Value { { "userId", "42" }, { "addUniversityIds", "" }, { "delUniversityIds", "" } }))
        << "identical lists still commit";
}

TEST_F(CustomScreenTest, DeletingRowsAndTheLastOneWarning)
{
    serviceList = ids({ "1", "2", "3" });
    open(1, 1);
    EXPECT_EQ(screen->universityList().size(), 3u);
    EXPECT_TRUE(screen->commitBtn()->isHidden()) << "a loaded list shows no commit button";
    screen->longPressedDelete();
    closeRow(1);
    EXPECT_EQ(names(screen->universityList()), (std::vector<std::string> { "大学1", "大学3" }));
    EXPECT_EQ(screen->isDelete(), 1);
    EXPECT_EQ(screen->selectBtn()->titleForState(ui::ControlState::Normal), "2个");
    closeRow(0);

    // One row is left, so the tap raises the warning instead of deleting. quitDelte closes it
    // without a change; stillDelete carries the deletion out.
    closeRow(0);
    ASSERT_TRUE(screen->delLastBgView());
    EXPECT_EQ(screen->universityList().size(), 1u) << "the warning deletes nothing by itself";
    screen->quitDelte();
    EXPECT_EQ(screen->universityList().size(), 1u);
    closeRow(0);
    screen->stillDelete();
    EXPECT_FALSE(screen->delLastBgView());
    EXPECT_TRUE(screen->universityList().empty());
    // An empty list still gives one row, so the row count must not be taken for the number of
    // universities.
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 1) << "the placeholder";
    screen->tableViewViewForHeaderInSection(*screen->table(), 0);
    EXPECT_EQ(screen->selectBtn()->titleForState(ui::ControlState::Normal), "请选择学校");
    EXPECT_FALSE(screen->commitBtn()->isHidden());
    // Nothing was committed in between, so the base is still the loaded list and all three ids are
    // removed at once.
    EXPECT_EQ(commit().at("delUniversityIds"), "1,2,3,");
}

TEST_F(CustomScreenTest, WithoutTheServiceTheFirstTapOpensTheOrderingPageAndItsCommandsAct)
{
    serviceList = ids({ "1" });
    open(0, 0);
    EXPECT_EQ(screen->tips()->text(), JobTypeCustomViewController::kNotCustomTips);
    EXPECT_EQ(screen->commitBtn()->titleForState(ui::ControlState::Normal), "定制");
    // With isSub at 0 this tap commits nothing; it fetches a ticket and opens the ordering page.
    // isSub is 1 afterwards, which is why a later tap commits directly.
    screen->checkIsCustom();
    ASSERT_TRUE(waitFor([&] { return screen->web() && !screen->web()->isLoading() && screen->web()->request(); }));
    settle();
    EXPECT_EQ(sent(kCommit).size(), 0u);
    const auto address = screen->web()->request()->url;
    EXPECT_EQ(address, service.url("/web") + "/touch/teach/login?ticks=TK20150601demo&s=%2Ftouch%2Fzt%2Fxjhdz%2Forder%2F");
    EXPECT_EQ(screen->isSub(), 1);

    // Commands only as whole addresses, and only from our own pages.
    for (const char* refused : { "objc://xback", "objc://back?x" }) {
        // False keeps the web view from loading the address, but neither address acts as a
        // command: xback merely ends in the right word, and back?x has something after it.
        EXPECT_FALSE(screen->webViewShouldStartLoadWithRequestNavigationType(*screen->web(), ui::URLRequest::withURL(refused),
                                                                           ui::WebViewNavigationType::Other));
        EXPECT_EQ(screen->web()->superview(), window) << refused;
    }
    EXPECT_TRUE(screen->webViewShouldStartLoadWithRequestNavigationType(*screen->web(), ui::URLRequest::withURL("http://h/back"),
                                                                      ui::WebViewNavigationType::Other));
    EXPECT_EQ(screen->web()->superview(), window);
    // The command commits as the button would. It returns false like a refused one, so the only
    // proof is the call that arrives.
    EXPECT_FALSE(screen->webViewShouldStartLoadWithRequestNavigationType(
        *screen->web(), ui::URLRequest::withURL("objc://cuostomcampustalk"), ui::WebViewNavigationType::Other));
    ASSERT_TRUE(waitFor([&] { return sent(kCommit).size() == 1; }));
    settle();
    EXPECT_FALSE(screen->webViewShouldStartLoadWithRequestNavigationType(*screen->web(), ui::URLRequest::withURL("objc://back"),
                                                                       ui::WebViewNavigationType::Other));
    EXPECT_FALSE(screen->web()->superview());

    // The second tap commits directly.
    EXPECT_EQ(commit().at("addUniversityIds"), "");
    EXPECT_EQ(sent(kCommit).size(), 2u);
}

TEST_F(CustomScreenTest, APageOfAnotherHostGivesNoCommands)
{
    open(1, 1, ids({ "1" }));
    commit();
    ASSERT_TRUE(screen->web());
    ASSERT_TRUE(waitFor([&] { return !screen->web()->isLoading(); }));
    // The address is not loaded, but the command has no effect either, because the page showing
    // belongs to another host.
    EXPECT_FALSE(screen->webViewShouldStartLoadWithRequestNavigationType(*screen->web(), ui::URLRequest::withURL("objc://back"),
                                                                       ui::WebViewNavigationType::Other));
    EXPECT_EQ(screen->web()->superview(), window) << "the result page of another host cannot close itself";
}

TEST_F(CustomScreenTest, FailedCommitKeepsListAndButton)
{
    open(1, 1, ids({ "7" }));
    commitReply = Reply::dropConnection();
    commit();
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_FALSE(screen->commitBtn()->isHidden());
    // List and button both stay, so the user can commit again without choosing anew.
    EXPECT_EQ(screen->universityList().size(), 1u);
    testing_support::keepPicture(ui::Screen::main().snapshot(), "career-talk-custom.png");
}

class SubCityTest : public CustomFixture {
protected:
    std::shared_ptr<JobTypeSubCityViewController> open()
    {
        screen = JobTypeSubCityViewController::create();
        screen->setCareCityName(JobTypeSubCityViewController::kWholeCountryName);
        screen->setCityCode(JobTypeSubCityViewController::kWholeCountryCode);
        push(screen);
        return screen;
    }
    Reply subscribeReply = Reply::success();
    std::shared_ptr<JobTypeSubCityViewController> screen;
};

TEST_F(SubCityTest, FollowsTheShownOrPickedRegion)
{
    service.on("/like/subCampustalk", [this](const loopback::ReceivedRequest&) { return subscribeReply; });
    open();
    EXPECT_EQ(screen->title(), "宣讲会关注");
    EXPECT_EQ(screen->cityBtn()->titleForState(ui::ControlState::Normal), "全国");
    screen->SelectCity();
    testing_support::advance(1);
    auto picker = std::dynamic_pointer_cast<CityPageViewController>(top());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isUserCity());
    EXPECT_FALSE(picker->isSelectLevel());
    EXPECT_EQ(picker->citytype(), 2);
    // The picker gets the screen as its delegate. The pick itself is made further down by calling
    // setSelectCityWithNar directly.
    EXPECT_EQ(picker->touchdelegate(), screen);
    navigation->popViewController(false);
    testing_support::runUntilIdle();

    subscribeReply = Reply::envelope(3001, "失败");
    screen->subBtnClick();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    // Following the whole country sends its code, 9000000000, whereas the list searches send an
    // empty text for it.
    EXPECT_EQ(lastParameter("/like/subCampustalk").at("regionCode"), "9000000000");
    EXPECT_EQ(answerAlert(), "提示/订阅失败！");
    // A refusal leaves the screen open for another try; a success closes it once the alert is
    // answered.
    EXPECT_EQ(top(), screen);

    screen->setSelectCityWithNar({ { "cityName", "上海市" }, { "cityCode", "2100000000" } });
    EXPECT_EQ(screen->cityBtn()->titleForState(ui::ControlState::Normal), "上海市");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "region-follow.png");
    subscribeReply = Reply::success();
    screen->subBtnClick();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(lastParameter("/like/subCampustalk").at("regionCode"), "2100000000");
    EXPECT_EQ(answerAlert(), "提示/订阅成功！");
    testing_support::advance(1);
    EXPECT_NE(top(), screen);
}

} // namespace
