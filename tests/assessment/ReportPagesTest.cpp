/*
 * Tests the report screens, from the XML text the service returns to the labels, bars and links on
 * the page. A fixture test sets the text with answer() and then calls open(), which pushes a
 * screen, waits until its scroll view has content and keeps that view as the page the other
 * helpers search; answer() therefore has to come first and the searches last. Some tests skip the
 * screen and call its static parsing functions directly. Vertical positions are mostly checked
 * against the neighbour above, so they hold whatever height a text takes. The final test feeds
 * incomplete reports to the different screens.
 */
#include "assessment/CreativityExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/ExamReport.h"
#include "assessment/PressureExamResultViewController.h"
#include "assessment/RadarChart.h"
#include "assessment/SkillsExamResultViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "search/EntPicSearchViewController.h"
#include "tests/assessment/AssessmentFixture.h"
#include "tests/support/ClientPackage.h"
#include "tools/loopback/LoopbackService.h"

#include <mutex>

using loopback::Reply;

namespace {

// Has to equal the accent the pages draw with, because accentRanges() recognises a run by its
// exact colour.
const gfx::Color kAccent = gfx::Color::fromRgb255(84, 102, 139);

// A report document as the service writes it, around the given chapters.
std::string reportText(const std::string& chapters)
{
    // The chapters are inserted as they are, without escaping, so markup passed by a test becomes
    // elements of the report.
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<report>" + chapters + "</report>";
}

// One data element. Scores and codes go into the value attribute, longer texts into the content,
// which is inserted as raw markup.
std::string data(const std::string& type, const std::string& value, const std::string& inside = "")
{
    return "<data dataType=\"" + type + "\" value=\"" + value + "\">" + inside + "</data>";
}

// The ranges of the label's text drawn in the accent, merged.
std::vector<ui::TextRange> accentRanges(const ui::Label& label)
{
    std::vector<ui::TextRange> ranges;
    // A label set with plain text has no runs, which counts as nothing coloured.
    if (!label.attributedText())
        return ranges;
    for (const auto& run : label.attributedText()->runs())
        if (run.attributes.color == kAccent)
            ranges.push_back({ run.location, run.length });
    return ranges;
}

// Report pages signed in as 10001, against a service whose "/tec/reportDetail" answers with
// the report text the test sets.
class ReportPagesTest : public AssessmentFixture {
protected:
    void SetUp() override
    {
        AssessmentFixture::SetUp();
        ASSERT_TRUE(service.start());
        // The package holds the service's address, so the service has to be running before this is
        // written.
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        Common::setObjectToUserDefaultsWithKey({ { "userId", "10001" }, { "skin", "1" } }, UserDataManager::kUserDataKey);
        // The text is read when a request arrives and not when the handler is registered, so a
        // test can change it between two screens. The lock pairs with the one in answer().
        service.on(ExamReportViewController::kReportMethod, [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            return Reply::success({ { "content", report } });
        });
    }

    void TearDown() override
    {
        // The screens go first, then whatever is still in flight runs out, and only after that
        // does the base fixture clean up. The service is a member and lives until the fixture
        // itself is destroyed.
        ui::Application::resetForTesting();
        testing_support::runUntilQuiet(0.1);
        AssessmentFixture::TearDown();
    }

    void answer(std::string text)
    {
        std::lock_guard lock(mutex);
        report = std::move(text);
    }

    // Pushes the screen and waits until its report is laid out.
    template <typename Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        push(screen);
        // The page shown when there is no usable report also adds a view, so this wait ends for
        // failed reports too.
        EXPECT_TRUE(testing_support::runUntil([&] { return !screen->scrollView()->subviews().empty(); }));
        // Replaced at each call, so the helpers below look at the screen opened last.
        page = screen->scrollView();
        return screen;
    }

    // Matches the whole text unless containing is set, and skips hidden views. Gives null when
    // nothing matches or when the match is not a label, so tests also use it to show that a text
    // is absent.
    std::shared_ptr<ui::Label> label(std::string_view text, bool containing = false) const
    {
        return std::dynamic_pointer_cast<ui::Label>(
            ui::ViewQuery::findByText(*page, text, { .includeHidden = false, .containing = containing }));
    }

