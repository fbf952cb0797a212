/*
 * Drives the assessment centre screen and the introduction page against a loopback service that
 * stands in for the real one. The centre has two segments: a fixed list of assessments, and a list
 * of finished reports fetched from the service for the signed-in user. Tests that need reports
 * register a reply for the list method before they open the centre, then call settle() so that the
 * answer has been handled before they read rows. Rows are read through the controller's own table
 * methods, and navigation is checked by looking at the top controller after a tap. A test that
 * loops over cases shows a fresh root for each one.
 */
#include "account/UserLoginViewController.h"
#include "assessment/BeginExamViewController.h"
#include "assessment/CreativityExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/ExamViewController.h"
#include "assessment/JobExamViewController.h"
#include "assessment/PressureExamResultViewController.h"
#include "assessment/SkillsExamResultViewController.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "tests/assessment/ServiceFixture.h"
#include "views/JobCommentCell.h"

#include <functional>

using loopback::Reply;

namespace {

constexpr const char* kListMethod = JobExamViewController::kReportListMethod;

// Builds the payload of a list reply with one record per pair, in the given order. The type is a
// Value and not an int so that a test can send it as a number or as a string, like "6".
fnd::Value reports(std::initializer_list<std::pair<fnd::Value, bool>> records)
{
    fnd::Value list = fnd::Value::array();
    for (const auto& [type, hasReport] : records)
        list.push_back({ { "type", type }, { "hasReport", hasReport } });
    return { { "reports", list } };
}

// Extends the service fixture with what the centre's tests share: opening the screen, waiting for
// its list requests, reading its rows and tapping its segments. List replies are left to the
// tests, because they differ from one to the next.
class JobExamScreenTest : public AssessmentServiceFixture {
protected:
    void SetUp() override
    {
        AssessmentServiceFixture::SetUp();
        // A tapped report row opens a screen that loads its report by this method, so a small
        // answer stands ready for it.
        service.on(ExamReportViewController::kReportMethod, Reply::success({ { "content", "<report/>" } }));
    }

    // Pass 0 to start on the assessments and 1 to start on the reports. The flag is set before the
    // push, so the screen already has it when it appears.
    std::shared_ptr<JobExamViewController> openCentre(int displayResult)
    {
        auto centre = JobExamViewController::create();
        centre->setIsDisplayResult(displayResult);
        return push(centre);
    }

    // Waits until the list requests sent so far were answered and handled.
    void settle(std::size_t requests)
    {
        // The count is a running total since the requests were last cleared, not the number of new
        // ones: after two earlier requests a test passes 3 to wait for the next. A failed ASSERT
        // here leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kListMethod).size() >= requests; }));
        // The condition above is met once the service has received the request. The reply must
        // still travel back and fill the table, which this second wait covers.
        testing_support::runUntilQuiet();
    }

    // The report types of the rows, by cell tag.
    static std::vector<int> rowTags(JobExamViewController& centre)
    {
        // Cells are requested from the controller by index path instead of being picked from the
        // view, so rows outside the visible part count too.
        std::vector<int> tags;
        auto& table = *centre.table();
        for (int row = 0; row < centre.tableViewNumberOfRowsInSection(table, 0); ++row)
            tags.push_back(centre.tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(row, 0))->tag());
        return tags;
    }

    static void switchTo(JobExamViewController& centre, int segment)
    {
        // The middle of the segment is converted to window coordinates (a null target view), which
        // is what tapAt() works with. This sends a real touch, unlike setting the selected index
        // in code.
        const auto rect = centre.segment()->rectForSegmentAtIndex(segment);
        const auto origin = centre.segment()->convertPointToView({ rect.midX(), rect.midY() }, nullptr);
        ui::Driver::tapAt(origin);
        // Apart enough that two taps on one segment are not one double tap.
        testing_support::advance(ui::TapGestureRecognizer::maximumTapInterval);
    }
};

TEST_F(JobExamScreenTest, TheAssessmentsSegmentListsTheSixAssessments)
{
    auto centre = openCentre(0);
    EXPECT_EQ(centre->title(), "职业测评");
    EXPECT_EQ(centre->segment()->displayedText(), "测评中心 | 测评结果");
    EXPECT_EQ(centre->segment()->selectedSegmentIndex(), 0);
    auto& table = *centre->table();
    ASSERT_EQ(centre->tableViewNumberOfRowsInSection(table, 0), 6);
    EXPECT_EQ(centre->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), 70);
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(
        centre->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(5, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->commentLab()->text(), "心理抗压测评");
    EXPECT_EQ(cell->contentLab()->text(), "面对压力，有的人整天抑郁寡欢，有的人乐观向上。");
    EXPECT_EQ(cell->contentLab()->frame(), (gfx::Rect { 58, 32, 230, 30 }));
    EXPECT_TRUE(cell->headImageView()->image().has_value());
    // The tag carries a report type in the other list; here it stays 0.
    EXPECT_EQ(cell->tag(), 0);
    // The assessments are built into the client, so showing them must not ask the service for
    // reports.
    EXPECT_TRUE(service.requestsFor(kListMethod).empty());

    ASSERT_TRUE(ui::ControllerDriver::tapRow(table, ui::IndexPath::forRow(5, 0)));
    testing_support::runUntilIdle();
    auto introduction = std::dynamic_pointer_cast<BeginExamViewController>(navigation->topViewController());
    ASSERT_NE(introduction, nullptr);
    EXPECT_EQ(introduction->examTitle(), "心理抗压测评");
    // The introduction counts assessments from 0 by row, so the stress assessment is 5 here, while
    // a report on the same assessment has type 6.
    EXPECT_EQ(introduction->examType(), 5);
}

// Each row's introduction is a whole sentence that its two lines hold, measured as drawn.
TEST_F(JobExamScreenTest, EachAssessmentsIntroductionShowsWholeInItsTwoLines)
{
    auto centre = openCentre(0);
    auto& table = *centre->table();
    const auto measurer = gfx::TextMeasurer::current();
    for (int row = 0; row < 6; ++row) {
        auto cell = std::dynamic_pointer_cast<JobCommentCell>(
            centre->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(row, 0)));
        ASSERT_NE(cell, nullptr);
        const auto& label = *cell->contentLab();
        SCOPED_TRACE(label.text());
        EXPECT_TRUE(label.text().ends_with("。"));
        // The text is measured at the label's width with no limit on lines, so lineCount is what
        // the text needs and not what the label allows.
        const auto whole = measurer->measure(label.text(), label.font(), { .maxWidth = label.bounds().width() });
        EXPECT_LE(whole.lineCount, label.numberOfLines());
        EXPECT_LE(whole.size.height, label.bounds().height());
        EXPECT_EQ(label.lineBreakMode(), gfx::LineBreakMode::TruncateTail) << "a longer one would end in an ellipsis";
    }
    auto interest = std::dynamic_pointer_cast<JobCommentCell>(
        centre->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(3, 0)));
    EXPECT_EQ(interest->contentLab()->text(), "兴趣是一种重要的心理倾向，反映人们对某类或者某种刺激需求的需要。");
}

TEST_F(JobExamScreenTest, OpenedOnTheReportsItListsThoseWithAReportOfAKnownType)
{
    // Two of the four records remain. Type 3 has no report yet, 9 is no known type, and "6" counts
    // as 6 although it arrives as a string.
    service.on(kListMethod, Reply::success(reports({ { 3, false }, { 1, true }, { 9, true }, { "6", true } })));
    auto centre = openCentre(1);
    EXPECT_EQ(centre->segment()->selectedSegmentIndex(), 1);
    settle(1);
    const auto requests = service.requestsFor(kListMethod);
    ASSERT_EQ(requests.size(), 1u);
    // The whole parameter is compared, so an additional field would fail the test as well as a
    // wrong user.
    EXPECT_EQ(*requests[0].parameter, (fnd::Value { { "userId", "10001" } }));
    EXPECT_EQ(rowTags(*centre), (std::vector<int> { 1, 6 }));
    EXPECT_FALSE(centre->HUD()->isShowing());
    auto cell = std::dynamic_pointer_cast<JobCommentCell>(
        centre->tableViewCellForRowAtIndexPath(*centre->table(), ui::IndexPath::forRow(1, 0)));
    EXPECT_EQ(cell->commentLab()->text(), "心理抗压测评结果");
    EXPECT_EQ(cell->contentLab()->text(), "");
    // Report rows are 60 high, against 70 for the assessments, so the height has to follow the
    // selected segment.
    EXPECT_EQ(centre->tableViewHeightForRowAtIndexPath(*centre->table(), ui::IndexPath::forRow(0, 0)), 60);
}