    // The thin rules across the page, top to bottom.
    std::vector<gfx::Rect> rules() const
    {
        std::vector<gfx::Rect> found;
        // A rule is recognised by its height of 0.5 alone, among the direct children of the page.
        for (const auto& view : page->subviews())
            if (view->frame().height() == 0.5)
                found.push_back(view->frame());
        return found;
    }

    // Scrolls the page so that the view stands near the top of the screen, to be tapped.
    void reveal(const ui::View& view) const
    {
        // Leaves 100 points above the view. For a view closer to the top than that the offset
        // stays at 0 instead of turning negative. The frame is used as a page position, so the
        // view must be a direct child of the page.
        page->setContentOffset({ 0, std::max(0.0, view.frame().y() - 100) });
        testing_support::runUntilIdle();
    }

    // Null when the page has no share button, as on the page without a report.
    std::shared_ptr<ui::View> shareButton() const
    {
        return ui::ViewQuery::findByText(*page, ExamReportViewController::kShareButtonTitle);
    }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::mutex mutex;
    std::string report;
    std::shared_ptr<ui::ScrollView> page;
};

// The skills report's first three texts, which its page needs.
const std::string kSkillTexts = data("c", "", "<text1>现实型的人动手能力强。</text1>")
    + data("c", "", "<a>技术类：喜欢操作工具\n 研究类：喜欢分析</a>") + data("c", "", "<a>艺术类：不喜欢规则\n</a>");