TEST_F(JobExamScreenTest, OnlyTheLatestReplyCountsAndAFailureKeepsTheRows)
{
    // The handler counts requests to tell the first from the later ones. It is called by the
    // service, hence the mutex around the counter.
    int asked = 0;
    std::mutex mutex;
    service.on(kListMethod, [&](const loopback::ReceivedRequest&) {
        std::lock_guard lock(mutex);
        // The first reply comes last.
        return ++asked == 1 ? Reply::success(reports({ { 2, true } })).after(0.3)
                            : Reply::success(reports({ { 4, true }, { 5, true } }));
    });
    auto centre = openCentre(0);
    // The overlay takes a person's taps while a request runs: the switches come from code.
    auto select = [&](int segment) {
        centre->segment()->setSelectedSegmentIndex(segment);
        centre->segmentChange();
    };
    select(1);
    // The first request must have reached the service before the second is sent, or the counter
    // could give the delayed reply to the wrong one.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kListMethod).size() == 1; }));
    select(0);
    select(1);
    settle(2);
    // These are the rows of the second request. Type 2 from the slower first reply must not
    // replace them when it arrives.
    EXPECT_EQ(rowTags(*centre), (std::vector<int> { 4, 5 }));
    EXPECT_TRUE(alerts().empty());

    // A dropped connection and a reply that is no JSON fail alike.
    std::size_t sent = 2;
    for (const auto& failure : { Reply::dropConnection(), Reply::raw("<html>502 Bad Gateway</html>") }) {
        service.on(kListMethod, failure);
        switchTo(*centre, 0);
        switchTo(*centre, 1);
        settle(++sent);
        EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 请检查网络连接！" }));
        EXPECT_FALSE(centre->HUD()->isShowing());
        // The rows of the last good reply outlive both failures.
        EXPECT_EQ(rowTags(*centre), (std::vector<int> { 4, 5 }));
        // The list is copied first, because dismissing an alert may change the one the application
        // holds. Without the dismissal the next round would find an old alert beside its own.
        const auto shown = ui::Application::shared().alerts();
        for (const auto& alert : shown)
            alert->dismissWithClickedButtonIndex(0, false);
        testing_support::runUntilIdle();
    }
}

TEST_F(JobExamScreenTest, AReportRowOpensTheScreenOfItsType)
{
    // Pairs a report type with a test on the screen it opens. Where one class serves two types (1
    // and 4, 5 and 6), the test also checks examType(), since the class alone would not tell them
    // apart.
    struct Case {
        int type;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> opened;
    };
    const Case cases[] = {
        { 1, [](const auto& top) { auto s = std::dynamic_pointer_cast<SkillsExamResultViewController>(top); return s && s->examType() == 1; } },
        { 4, [](const auto& top) { auto s = std::dynamic_pointer_cast<SkillsExamResultViewController>(top); return s && s->examType() == 4; } },
        { 2, [](const auto& top) { return std::dynamic_pointer_cast<CreativityExamViewController>(top) != nullptr; } },
        { 3, [](const auto& top) { return std::dynamic_pointer_cast<EQExamViewController>(top) != nullptr; } },
        { 5, [](const auto& top) { auto s = std::dynamic_pointer_cast<PressureExamResultViewController>(top); return s && s->examType() == 5; } },
        { 6, [](const auto& top) { auto s = std::dynamic_pointer_cast<PressureExamResultViewController>(top); return s && s->examType() == 6; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        service.on(kListMethod, Reply::success(reports({ { c.type, true } })));
        showRoot(ui::ViewController::create());
        // Requests of earlier rounds stay in the service's log, so the round waits for one more
        // than it found.
        const auto before = service.requestsFor(kListMethod).size();
        auto centre = openCentre(1);
        settle(before + 1);
        ASSERT_EQ(rowTags(*centre).size(), 1u);
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*centre->table(), ui::IndexPath::forRow(0, 0)));
        testing_support::runUntilIdle();
        const auto top = navigation->topViewController();
        EXPECT_TRUE(c.opened(top));
        // The screens share the ExamReportViewController base, through which the user id is read
        // whatever the concrete class is.
        EXPECT_EQ(std::dynamic_pointer_cast<ExamReportViewController>(top)->reportUserId(), "10001");
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    }
}

TEST_F(JobExamScreenTest, SignedOutTheReportsAskForASignInFirst)
{
    signOut();
    service.on(kListMethod, Reply::success(reports({ { 2, true } })));
    // Covers both ways to the reports: switching to their segment on an open centre, and opening
    // the centre directly on them.
    for (int displayResult : { 0, 1 }) {
        SCOPED_TRACE(displayResult);
        showRoot(ui::ViewController::create());
        auto centre = openCentre(displayResult);
        if (displayResult == 0)
            switchTo(*centre, 1);
        testing_support::runUntilIdle();
        auto login = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
        ASSERT_NE(login, nullptr);
        testing_support::runUntilQuiet();
        // No list request may go out while nobody is signed in.
        EXPECT_TRUE(service.requestsFor(kListMethod).empty());

        signIn();
        // Going back from the sign-in screen uncovers the centre, which then has a user and sends
        // the request by itself, without another tap.
        navigation->popViewController(false);
        settle(1);
        EXPECT_EQ(rowTags(*centre), (std::vector<int> { 2 }));
        signOut();
        // Together with signing out, this resets the state for the second round, whose settle(1)
        // counts from an empty log.
        service.clearRequests();
    }
}

TEST_F(JobExamScreenTest, TheIntroductionShowsItsTextsAndChips)
{
    // What the introduction of one assessment holds: the number of text views and whether the
    // chips appear.
    struct Case {
        int index;
        std::size_t texts;
        bool chips;
    };
    // Indexes 0 to 5 are the six assessments. Index 6 lies past them and gives a page with no
    // texts and no chips.
    const Case cases[] = { { 0, 3, true }, { 1, 2, false }, { 2, 3, false }, { 3, 3, true }, { 4, 2, false },
                           { 5, 1, false }, { 6, 0, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        showRoot(ui::ViewController::create());
        auto page = BeginExamViewController::create();
        page->setExamTitle("测评");
        page->setExamType(c.index);
        push(page);
        const auto texts = ui::ViewQuery::findAllOfClass<ui::TextView>(*page->view());
        EXPECT_EQ(texts.size(), c.texts);
        // Compares neighbours starting from the second text, so pages with one text or none pass
        // without a comparison.
        for (std::size_t i = 1; i < texts.size(); ++i)
            EXPECT_GE(texts[i]->frame().y(), texts[i - 1]->frame().maxY()) << "stacked in order";
        for (const auto& text : texts) {
            // The whole text shows: its lines at the width inside the insets, plus the insets.
            const auto inset = text->textContainerInset();
            const double inner = text->frame().width() - inset.left - inset.right;
            const double lines = gfx::TextMeasurer::current()->sizeOfText(text->text(), text->font(), inner).height;
            EXPECT_GE(text->frame().height(), lines + inset.top + inset.bottom) << text->text();
        }
        const auto chip = ui::ViewQuery::findByText(*page->view(), "研究型");
        EXPECT_EQ(chip != nullptr, c.chips);
        if (chip) {
            // The chip starts 20 below the second text and is 40 high, so it ends 60 below it. The
            // third text starts at 70, which leaves a gap of 10.
            EXPECT_EQ(chip->frame(), (gfx::Rect { 215, texts[1]->frame().maxY() + 20, 40, 40 }));
            EXPECT_EQ(texts[2]->frame().y(), texts[1]->frame().maxY() + 70);
        }
        EXPECT_EQ(page->navigationItem().backBarButtonItem()->title(), "返回");
    }
}

TEST_F(JobExamScreenTest, TheStartButtonPushesOneQuestionnaire)
{
    auto page = BeginExamViewController::create();
    page->setExamTitle("心理抗压测评");
    page->setExamType(5);
    push(page);
    ui::Driver::tap(*page->startButton());
    // The second tap comes before any time has passed, while the first push is still under way.
    ui::Driver::tap(*page->startButton());
    testing_support::advance(1);
    // The three are the root, this page and one questionnaire; a second push would make four.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_NE(std::dynamic_pointer_cast<ExamViewController>(navigation->topViewController()), nullptr);
}

} // namespace