TEST_F(ReportPagesTest, SkillsChartsTheScoresOfBothTitleTablesOnTheirAxes)
{
    // Both report types have the same six axes but name them differently: type 1 titles carry a
    // suffix that type 4 titles lack.
    struct Case {
        int type;
        std::vector<std::string> titles; // by axis
    };
    const Case cases[] = {
        { 1, { "艺术型", "社会型", "经营型", "事务型", "操作型", "研究型" } },
        { 4, { "艺术", "社会", "经营", "事务", "操作", "研究" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        // Axes 0 to 4 in reverse order, axis 5 missing, axis 0 twice (the later wins).
        std::string dimensions;
        // Gives axis 4 the value 52.5, axis 3 42.5 and so on down to 12.5 for axis 0. As the order
        // is reversed, values can reach the right axes only by their titles.
        for (int axis = 4; axis >= 0; --axis)
            dimensions += "<dimension" + std::to_string(axis) + " title=\"" + row.titles[axis] + "\" value=\""
                + std::to_string(10 * axis + 12) + ".5\"/>";
        dimensions += "<dimensionX title=\"" + row.titles[0] + "\" value=\"72.5\"/>";
        answer(reportText("<charpter id=\"1\">" + data("e", "RIA") + data("d", "", dimensions) + kSkillTexts
                          + "</charpter>"));
        showRoot(ui::ViewController::create());
        auto screen = open(SkillsExamResultViewController::initUserId("10001", row.type));
        ASSERT_TRUE(screen->radarChart());
        // Fractions are cut off, so 72.5 becomes 72. The second entry for axis 0 has replaced
        // 12.5, and axis 5, which the report leaves out, counts as 0.
        EXPECT_EQ(screen->radarChart()->dataSeries(), (std::vector<double> { 72, 22, 32, 42, 52, 0 }));
    }
}

TEST_F(ReportPagesTest, SkillsAnalysisSentenceColoursTheTypeCodeAndOnlyTheSkillsPageDescribesAndAdvises)
{
    struct Case {
        int type;
        std::string sentence;
        bool advises;
    };
    const Case cases[] = {
        { 1, "上图列出了你的职业技能测评结果，从图中可以看出你的职业技能类型为:  RIA", true },
        { 4, "上图列出了你的职业兴趣测评结果，从图中可以看出你的职业兴趣类型为:  RIA", false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        answer(reportText("<charpter id=\"1\">" + data("e", "RIA") + kSkillTexts + "</charpter>"));
        showRoot(ui::ViewController::create());
        open(SkillsExamResultViewController::initUserId("10001", row.type));
        auto analysis = label(row.sentence);
        ASSERT_TRUE(analysis);
        // The type code follows 35 characters of sentence, two spaces included, and is 3 long.
        EXPECT_EQ(accentRanges(*analysis), (std::vector<ui::TextRange> { { 35, 3 } }));
        EXPECT_EQ(static_cast<bool>(label("现实型的人动手能力强。")), row.advises);
        EXPECT_EQ(static_cast<bool>(label("职业选择建议")), row.advises);
        // Without the description and advice, the next thing under the sentence is a rule, 10
        // below it.
        if (!row.advises) {
            EXPECT_EQ(rules().front().y(), analysis->frame().maxY() + 10);
        }
    }
}

TEST_F(ReportPagesTest, SkillsAnalysisEntriesSplitLongHeadingsAndSkipEmptyAdviceLines)
{
    // The first entry's heading has a part before and a part after a colon, the second has no
    // colon. Both texts contain white space that must vanish on the page.
    const std::string chapter3 = "<charpter id=\"3\"><entry>" + data("e", "兴趣特点：社会型（S）")
        + "<f dataType=\"f\">乐于助人\n善于沟通</f></entry><entry>" + data("e", "社会型特点")
        + "<f dataType=\"f\">喜欢 合作</f></entry></charpter>";
    // The second of the three texts consists of blank lines only, so the advice on suitable jobs
    // has a heading and nothing under it.
    const std::string emptyAdvice = data("c", "", "<text1>描述</text1>") + data("c", "", "<a>\n \n</a>")
        + data("c", "", "<a>艺术类：不喜欢规则</a>");
    answer(reportText("<charpter id=\"1\">" + data("e", "S") + emptyAdvice + "</charpter>" + chapter3));
    open(SkillsExamResultViewController::initUserId("10001", 1));

    auto heading = label("兴趣特点：");
    auto split = label("社会型（S）：乐于助人善于沟通");
    ASSERT_TRUE(heading && split);
    // The part up to the colon stands on its own line. The rest starts a new line and is joined
    // with the entry's text.
    EXPECT_EQ(split->frame().y(), heading->frame().maxY() + 10);
    // The accent covers the type name, its letter in brackets and the added colon, 7 characters
    // together.
    EXPECT_EQ(accentRanges(*split), (std::vector<ui::TextRange> { { 0, 7 } }));
    auto whole = label("社会型特点：喜欢合作");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->frame().y(), split->frame().maxY() + 20);

    auto good = label("选择与你所擅长的技能相关的职业：");
    auto poor = label("尽量不选择与你不擅长技能相关的职业：");
    ASSERT_TRUE(good && poor);
    // The second heading follows the first directly, with no space kept for the blank lines.
    EXPECT_EQ(poor->frame().y(), good->frame().maxY() + 20);
    auto advice = label("艺术类：不喜欢规则");
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->frame().y(), poor->frame().maxY() + 10);
}

TEST_F(ReportPagesTest, JobLinesLinkEachNameAtItsFirstPlaceAndColourWhatFollowsTheColon)
{
    using Links = std::vector<std::pair<std::string, ui::TextRange>>;
    // One line of job names with the range to colour and the links expected in it. A link is the
    // percent-encoded name with the place where it can be tapped; a line without a colon has
    // neither colour nor links.
    struct Case {
        std::string line;
        std::optional<ui::TextRange> accent;
        Links links;
    };
    // Ranges count UTF-16 units, so the emoji takes two and the name behind the colon starts at 3.
    // In the second line the name already occurs in the category, so its link lies at 0 and not at
    // 4 or 3. Empty names between or after commas give no link but stay inside the coloured range.
    const Case cases[] = {
        { "标签：甲，乙", ui::TextRange { 3, 3 }, { { "%E7%94%B2", { 3, 1 } }, { "%E4%B9%99", { 5, 1 } } } },
        { "甲类：甲，乙", ui::TextRange { 3, 3 }, { { "%E7%94%B2", { 0, 1 } }, { "%E4%B9%99", { 5, 1 } } } },
        { "标签：甲，，乙，", ui::TextRange { 3, 5 }, { { "%E7%94%B2", { 3, 1 } }, { "%E4%B9%99", { 6, 1 } } } },
        { "没有冒号的行", std::nullopt, {} },
        { "😀：甲", ui::TextRange { 3, 1 }, { { "%E7%94%B2", { 3, 1 } } } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.line);
        const auto line = SkillsExamResultViewController::jobLine(row.line);
        EXPECT_EQ(line.accent, row.accent);
        EXPECT_EQ(line.links, row.links);
    }
}

TEST_F(ReportPagesTest, TappingAJobNameOpensTheJobSearchWithItAndNoKeyboard)
{
    const std::string jobs = "<charpter id=\"6\"><entry>" + data("e", "研究型职业")
        + "<f dataType=\"f\">软件类：软件工程师，测试工程师\n</f></entry></charpter>";
    answer(reportText("<charpter id=\"1\">" + data("e", "I") + kSkillTexts + "</charpter>" + jobs));
    auto screen = open(SkillsExamResultViewController::initUserId("10001", 1));
    auto line = std::dynamic_pointer_cast<ui::LinkLabel>(label("软件类：软件工程师，测试工程师"));
    ASSERT_TRUE(line);
    // The category and its colon take 4 characters. The two names of 5 characters and the comma
    // between them make 11.
    EXPECT_EQ(accentRanges(*line), (std::vector<ui::TextRange> { { 4, 11 } }));
    EXPECT_EQ(shareButton()->frame().y(), line->frame().maxY() + 10 + 7 + 15);

    std::optional<gfx::Point> point;
    // Where a name lies depends on the font, so the line is probed every 2 points until the wanted
    // link answers.
    for (double x = 1; x < line->bounds().width() && !point; x += 2)
        if (line->linkAtPoint({ x, 10 }) == fnd::percentEncode("软件工程师"))
            point = gfx::Point { x, 10 };
    ASSERT_TRUE(point);
    // The page has to be scrolled before the point is converted, since the conversion uses the
    // current offset.
    reveal(*line);
    ui::Driver::tapAt(line->convertPointToView(*point, nullptr));
    testing_support::runUntilIdle();
    auto search = std::dynamic_pointer_cast<EntPicSearchViewController>(navigation->topViewController());
    ASSERT_TRUE(search);
    // The link carries the name percent-encoded; the search must receive it decoded.
    EXPECT_EQ(search->strKey(), "软件工程师");
    EXPECT_EQ(search->pushFlag(), 0);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(ReportPagesTest, WithoutJobGroupsTheShareButtonFollowsTheHeadingAndOpensOnePanel)
{
    answer(reportText("<charpter id=\"1\">" + data("e", "A") + "</charpter>"));
    auto screen = open(SkillsExamResultViewController::initUserId("10001", 4));
    auto heading = label("推荐与您的职业兴趣类型相匹配的职位");
    ASSERT_TRUE(heading && shareButton());
    EXPECT_EQ(shareButton()->frame().y(), heading->frame().maxY() + 25);
    EXPECT_EQ(page->contentSize().height, shareButton()->frame().maxY() + 100);

    reveal(*shareButton());
    ui::Driver::tap(*shareButton());
    // The panel is kept for comparison: tapping again while it is open must leave the same one in
    // place and not create another.
    const auto panel = screen->shareViewController();
    ASSERT_TRUE(panel);
    ui::Driver::tap(*shareButton());
    EXPECT_EQ(screen->shareViewController(), panel);
}

// Five records: scores out of their maxima, the total with three lines, no advice record.
std::string creativityReport(const std::string& extra = "")
{
    // An "f" with text ends a record. The third record has a maximum of 0 and an empty "f" ahead
    // of its real one, the fourth has no maximum at all, and the "c" in the second holds a text
    // that must not show up. Anything in extra comes after the total.
    return reportText("<charpter id=\"2\">" + data("a", "15") + data("b", "30") + data("c", "9", "<x>隐藏</x>")
                      + "<data dataType=\"f\">敢于冒险</data>" + data("a", "20") + data("b", "20")
                      + "<data dataType=\"f\">迎难而上</data>" + data("a", "7") + data("b", "0")
                      + "<data dataType=\"f\"/>" + "<data dataType=\"f\">好奇</data>" + data("a", "9")
                      + "<data dataType=\"f\">善于想象</data>" + data("a", "51") + data("b", "100")
                      + "<data dataType=\"f\">总体较强\n多尝试新事物\n保持好奇</data>" + extra + "</charpter>");
}

TEST_F(ReportPagesTest, CreativityCardsFillTheirTrackByScoreOverMaximum)
{
    answer(creativityReport());
    open(CreativityExamViewController::initWithUserId("10001"));
    struct Case {
        std::string scoreLine;
        std::optional<double> fraction; // of the track; nothing: no fill and no marker
        std::string marker;
    };
    // 15 of 30 fills half the track and 20 of 20 all of it. With a maximum of 0 there is no
    // fraction to work out, so the card shows the bare track.
    const Case cases[] = {
        { "冒险性素质特征：15分", 0.5, "15" },
        { "挑战性素质特征：20分", 1.0, "20" },
        { "好奇心素质特征：7分", std::nullopt, "" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.scoreLine);
        auto score = label(row.scoreLine);
        ASSERT_TRUE(score);
        auto card = score->superview();
        const auto& parts = card->subviews();
        // In order, the card holds the score line, the track, the fill and the marker. The last
        // two are left out when there is no fraction.
        ASSERT_EQ(parts.size(), row.fraction ? 4u : 2u);
        const gfx::Rect track = parts[1]->frame();
        EXPECT_EQ(track, (gfx::Rect { 20, 60, card->frame().width() - 40, 10 }));
        if (!row.fraction)
            continue;
        const gfx::Rect fill = parts[2]->frame();
        EXPECT_DOUBLE_EQ(fill.width(), *row.fraction * track.width());
        // The marker is 33 wide and starts 17 before the end of the fill, which centres it there.
        // Its lower edge is 2 above the bar.
        EXPECT_EQ(parts[3]->frame(), (gfx::Rect { fill.maxX() - 17, fill.y() - 22, 33, 20 }));
        EXPECT_EQ(parts[3]->subviews().at(0)->displayedText(), row.marker);
    }
    EXPECT_FALSE(label("隐藏"));
}

TEST_F(ReportPagesTest, CreativityTotalSplitsItsLinesAndFiveRecordsAdviseWithThem)
{
    answer(creativityReport());
    open(CreativityExamViewController::initWithUserId("10001"));
    auto total = label("创造力倾向总体描述：总体较强");
    ASSERT_TRUE(total);
    auto second = ui::ViewQuery::findByText(*total->superview(), "多尝试新事物");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->frame().y(), total->frame().maxY() + 10);
    // The card ends right under the second of the total's three lines.
    EXPECT_EQ(total->superview()->frame().height(), second->frame().maxY());

    auto heading = label("3. 对您的建议");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->frame().y(), total->superview()->frame().maxY() + 20);
    std::vector<std::string> advice;
    // Advice lines are the link labels below the heading. The share button is lower down too, but
    // the type check leaves it out.
    for (const auto& view : page->subviews())
        if (view->frame().y() > heading->frame().y() && std::dynamic_pointer_cast<ui::LinkLabel>(view))
            advice.push_back(view->displayedText());
    // There is no sixth record with advice of its own, so the lines of the total appear here.
    EXPECT_EQ(advice, (std::vector<std::string> { "总体较强", "多尝试新事物", "保持好奇" }));
    EXPECT_EQ(page->contentSize().height, shareButton()->frame().maxY() + 100);
}

TEST_F(ReportPagesTest, CreativityRecordsCloseOnEachChildOfAnFAndDropAnOpenTail)
{
    // The empty "f" closes nothing, so the 1 is overwritten by the 2. The next "f" has two
    // children: the first closes the record begun so far, the second makes a record of its own.
    // The element without a type is ignored, and the last "b" has no "f" after it and is dropped.
    const auto document = ExamReport::parse(reportText(
        "<charpter>" + data("a", "1") + "<data dataType=\"f\"/>" + data("a", "2") + data("c", "3")
        + "<data dataType=\"f\">一<b>二</b></data><data value=\"9\"/>" + data("b", "4") + "</charpter>"));
    const auto records = CreativityExamViewController::dimensionRecords(document.get());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (CreativityExamViewController::Record { { "a", "2" }, { "f", "一" } }));
    EXPECT_EQ(records[1], (CreativityExamViewController::Record { { "f", "二" } }));
}

std::string eqReport(const std::string& advice, const std::string& thirdA = "")
{
    // The first "a" is the score and the last one the percentile; thirdA can add another to show
    // that. The "f" holds two texts, the description and then the advice.
    return reportText("<charpter id=\"1\">" + data("a", "120") + data("a", "85") + thirdA + data("b", "100")
                      + "<data dataType=\"f\"><x>情绪\n稳定</x><x>" + advice + "</x></data></charpter>");
}

TEST_F(ReportPagesTest, EqColoursScoreAndPercentileAndFillsTheBarToThePercentile)
{
    answer(eqReport("多倾听\n多表达"));
    open(EQExamViewController::initWithUserId("10001"));
    auto score = label("本测验的最高分为 174 分，您的情商（EQ）得分为 120 分");
    ASSERT_TRUE(score);
    // The maximum score of 174 is coloured along with the user's own 120.
    EXPECT_EQ(accentRanges(*score), (std::vector<ui::TextRange> { { 9, 3 }, { 27, 3 } }));
    const std::string sentence = "根据上图所示，您在人群中的百分位数为 85 分，表示您比 85％ 的人情商分数高。";
    auto percentile = label(sentence);
    ASSERT_TRUE(percentile);
    const auto sign = *fnd::utf16Find(sentence, "％");
    // The first range is the number with the space on each side, the second the space, the number
    // and the percent sign. Both are 4 long for 85.
    EXPECT_EQ(accentRanges(*percentile), (std::vector<ui::TextRange> { { 18, 4 }, { sign - 3, 4 } }));

    auto card = page->subviews().at(0);
    // The card has no text of its own to search for, so it is found by its height of 60 and by
    // ending 10 above the sentence.
    for (const auto& view : page->subviews())
        if (view->frame().height() == 60 && view->frame().maxY() + 10 == percentile->frame().y())
            card = view;
    ASSERT_EQ(card->subviews().size(), 3u);
    EXPECT_NEAR(card->subviews()[1]->frame().width(), 0.85 * card->subviews()[0]->frame().width(), 1e-4);
    EXPECT_EQ(card->subviews()[2]->subviews().at(0)->displayedText(), "85");
    // The description loses its line feed and becomes one text, whereas the advice is split into a
    // label for each line.
    EXPECT_TRUE(label("情绪稳定"));
    EXPECT_TRUE(label("多倾听") && label("多表达"));
}

TEST_F(ReportPagesTest, EqPercentileRangesFollowTheNumbersLength)
{
    struct Case {
        std::string percentile;
        std::size_t length;
    };
    for (const Case& row : { Case { "7", 3 }, Case { "85", 4 } }) {
        SCOPED_TRACE(row.percentile);
        const std::string sentence = "根据上图所示，您在人群中的百分位数为 " + row.percentile + " 分，表示您比 "
            + row.percentile + "％ 的人情商分数高。";
        const auto sign = *fnd::utf16Find(sentence, "％");
        // The length is the number of digits plus 2. The second range ends with the percent sign,
        // so it starts at the sign plus 1 minus the length: for 7, two places before the sign.
        EXPECT_EQ(EQExamViewController::percentileRanges(sentence, row.percentile),
                  (std::vector<ui::TextRange> { { 18, row.length }, { sign + 1 - row.length, row.length } }));
    }
    const auto values = EQExamViewController::reportValues(ExamReport::parse(eqReport("", data("a", "90"))).get());
    EXPECT_EQ(values.score, "120");
    // With three values the middle one, 85, is passed over.
    EXPECT_EQ(values.percentile, "90");
}

TEST_F(ReportPagesTest, EqAdviceEndingInALineFeedEndsWithAnEmptyParagraph)
{
    answer(eqReport("多倾听\n"));
    open(EQExamViewController::initWithUserId("10001"));
    auto heading = label("3. 对您的建议");
    ASSERT_TRUE(heading);
    std::vector<std::shared_ptr<ui::View>> advice;
    for (const auto& view : page->subviews())
        if (view->frame().y() > heading->frame().y() && std::dynamic_pointer_cast<ui::LinkLabel>(view))
            advice.push_back(view);
    ASSERT_EQ(advice.size(), 2u);
    // The empty part behind the line feed still becomes a label. It has no height but keeps its
    // gap of 10, and the share button is placed below it.
    EXPECT_EQ(advice[1]->frame().height(), 0);
    EXPECT_EQ(advice[1]->frame().y(), advice[0]->frame().maxY() + 10);
    EXPECT_EQ(shareButton()->frame().y(), advice[1]->frame().maxY() + 30);
}

TEST_F(ReportPagesTest, StressShowsTheLastScoreAndTheLastTextOfTheLastFWithText)
{
    // Long enough to make the page taller than the screen, which the check on the content height
    // relies on.
    const std::string longText(3000, 'x');
    // The second score replaces the first. The last "f" is empty, so the one before it counts, and
    // of that one only its last piece of text is shown.
    answer(reportText("<charpter>" + data("a", "60") + "<data dataType=\"f\">旧的</data>" + data("a", "72")
                      + "<data dataType=\"f\">前半<b>后半" + longText + "</b></data><data dataType=\"f\"/></charpter>"));
    open(PressureExamResultViewController::initUserId("10001", 6));
    auto score = label("你的心理抗压能力得分：72");
    ASSERT_TRUE(score);
    auto description = label("后半" + longText);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->frame().y(), score->frame().maxY() + 20);
    EXPECT_EQ(shareButton()->frame().y(), description->frame().maxY() + 50);
    EXPECT_GT(page->contentSize().height, page->frame().height());
    EXPECT_EQ(page->contentSize().height, shareButton()->frame().maxY() + 100);
}

TEST_F(ReportPagesTest, OptimismShowsTheLastValueElement)
{
    // Both elements contain a value element; the later one wins, whatever the type of the data
    // around it.
    answer(reportText("<charpter>" + data("a", "1", "<value>第一段</value>") + data("b", "2", "<value>乐观积极</value>")
                      + "</charpter>"));
    open(PressureExamResultViewController::initUserId("10001", 5));
    auto text = label("乐观积极");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->frame().y(), 15);
    EXPECT_FALSE(label("第一段"));
    EXPECT_EQ(shareButton()->frame().y(), text->frame().maxY() + 50);
}

TEST_F(ReportPagesTest, AReportLackingWhatItsPageNeedsShowsTheNoReportPage)
{
    // The type chooses the screen in the switch below, and the text is a report that lacks
    // something this screen needs.
    struct Case {
        const char* name;
        int type;
        std::string text;
    };
    // The skills page needs three such texts, so this report is one short.
    const std::string twoTexts = data("c", "", "<a>一</a>") + data("c", "", "<a>二</a>");
    const Case cases[] = {
        { "skills, not XML", 1, "不是报告" },
        { "interest, empty", 4, "" },
        { "skills, two texts", 1, reportText("<charpter>" + twoTexts + "</charpter>") },
        { "creativity, four records", 2,
          reportText("<charpter><data dataType=\"f\">一<a>二</a><a>三</a></data><data dataType=\"f\">四</data></charpter>") },
        { "EQ, one score", 3, reportText("<charpter>" + data("a", "100") + data("f", "", "<a>一</a><a>二</a>") + "</charpter>") },
        { "EQ, one text", 3, reportText("<charpter>" + data("a", "100") + data("a", "50") + data("f", "", "<a>一</a>") + "</charpter>") },
        { "optimism, no value element", 5, reportText("<charpter>" + data("f", "乐观") + "</charpter>") },
        { "stress, neither score nor text", 6, reportText("<charpter>" + data("b", "1") + "</charpter>") },
        { "stress, not XML", 6, "<report>" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        answer(row.text);
        showRoot(ui::ViewController::create());
        std::shared_ptr<ExamReportViewController> screen;
        switch (row.type) {
        case 2: screen = CreativityExamViewController::initWithUserId("10001"); break;
        case 3: screen = EQExamViewController::initWithUserId("10001"); break;
        case 5:
        case 6: screen = PressureExamResultViewController::initUserId("10001", row.type); break;
        default: screen = SkillsExamResultViewController::initUserId("10001", row.type); break;
        }
        open(screen);
        // The message is the only thing on the page: nothing of the incomplete report may have
        // been laid out beside it.
        ASSERT_EQ(page->subviews().size(), 1u);
        EXPECT_EQ(page->subviews()[0]->displayedText(), "暂无测评报告");
        // The button in the navigation bar stays, while the share button inside the page is left
        // out.
        EXPECT_TRUE(screen->navigationItem().rightBarButtonItem());
        EXPECT_FALSE(shareButton());
    }
}

} // namespace
