#include "core/CommonBackBtn.h"
#include "model/SearchJob.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "search/EntJobViewCell.h"
#include "tests/jobclient/StandInApplication.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/TestSupport.h"
#include "tools/jobclient/CommandInterpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

// Reading and driving what a screen holds out of sight: a web page's lines, a list's rows
// made as they come into sight, a mark drawn as a picture.
class ScreenDriving : public testing::Test {
protected:
    // Table-driven tests call this again inside their loops. It replaces both `application` and
    // `screen`, so a view pointer taken before the call belongs to the earlier launch.
    void SetUp() override
    {
        application = StandInApplication::launchFresh();
        // The cast is unchecked: the first tab's controller has to be a navigation controller,
        // here and in homeNavigation().
        auto navigation = std::static_pointer_cast<ui::NavigationController>(application->tabs->viewControllers()[0]);
        screen = navigation->topViewController()->view();
    }
    // Loops call this at the end of each pass and the test framework calls it once more after the
    // body, so the reset has to bear being run twice in a row.
    void TearDown() override { ui::Application::resetForTesting(); }

    // Gives the interpreter's status: the tests below expect 0 when every command ran, 1 when a
    // command failed and 2 for an unknown command.
    int run(const std::vector<std::string>& lines)
    {
        // Emptying both streams first means `out` and `err` hold the text of the latest run alone.
        // A test that needs an earlier run's output has to read it before calling run() again.
        out.str({});
        err.str({});
        // A new interpreter for every call starts counting lines at 1 again, and whatever it
        // remembers between commands ends with the call. Commands that depend on one another, such
        // as a `pull` and the search after it, therefore go into one list.
        CommandInterpreter interpreter(out, err);
        std::size_t next = 0;
        return interpreter.run(
            [&]() -> std::optional<std::string> {
                // An empty optional is the end of the script. With an empty list the first call
                // already gives it, so no command runs.
                if (next == lines.size())
                    return std::nullopt;
                return lines[next++];
            },
            true);
    }

    // Whether the rectangle of the view's own coordinates lies inside the scroll view's bounds.
    static bool inSight(const ui::View& view, const gfx::Rect& rect, const ui::ScrollView& scrollView)
    {
        // Both sides are compared in the scroll view's own coordinates, whose bounds move with the
        // content offset: at offset 300 a view 400 high spans 300 to 700. Only top and bottom are
        // compared, with half a point of slack for rounding, so a rectangle running out sideways
        // still counts as in sight.
        const auto there = view.convertRectToView(rect, &scrollView);
        return there.minY() >= scrollView.bounds().minY() - 0.5 && there.maxY() <= scrollView.bounds().maxY() + 0.5;
    }

    std::shared_ptr<ui::NavigationController> homeNavigation() const
    {
        // Looked up anew on every call, so it follows the application that the latest SetUp
        // launched.
        return std::static_pointer_cast<ui::NavigationController>(application->tabs->viewControllers()[0]);
    }

    Lines printedLines() const
    {
        // Splitting into whole lines lets a test count exact lines. A plain search in the text
        // would also match words inside a longer line.
        Lines lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Both are replaced by SetUp. `screen` is the view of the first tab's top controller, not the
    // window: a view added to it lies inside that tab, while one added to `application->window`
    // can lie over the tab bar too.
    std::shared_ptr<StandInApplication> application;
    std::shared_ptr<ui::View> screen;
    std::ostringstream out;
    std::ostringstream err;
};

// Numbers run from 1 to `count`. As the number stands between two fixed characters, no paragraph's
// mark is part of another's: \"第5段\" does not occur in \"第52段\".
std::string paragraphs(int count)
{
    std::string html;
    for (int index = 1; index <= count; ++index)
        html += "<p>第" + std::to_string(index) + "段 校园招聘</p>";
    return html;
}

// Runs the same checks twice, once with the page's own scroll view moving and once with an outer
// one, and `scroller` stands for whichever of them moves.
TEST_F(ScreenDriving, ScrollUntilBringsAPagesLineIntoSightInOneMove)
{
    // A page that scrolls itself, and a page laid out at its full height in an outer scroll view
    // (as an article's screen holds it).
    for (const bool outer : { false, true }) {
        SCOPED_TRACE(outer ? "in an outer scroll view" : "scrolling itself");
        // Each pass needs a fresh application, otherwise the second page would be added to a
        // screen that still holds the first.
        SetUp();
        const gfx::Rect area { 0, 64, 320, 400 };
        // In the outer case the page starts at the height of the visible area, because its full
        // height is known only after the text has been loaded and laid out.
        auto page = ui::WebView::create(outer ? gfx::Rect { 0, 0, 320, 400 } : area);
        std::shared_ptr<ui::ScrollView> scroller = page->scrollView();
        if (outer) {
            scroller = ui::ScrollView::create(area);
            scroller->addSubview(page);
            screen->addSubview(scroller);
        } else {
            screen->addSubview(page);
        }
        page->loadHTMLString(paragraphs(60), "http://pages.example/");
        testing_support::runUntilIdle();
        if (outer) {
            // At its fitted height the page has nothing left to scroll by itself. The outer
            // content size has to be set to the same height, or the outer view would have no room
            // to move to the later lines.
            page->setFrame({ 0, 0, 320, page->fittedHeight() });
            scroller->setContentSize({ 320, page->fittedHeight() });
            testing_support::runUntilIdle();
        }
        // The boxes are in the coordinates of the page's content, so the one taken here still
        // holds after scrolling and can be checked again below.
        const auto line = page->textBox("第52段");
        const auto before = page->textBox("第51段");
        // Both boxes are dereferenced from here on, so a missing one has to end the test.
        ASSERT_TRUE(line && before);
        EXPECT_GT(line->minY(), before->maxY() - 0.5) << "the line's own box, below the one before";
        // A limit of 40 points tells one line's box from the box of a larger block or of the whole
        // page.
        EXPECT_LT(line->height(), 40);
        // The line has to start out of sight. Were it visible already, the command could succeed
        // without moving anything.
        ASSERT_FALSE(inSight(*page->scrollView(), *line, *scroller));

        // The start is taken right before the command, so the loading and layout above do not
        // count towards the time measured.
        const double start = fnd::Clock::current().monotonic();
        EXPECT_EQ(run({ "scroll until 第52段" }), 0) << err.str();
        EXPECT_TRUE(inSight(*page->scrollView(), *line, *scroller)) << scroller->contentOffset().y;
        // One stroke and one settling, not a stroke for every third of the view on the way.
        EXPECT_GT(fnd::Clock::current().monotonic() - start, 0.3);
        EXPECT_LT(fnd::Clock::current().monotonic() - start, 2);

        EXPECT_EQ(run({ "scroll until 第3段", "scroll until 第99段" }), 1);
        EXPECT_NE(err.str().find("line 2: scroll until: no view showed \"第99段\""), std::string::npos) << err.str();
        TearDown();
    }
}

// Reads the same two links at four moments. Every reading goes through the `texts` command, so it
// checks what the interpreter makes of the page and not the page's own data.
TEST_F(ScreenDriving, APagesLinksAreReadThroughItsStyleSheetARelayoutAndBeingShownAgain)
{
    // The guidance page's shape: a style sheet that comes after the page (here it fails, and the
    // page is built again without it), links in a floated list, read as the page first shows,
    // after the rebuild, at another width and after the page was off the screen.
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"http://127.0.0.1:1/guide.css\"></head><body>"
                             "<h1>求职指导</h1><ul style=\"overflow: hidden\">"
                             "<li style=\"float: left; width: 25%\"><a href=\"javascript:void(0)\">搜职位</a></li>"
                             "<li style=\"float: left; width: 25%\"><a href=\"http://pages.example/exam\">职业测评</a></li>"
                             "</ul></body></html>";
    auto page = ui::WebView::create({ 0, 20, 320, 498 });
    screen->addSubview(page);
    page->loadHTMLString(html, "http://pages.example/");
    // The line break inside each expected string means that the link's words must end the printed
    // line. The trace names the moment at which a reading went wrong.
    const auto linksRead = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(run({ "texts" }), 0) << err.str();
        EXPECT_NE(out.str().find("[link] 搜职位\n"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("[link] 职业测评\n"), std::string::npos) << out.str();
    };
    // Waits just until there is some text, not until loading is over, so that the first reading
    // comes as early as the page has words to show.
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->pageText().empty(); }));
    linksRead("as the page first shows");
    // The second reading must come after loading has ended, when the outcome for the style sheet
    // is settled.
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->isLoading(); }));
    testing_support::runUntilIdle();
    linksRead("built again after its style sheet");
    // Going from 320 to 568 points wide moves the floated items: a quarter of the width grows from
    // 80 to 142 points, so boxes kept from the old layout would be out of place.
    page->setFrame({ 0, 20, 568, 300 });
    linksRead("at another width");
    page->setFrame({ 0, 20, 320, 498 });
    // The local pointer keeps the page alive while it has no parent. Adding it again shows the
    // same page without loading it a second time.
    page->removeFromSuperview();
    screen->addSubview(page);
    linksRead("shown again");
}

// Fifteen tall rows, made only as they come into sight.
struct TallRows : ui::TableViewDataSource {
    // Rows count from 0, so the last one reads \"活动14\" and a search for \"活动15\" has to fail.
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 15; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("row");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "row");
        // Set on every call, not just for a new cell: a reused cell still carries the words of the
        // row it showed before.
        cell->textLabel()->setText("活动" + std::to_string(path.row));
        ++made;
        return cell;
    }
    int made = 0;
};

// A row that has no cell yet cannot be found by looking at the views, so the search has to move
// the list to make the rows appear.
TEST_F(ScreenDriving, ScrollUntilLooksThroughAListAViewAtATime)
{
    auto rows = std::make_shared<TallRows>();
    auto table = ui::TableView::create({ 0, 64, 320, 440 });
    // Rows of 270 points in a table 440 high keep at most three in sight at once. Row 13 begins at
    // 13 × 270 = 3510, far below the first view.
    table->setRowHeight(270);
    table->setDataSource(rows);
    screen->addSubview(table);
    table->reloadData();
    testing_support::runUntilIdle();

    const double start = fnd::Clock::current().monotonic();
    EXPECT_EQ(run({ "scroll until 活动13" }), 0) << err.str();
    // The row's words, drawn in the middle of its 270 points.
    EXPECT_TRUE(inSight(*table, { 0, 13 * 270 + 125, 320, 20 }, *table)) << table->contentOffset().y;
    // The lower limit shows that the move took time as a gesture does, the upper one that the
    // whole list was passed in under two seconds.
    EXPECT_GT(fnd::Clock::current().monotonic() - start, 0.3);
    EXPECT_LT(fnd::Clock::current().monotonic() - start, 2);

    // One past the last row, so the command looks through the whole list and finds nothing.
    EXPECT_EQ(run({ "scroll until 活动15" }), 1);
    EXPECT_NE(err.str().find("line 1: scroll until: no view showed \"活动15\""), std::string::npos) << err.str();
    EXPECT_LE(table->contentOffset().y, 0.5) << "the failed search ends back at the top";
}

// The mark is part of a filled cell and not a text the test wrote, so it has to be read by what it
// stands for. The second pass checks that a row without it does not claim it.
TEST_F(ScreenDriving, AResultRowsAppliedMarkReadsAsItsLabel)
{
    copySearchPictures();
    for (const char* applied : { "1", "0" }) {
        SCOPED_TRACE(applied);
        auto job = SearchJob::create();
        // Just `isapplied` differs between the two passes, so a difference in what is read comes
        // from that attribute.
        job->setAttributes({ { "jobName", "文员" }, { "entName", "某公司" }, { "entId", "51200" }, { "isapplied", applied } });
        auto cell = EntJobViewCell::create();
        cell->setFrame({ 0, 100, 320, 75 });
        cell->fillSearchJob(*job, "西城区");
        screen->addSubview(cell);
        // Compares the first character, since `applied` is a C string and comparing the pointers
        // would say nothing about the text.
        if (*applied == '1') {
            EXPECT_EQ(run({ "expect 已投递", "scroll until 已投递", "texts" }), 0) << err.str();
            // The line breaks on both sides demand a line holding the mark's label and nothing
            // else.
            EXPECT_NE(out.str().find("\n已投递\n"), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(run({ "expect-not 已投递" }), 0) << err.str();
        }
        // This loop does not launch the application again. Left in place, the first pass's cell
        // would still show its mark and make `expect-not` fail in the second pass.
        cell->removeFromSuperview();
    }
}

// A button that counts its taps.
std::shared_ptr<ui::Button> countingButton(const gfx::Rect& frame, const std::string& title, int& taps)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(title);
    // The counter is captured by reference, so the variable passed in has to outlive every tap on
    // the button.
    button->addAction([&taps](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    return button;
}

// A pushed screen without the tab bar, a row of its own where the bar's tabs would be.
class ScreenWithoutTheBar : public ui::ViewController {
public:
    explicit ScreenWithoutTheBar(int& taps)
        : taps_(taps)
    {
        // Set in the constructor so that it is in place before the controller is handed to a push.
        setHidesBottomBarWhenPushed(true);
    }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(gfx::Color::white());
        // Placed from the bottom edge of the view: in one 568 points high the button spans 508 to
        // 568, where a finger aiming at a tab would land.
        view()->addSubview(countingButton({ 0, view()->bounds().height() - 60, 320, 60 }, "底部一行", taps_));
    }

private:
    // Refers to the test's own variable, which has to live as long as the pushed controller can be
    // tapped.
    int& taps_;
};

// A `tab` command could be carried out by blindly touching the place where the item belongs.
// Buttons are put at exactly that place, so such a touch would show up in `taps`.
TEST_F(ScreenDriving, ATabUnderAPushedScreenOrAPageIsNotTappedNorWhatLiesThere)
{
    int taps = 0;
    auto navigation = std::static_pointer_cast<ui::NavigationController>(application->tabs->viewControllers()[0]);
    navigation->pushViewController(std::make_shared<ScreenWithoutTheBar>(taps), false);
    testing_support::runUntilIdle();
    // The status alone would not show a stray touch, so the count and the selected tab are checked
    // as well.
    EXPECT_EQ(run({ "tab 1" }), 1);
    EXPECT_NE(err.str().find("tab: no tab bar shows"), std::string::npos) << err.str();
    EXPECT_EQ(taps, 0) << "the row where the bar would be";
    EXPECT_EQ(application->tabs->selectedIndex(), 0);
    // Brings the bar back, because the next part needs it present but covered, which gives a
    // different message from a bar that does not show.
    navigation->popViewController(false);
    testing_support::runUntilIdle();

    // A page laid over the whole screen, the bar shown under it; a button on the page where the
    // tab would be.
    auto page = ui::WebView::create({ 0, 0, 320, 568 });
    page->addSubview(countingButton({ 0, 508, 320, 60 }, "页面底部", taps));
    // Added to the window, so that it lies over the tab bar and not just over the first tab's
    // content.
    application->window->addSubview(page);
    testing_support::runUntilIdle();
    EXPECT_EQ(run({ "tab 1" }), 1);
    EXPECT_NE(err.str().find("tab: the tab bar is covered"), std::string::npos) << err.str();
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(application->tabs->selectedIndex(), 0);

    page->removeFromSuperview();
    // Tabs count from 0. With two in the bar the valid numbers are 0 and 1, and with the page gone
    // the failure is about the number and no longer about a cover.
    EXPECT_EQ(run({ "tab 3" }), 1);
    EXPECT_NE(err.str().find("there is no tab 3 (the bar has 2"), std::string::npos) << err.str();
    // The same command that failed twice above now works, which shows that the cover and the
    // pushed screen were what stopped it.
    EXPECT_EQ(run({ "tab 1", "expect 个人中心" }), 0) << err.str();
}

// Each cover is laid over one and the same button. A failure has to describe the view that is in
// the way, and the button's count has to stay at zero.
TEST_F(ScreenDriving, ATapOnACoveredControlFailsNamingTheCoverAsTextsShowsItAndTapsNothing)
{
    struct Case {
        const char* name;
        // Lays the cover over the control at (20, 400, 200, 40); gives what covers it.
        std::function<std::shared_ptr<ui::View>(ui::View& screen)> cover;
        // The message from just after the quoted control text to its end. The test puts `tap: \"2
        // 有时\" ` in front of it.
        std::string said;
    };
    // The covers differ in what there is to say of them: words laid over the cover, a picture held
    // inside it, or the cover being a picture itself.
    const Case cases[] = {
        { "a see-through panel, its title laid over it",
          [](ui::View& screen) {
              // Spans 380 to 500 and so hides the whole button at 400 to 440.
              auto panel = ui::View::create({ 0, 380, 320, 120 });
              panel->setBackgroundColor(gfx::Color::black());
              panel->setAlpha(0.6);
              screen.addSubview(panel);
              // The title is a sibling of the panel and not its child, so the words in the message
              // have to be found by where they are drawn and not by looking through the panel's
              // subviews.
              auto title = ui::Label::create({ 0, 385, 320, 20 });
              title->setText("特别提示");
              screen.addSubview(title);
              return panel;
          },
          "is covered by a see-through panel at 0,380 (320×120) showing \"特别提示\"; nothing was tapped" },
        // A coach mark: its words are drawn in its picture, so `texts` reads nothing of it.
        { "a veil over the whole screen holding a picture",
          [](ui::View& screen) {
              auto veil = ui::View::create({ 0, 0, 320, 568 });
              veil->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
              // The picture ends at 75 + 145 = 220, well above the button. It is the veil that
              // covers the button, and the picture only helps to describe it.
              auto tip = ui::ImageView::create(gfx::Image::filled(gfx::Color::white(), { 270, 145 }));
              tip->setFrame({ 13, 75, 270, 145 });
              veil->addSubview(tip);
              screen.addSubview(veil);
              return veil;
          },
          "is covered by a see-through veil at 0,0 (320×568) holding a picture at 13,75 (270×145) (`texts` reads "
          "nothing of it); nothing was tapped" },
        { "a see-through picture that takes touches",
          [](ui::View& screen) {
              auto picture = ui::ImageView::create(gfx::Image::filled(gfx::Color::black().withAlpha(0.3), { 320, 100 }));
              picture->setFrame({ 0, 380, 320, 100 });
              // An image view takes no touches unless told to. Without this line the picture would
              // let the finger through to the button.
              picture->setUserInteractionEnabled(true);
              screen.addSubview(picture);
              return picture;
          },
          "is covered by a picture at 0,380 (320×100) (`texts` reads nothing of it); nothing was tapped" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int taps = 0;
        screen->addSubview(countingButton({ 20, 400, 200, 40 }, "2 有时", taps));
        // The cover has to be added after the button, since later siblings are drawn above earlier
        // ones and are touched first.
        auto cover = c.cover(*screen);
        testing_support::runUntilIdle();
        EXPECT_EQ(run({ "tap 2 有时" }), 1);
        EXPECT_NE(err.str().find("tap: \"2 有时\" " + c.said), std::string::npos) << err.str();
        // Checked after every attempt, so that a command which reports a failure but still presses
        // the button is caught.
        EXPECT_EQ(taps, 0);
        // A point is a point: the cover takes the tap, does nothing with it, and that is said.
        EXPECT_EQ(run({ "tap 120,420" }), 1);
        EXPECT_NE(err.str().find("tap: nothing at the point 120,420 takes a touch"), std::string::npos) << err.str();
        EXPECT_EQ(taps, 0);

        // Moved down so that half of the control is clear of it: the finger goes to that half.
        cover->setFrame(cover->frame().offsetBy(0, 440 - cover->frame().y()));
        EXPECT_EQ(run({ "tap 2 有时" }), 0) << err.str();
        EXPECT_EQ(taps, 1);
        TearDown();
    }
}

// Two controls with the same words are told apart by which of them belongs to the pop-up, while
// two equal candidates on the pop-up are reported and not guessed at.
TEST_F(ScreenDriving, AnAmbiguousTextPicksTheControlOnThePopUp)
{
    // One "返回" drawn after the screen (as a navigation bar's is), one on a card over the
    // screen's dimming veil.
    int barTaps = 0;
    int cardTaps = 0;
    auto navigation = std::static_pointer_cast<ui::NavigationController>(application->tabs->viewControllers()[0]);
    auto veil = ui::View::create({ 0, 0, 320, 568 });
    veil->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    // The order of adding matters: the veil goes over the screen's content and the card goes over
    // the veil.
    screen->addSubview(veil);
    auto card = ui::View::create({ 20, 150, 280, 200 });
    card->setBackgroundColor(gfx::Color::white());
    // The frame is in the card's coordinates. With the card at 20,150 the button lies at 20,310 on
    // the screen.
    card->addSubview(countingButton({ 0, 160, 280, 34 }, "返回", cardTaps));
    screen->addSubview(card);
    // Added to the navigation view after the screen, so the veil, which belongs to the screen,
    // does not cover it. Both buttons can be reached, and what is in front cannot settle the
    // choice alone.
    navigation->view()->addSubview(countingButton({ 240, 25, 60, 30 }, "返回", barTaps));
    testing_support::runUntilIdle();

    EXPECT_EQ(run({ "tap 返回" }), 0) << err.str();
    EXPECT_EQ(cardTaps, 1);
    EXPECT_EQ(barTaps, 0);

    // Two alike side by side on the card are equally likely: both are named.
    card->addSubview(countingButton({ 0, 100, 140, 34 }, "确定", cardTaps));
    card->addSubview(countingButton({ 140, 100, 140, 34 }, "确定", cardTaps));
    // Both buttons count into `cardTaps`, so the unchanged 1 below shows that neither was pressed.
    // That 1 is from the earlier tap on the card.
    EXPECT_EQ(run({ "tap 确定" }), 1);
    EXPECT_NE(err.str().find("tap: 2 controls show \"确定\""), std::string::npos) << err.str();
    EXPECT_EQ(cardTaps, 1);
}

TEST_F(ScreenDriving, HelpListsTheCommandsAndAnUnknownCommandPointsToIt)
{
    EXPECT_EQ(run({ "help" }), 0) << err.str();
    // The whole output has to equal the help text, so `help` prints nothing before or after it.
    EXPECT_EQ(out.str(), CommandInterpreter::helpText());
    EXPECT_NE(out.str().find("\n  help "), std::string::npos);
    // An unknown command gives 2, unlike the 1 of a known command that could not do its work.
    EXPECT_EQ(run({ "hlep" }), 2);
    EXPECT_NE(err.str().find("unknown command \"hlep\" (help lists them)"), std::string::npos) << err.str();
}

// A screen pushed without the tab bar whose bar holds a search field and "取消", and no back
// button: the way out is the cancel button.
class SearchScreen : public ui::ViewController {
public:
    // As with the other pushed screens, the flag is set before the push. With no tab bar, `tab`
    // has nothing to press and has to point to the way out.
    SearchScreen() { setHidesBottomBarWhenPushed(true); }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(gfx::Color::white());
        // Without this the bar of a pushed controller would offer a back button of its own, and
        // the message would have a different way out to name.
        navigationItem().setHidesBackButton(true);
        auto field = ui::SearchBar::create({ 0, 0, 250, 30 });
        field->setPlaceholder("请输入职位或公司名称");
        navigationItem().setTitleView(field);
        auto cancel = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 44, 44 });
        // The words of the button are what the failure messages quote. The test reads the hint and
        // does not follow it.
        cancel->setTitle("取消");
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(cancel));
    }
};

// The first-run guide's shape: pictures side by side on a paging scroll view over the screen.
std::shared_ptr<ui::ScrollView> firstRunGuide(int pages)
{
    auto guide = ui::ScrollView::create({ 0, 0, 320, 568 });
    guide->setPagingEnabled(true);
    // One screen's width for each page: three pages give 960 points, with pictures starting at 0,
    // 320 and 640. The content size must cover them all or the later pages could not be reached.
    guide->setContentSize({ 320.0 * pages, 568 });
    for (int page = 0; page < pages; ++page) {
        auto picture = ui::ImageView::create(gfx::Image::filled(gfx::Color::white(), { 320, 568 }));
        picture->setFrame({ 320.0 * page, 0, 320, 568 });
        guide->addSubview(picture);
    }
    return guide;
}

// Every case builds one situation and then tries `tab`, `back` or both. The failure must name a
// way out that is taken from what is on the screen at that moment.
TEST_F(ScreenDriving, AFailedTabOrBackNamesWhatLeadsOutOfTheScreenReadFromIt)
{
    struct Case {
        const char* name;
        // Takes no view, because the table is built before the loop launches the case's
        // application. The lambdas reach the current one through `this`.
        std::function<void()> fixture;
        // Each command fails, naming the way out.
        std::vector<std::pair<std::string, std::string>> said;
    };
    int rowTaps = 0;
    // Kept here for the whole test, so the data source outlives the table that the last case gives
    // it to.
    auto listRows = std::make_shared<TallRows>();
    // From 20 to 568 on the window, so the page covers the screen and the tab bar alike, which is
    // why `tab` and `back` both fail under it.
    const auto pageOver = [this](const std::string& links) {
        auto page = ui::WebView::create({ 0, 20, 320, 548 });
        application->window->addSubview(page);
        page->loadHTMLString("<h1>在线培训</h1>" + links, "http://pages.example/");
        // The links can be named only once the page has been loaded and laid out.
        testing_support::runUntilIdle();
    };
    const Case cases[] = {
        { "under an alert", [this] { run({ "tap 提示" }); },
          { { "tab 1", "tab: the tab bar is covered (an alert shows: `alert 取消`)" },
            { "back", "back: the front navigation bar has no back button that a tap reaches (an alert shows: `alert 取消`)" } } },
        { "during the first-run guide",
          [this] {
              application->window->addSubview(firstRunGuide(3));
              testing_support::runUntilIdle();
          },
          { { "tab 1", "tab: the tab bar is covered (the first-run guide shows: `swipe left` to its last page, then "
                       "`tap 160,300`)" } } },
        { "on a search screen left by its cancel button",
          [this] {
              homeNavigation()->pushViewController(std::make_shared<SearchScreen>(), false);
              testing_support::runUntilIdle();
          },
          { { "tab 1", "tab: no tab bar shows (`tap 取消` leads out of this screen)" },
            { "back", "back: the front navigation bar has no back button that a tap reaches (`tap 取消` leads out of "
                      "this screen)" } } },
        { "on a pushed screen with the bar's back button",
          [&] {
              homeNavigation()->pushViewController(std::make_shared<ScreenWithoutTheBar>(rowTaps), false);
              testing_support::runUntilIdle();
          },
          { { "tab 1", "tab: no tab bar shows (`back` leads out of this screen)" } } },
        // The link named only for the way back, not the one to another page without a way of its own.
        { "on a page over the screen that links to another page and back",
          [&] {
              pageOver(R"(<p><a href="/touch/zt/zdlm/">返回求职指导</a></p><p><a href="objc://back">返回</a></p>)");
          },
          { { "tab 1", "tab: the tab bar is covered (the page's own way out: `link 返回`)" },
            { "back", "back: the front navigation bar has no back button that a tap reaches (the page's own way out: "
                      "`link 返回`)" } } },
        { "on a page closed by its own link",
          [&] { pageOver(R"(<p><a href="/resume/edit">编辑简历</a></p><p><a href="objc://back">关闭</a></p>)"); },
          { { "tab 1", "tab: the tab bar is covered (the page's own way out: `link 关闭`)" },
            { "back", "back: the front navigation bar has no back button that a tap reaches (the page's own way out: "
                      "`link 关闭`)" } } },
        // A page without a way back names the links it has, or that it has none.
        { "on a page whose links only lead on",
          [&] { pageOver(R"(<p><a href="/resume/edit">编辑简历</a> <a href="/resume/view">查看简历</a></p>)"); },
          { { "tab 1", "tab: the tab bar is covered (a page shows; its links lead on: `link 编辑简历`, `link 查看简历`)" } } },
        { "on a page without links", [&] { pageOver("<p>客服电话：400-800-2015</p>"); },
          { { "tab 1", "tab: the tab bar is covered (a page shows that has no links)" } } },
        // An overlay laid on the window, left only by its own buttons (an account to bind).
        { "under an overlay with buttons of its own",
          [&] {
              auto dim = ui::View::create({ 0, 0, 320, 568 });
              dim->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
              application->window->addSubview(dim);
              auto card = ui::View::create({ 20, 160, 280, 170 });
              card->setBackgroundColor(gfx::Color::white());
              application->window->addSubview(card);
              int ignored = 0;
              // Added before its neighbour although it stands to the right of it. The message
              // names the left button first, so the order follows the places on the screen and not
              // the order of adding.
              card->addSubview(countingButton({ 155, 100, 100, 40 }, "不用了", ignored));
              card->addSubview(countingButton({ 25, 100, 100, 40 }, "绑定", ignored));
              testing_support::runUntilIdle();
          },
          { { "tab 1", "tab: the tab bar is covered (its buttons lead on: `tap 绑定` or `tap 不用了`)" },
            { "back", "back: the front navigation bar has no back button that a tap reaches (its buttons lead on: `tap 绑定` "
                      "or `tap 不用了`)" } } },
        // A big picture on an opaque backdrop laid on the window, closed by a tap, with no words.
        { "under a picture shown alone over the screen",
          [this] {
              auto backdrop = ui::View::create({ 0, 0, 320, 568 });
              backdrop->setBackgroundColor(gfx::Color::black());
              auto picture = ui::ImageView::create(gfx::Image::filled(gfx::Color::white(), { 320, 320 }));
              // Centred in the height of 568: (568 − 320) / 2 = 124. The suggested tap at 160,284
              // is the middle of the screen and falls on the picture inside the backdrop.
              picture->setFrame({ 0, 124, 320, 320 });
              backdrop->addSubview(picture);
              // The recognizer belongs to the backdrop. A strong pointer in its handler would make
              // the backdrop hold itself and never be released.
              std::weak_ptr<ui::View> weak = backdrop;
              backdrop->addGestureRecognizer(ui::TapGestureRecognizer::create(weak, [weak](ui::GestureRecognizer&) {
                  if (auto shown = weak.lock())
                      shown->removeFromSuperview();
              }));
              application->window->addSubview(backdrop);
              testing_support::runUntilIdle();
          },
          { { "tab 1", "tab: the tab bar is covered (a picture shows alone over the whole screen: `tap 160,284` closes it)" },
            { "back", "back: the front navigation bar has no back button that a tap reaches (a picture shows alone over the "
                      "whole screen: `tap 160,284` closes it)" } } },
        { "on a tab's first screen", [] {},
          { { "back", "back: this is the first screen of tab 0; nothing lies behind it (its buttons lead on: `tap 打开详情` "
                      "or `tap 提示`; `tab 0` to `tab 1` switch tabs)" } } },
        { "on a tab's first screen that is a list",
          [&] {
              auto table = ui::TableView::create({ 0, 0, 320, 519 });
              // Fifteen rows of 50 points make 750, more than the table's height. The expected
              // message names the first four and leaves the rest out.
              table->setRowHeight(50);
              table->setDataSource(listRows);
              screen->addSubview(table);
              table->reloadData();
              testing_support::runUntilIdle();
          },
          { { "back", "back: this is the first screen of tab 0; nothing lies behind it (its rows lead on: `tap 活动0` or "
                      "`tap 活动1` or `tap 活动2` or `tap 活动3`; `tab 0` to `tab 1` switch tabs)" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Must come after SetUp, as it adds its views to the application just launched.
        c.fixture();
        for (const auto& [command, said] : c.said) {
            SCOPED_TRACE(command);
            EXPECT_EQ(run({ command }), 1);
            // The whole text is compared and not a part of it, so extra words or a second hint
            // would also make the test fail.
            EXPECT_EQ(err.str(), "line 1: " + said + "\n");
        }
        // A command that named the way out must not have switched the tab on the side.
        EXPECT_EQ(application->tabs->selectedIndex(), 0);
        TearDown();
    }
}

// A screen pushed with the buttons of its own bar: on the left a button made from the item's
// title (`leftIsCustom` false) or the screen's own button, on the right "取消"; each counts its
// taps, and a tap on one that `closes` pops the screen.
class ScreenWithBarButtons : public ui::ViewController {
public:
    // `left` is the title of the left button, or the marker \"arrow\", which chooses a
    // CommonBackBtn. The marker counts only when `leftIsCustom` is true; otherwise it would be
    // used as a plain title.
    ScreenWithBarButtons(std::string left, bool leftIsCustom, bool closes, int& taps)
        : left_(std::move(left))
        , leftIsCustom_(leftIsCustom)
        , closes_(closes)
        , taps_(taps)
    {
        setHidesBottomBarWhenPushed(true);
    }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(gfx::Color::white());
        std::weak_ptr<ui::ViewController> weak = sharedController();
        // Shared by all the buttons. It captures `this` as a bare pointer, so the weak pointer is
        // tested first and nothing of the controller is used once it has gone.
        const auto pressed = [weak, this](bool closes) {
            if (!weak.lock())
                return;
            // Counts before popping: the pop may release the controller, and after that its
            // members must not be used.
            ++taps_;
            // There is no navigation controller when the screen is not on a stack, and a press
            // then only counts.
            if (closes && navigationController())
                navigationController()->popViewController(false);
        };
        std::shared_ptr<ui::BarButtonItem> left;
        if (leftIsCustom_) {
            auto button = left_ == "arrow" ? CommonBackBtn::create() : ui::Button::create(ui::ButtonType::Custom, { 0, 0, 44, 44 });
            // `button` is held as a plain button here, so it is cast back to reach `setTile`. The
            // condition has to match the one that created it, since the cast itself checks
            // nothing.
            if (left_ == "arrow")
                std::static_pointer_cast<CommonBackBtn>(button)->setTile("首页");
            else
                button->setTitle(left_);
            // Copies `closes_` into the action, so the action needs the controller only for what
            // `pressed` guards.
            button->addAction([pressed, closes = closes_](ui::Control&) { pressed(closes); }, ui::ControlEvent::TouchUpInside);
            left = ui::BarButtonItem::createWithCustomView(button);
        } else {
            left = ui::BarButtonItem::create(left_, ui::BarButtonItemStyle::Plain, {},
                                             [pressed, closes = closes_](ui::BarButtonItem&) { pressed(closes); });
        }
        navigationItem().setLeftBarButtonItem(left);
        // The right button closes the screen whatever `closes` says about the left one. A `back`
        // that pressed it by mistake would be seen both in the count and in the shorter stack.
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::create(std::string("取消"), ui::BarButtonItemStyle::Plain, {},
                                                                         [pressed](ui::BarButtonItem&) { pressed(true); }));
    }

private:
    std::string left_;
    bool leftIsCustom_;
    bool closes_;
    int& taps_;
};

TEST_F(ScreenDriving, TextsReadsABackArrowOfNoSizeByItsTitle)
{
    int taps = 0;
    homeNavigation()->pushViewController(std::make_shared<ScreenWithBarButtons>("arrow", true, true, taps), false);
    testing_support::runUntilIdle();
    EXPECT_EQ(run({ "texts" }), 0) << err.str();
    // Counting whole lines shows that the title is printed exactly once, neither left out nor
    // repeated for another part of the button.
    const auto read = printedLines();
    EXPECT_EQ(std::count(read.begin(), read.end(), "首页"), 1) << out.str();
}

// A button on the left is no way back just because it stands there. The cases set buttons that do
// something else against ones whose look or words mean leaving.
TEST_F(ScreenDriving, BackPressesOnlyAWayBackAndElseNamesTheBarsButtons)
{
    struct Case {
        const char* name;
        // \"arrow\" or the title, as ScreenWithBarButtons takes it.
        std::string left;
        bool leftIsCustom;
        bool closes;
        // "" when `back` leaves the screen through the left button.
        std::string said;
    };
    // The first two cases share title and message and differ in how the left button is made, so a
    // view of the screen's own and a plain item have to be judged alike.
    const Case cases[] = {
        { "a button that ticks every row", "全选", true, false,
          "back: the navigation bar shows no back button, and `back` taps none of its other buttons: `tap 全选` or "
          "`tap 取消`" },
        { "an item that ticks every row", "全选", false, false,
          "back: the navigation bar shows no back button, and `back` taps none of its other buttons: `tap 全选` or "
          "`tap 取消`" },
        { "the client's back arrow", "arrow", true, true, "" },
        { "a cancel item that closes the screen", "取消", false, true, "" },
        { "a button that reads 返回", "返回", true, true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int taps = 0;
        homeNavigation()->pushViewController(std::make_shared<ScreenWithBarButtons>(c.left, c.leftIsCustom, c.closes, taps), false);
        testing_support::runUntilIdle();
        EXPECT_EQ(run({ "back" }), c.said.empty() ? 0 : 1) << err.str();
        if (c.said.empty()) {
            // Both bar buttons count into `taps`, so 1 means a single press, and a stack of one
            // controller means that it closed just the pushed screen.
            EXPECT_EQ(taps, 1);
            EXPECT_EQ(homeNavigation()->viewControllers().size(), 1u);
        } else {
            EXPECT_EQ(err.str(), "line 1: " + c.said + "\n");
            EXPECT_EQ(taps, 0) << "a button that stands where a back button would";
            // The pushed screen is still there beside the first one. Together with the zero count
            // this shows that `back` pressed neither button.
            EXPECT_EQ(homeNavigation()->viewControllers().size(), 2u);
        }
        TearDown();
    }
}

// Rows "行0", "行1", … of a list whose pull-up footer brings `perPull` more a moment after the
// pull, up to `last`.
struct PagedRows : ui::TableViewDataSource {
    // Reads the current value, which grows as pulls come in. The table learns of a change only
    // when it is told to reload.
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("row");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("行" + std::to_string(path.row));
        return cell;
    }
    // A list starts with ten rows, \"行0\" to \"行9\", so \"行25\" needs at least 26 of them.
    int rows = 10;
    int perPull = 0;
    int last = 10;
};

// The row looked for is always \"行25\". What the failure may claim depends on whether the list
// could still grow: it speaks of the rows loaded so far, or of the whole list.
TEST_F(ScreenDriving, ScrollUntilSaysAPullMayBringMoreOnlyWhileTheListMayHaveMore)
{
    struct Case {
        const char* name;
        // With 20 a pull, one pull takes the list from 10 to 30 rows and \"行25\" exists. With 0 it
        // stays at 10 however often it is pulled.
        int perPull;
        int last;
        bool footerHidden;
        // Run as one script, so that the search can know how the pulls before it ended.
        Lines script;
        int status;
        std::string said; // the last line's failure, when it fails
    };
    const Case cases[] = {
        { "a list with its footer, not pulled yet", 10, 30, false, { "scroll until 行25" }, 1,
          "line 1: scroll until: no view showed \"行25\" whole in the rows loaded so far; the list's pull-up footer "
          "shows: a `pull` may bring its next page" },
        { "a pull that brought the row", 20, 30, false, { "pull", "scroll until 行25" }, 0, "" },
        { "pulls that brought nothing more", 0, 10, false, { "pull", "pull", "scroll until 行25" }, 1,
          "line 3: scroll until: no view showed \"行25\" whole from one end of the list to the other; the last `pull` "
          "brought no more rows" },
        { "a list whose footer is hidden at its end", 0, 10, true, { "scroll until 行25" }, 1,
          "line 1: scroll until: no view showed \"行25\" whole from one end of the list to the other" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto rows = std::make_shared<PagedRows>();
        rows->perPull = c.perPull;
        rows->last = c.last;
        auto table = ui::TableView::create({ 0, 64, 320, 440 });
        // Ten rows of 60 points make 600, more than the 440 in sight, so even the first page has
        // to be scrolled through.
        table->setRowHeight(60);
        table->setDataSource(rows);
        screen->addSubview(table);
        auto footer = ui::RefreshFooter::create();
        footer->attachToScrollView(table);
        footer->setHidden(c.footerHidden);
        // The footer is attached to the table, so its callback holds the table weakly. A strong
        // pointer would let the two keep each other alive.
        std::weak_ptr<ui::TableView> list = table;
        footer->onBeginRefreshing = [rows, list](ui::RefreshView& strip) {
            // The strip is also held weakly, since it may have gone by the time the delayed work
            // runs.
            std::weak_ptr<ui::View> weakStrip = strip.sharedView();
            // The answer comes a tenth of a second later, as from a server, so `pull` has to wait
            // for the refresh to end before the next command looks at the rows.
            fnd::RunLoop::main().postAfter(0.1, [rows, list, weakStrip] {
                // Never goes past `last`: from 10 rows with 20 a pull and a last of 30 the result
                // is 30, and another pull would leave it there.
                rows->rows = std::min(rows->rows + rows->perPull, rows->last);
                // Reloading comes after the new count and before the end of the refresh, so the
                // rows are in the table when the footer reports that it is done.
                if (auto shown = list.lock())
                    shown->reloadData();
                if (auto held = std::static_pointer_cast<ui::RefreshView>(weakStrip.lock()))
                    held->endRefreshing();
            });
        };
        table->reloadData();
        testing_support::runUntilIdle();

        EXPECT_EQ(run(c.script), c.status) << err.str();
        if (c.status == 0)
            EXPECT_TRUE(err.str().empty()) << err.str();
        else
            EXPECT_EQ(err.str(), c.said + "\n");
        TearDown();
    }
}

TEST_F(ScreenDriving, AnEmptyFieldReadsAsItsPlaceholderUntilItHoldsText)
{
    struct Case {
        const char* name;
        // Builds the field and gives it back as a plain view, so all the kinds go through the same
        // commands.
        std::function<std::shared_ptr<ui::View>(const std::string& placeholder)> make;
        std::string placeholder;
    };
    const Case cases[] = {
        { "a text field",
          [](const std::string& placeholder) {
              auto field = ui::TextField::create({ 20, 300, 280, 30 });
              field->setPlaceholder(placeholder);
              return field;
          },
          "手机号/邮箱" },
        { "a password field",
          [](const std::string& placeholder) {
              auto field = ui::TextField::create({ 20, 300, 280, 30 });
              field->setPlaceholder(placeholder);
              // Hiding what is typed must not hide the placeholder, which is no secret and is read
              // as in any other field.
              field->setSecureTextEntry(true);
              return field;
          },
          "请输入密码" },
        { "a search bar",
          [](const std::string& placeholder) {
              auto bar = ui::SearchBar::create({ 0, 300, 320, 44 });
              bar->setPlaceholder(placeholder);
              return bar;
          },
          "请输入学校或者企业名称" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen->addSubview(c.make(c.placeholder));
        EXPECT_EQ(run({ "texts" }), 0) << err.str();
        const auto read = printedLines();
        // Exactly one line: a field made of several views must not have its placeholder read more
        // than once.
        EXPECT_EQ(std::count(read.begin(), read.end(), c.placeholder), 1) << out.str();
        // One script, because its steps build on each other: the placeholder finds the field, the
        // tap puts the typing into it, and the typed text then takes the placeholder's place.
        EXPECT_EQ(run({ "expect " + c.placeholder, "scroll until " + c.placeholder, "tap " + c.placeholder, "type 北京",
                        "expect-not " + c.placeholder }),
                  0)
            << err.str();
        TearDown();
    }
}

// A view that is no control and counts the touches that reach it.
class TouchCounter : public ui::View {
public:
    using View::View;
    // Counts the touch and does not pass it on, so `touches` tells how many fingers ended on this
    // view and not on a control or row above it.
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++touches; }
    int touches = 0;
};

// Hears the rows a person selects.
struct SelectedRows : ui::TableViewDelegate {
    // Keeps the rows in the order of selection, so a row selected twice would appear twice.
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { rows.push_back(path.row); }
    std::vector<int> rows;
};

// The same place is tried by its text and by its point. By text the command refuses when nothing
// there would act, while by point it puts the finger down and then reports that it did nothing.
TEST_F(ScreenDriving, ATextTapLandsOnWhatTakesATouchOrFailsTouchingNothing)
{
    // Lies under the labels and the table, so a finger put down on a label's place would be
    // counted here.
    auto ground = std::make_shared<TouchCounter>(gfx::Rect { 0, 64, 320, 400 });
    screen->addSubview(ground);
    auto heading = ui::Label::create({ 15, 0, 290, 30 });
    heading->setText("热门关键词");
    ground->addSubview(heading);
    auto plain = ui::Label::create({ 15, 100, 290, 30 });
    plain->setText("京华软件有限公司");
    // Lets the same label be named by number as well, and the failure then has to speak of the tag
    // and not of the text.
    plain->setTag(55);
    ground->addSubview(plain);
    auto rows = std::make_shared<TallRows>();
    auto selected = std::make_shared<SelectedRows>();
    auto table = ui::TableView::create({ 0, 300, 320, 160 });
    table->setRowHeight(50);
    table->setDataSource(rows);
    table->setDelegate(selected);
    ground->addSubview(table);
    table->reloadData();
    testing_support::runUntilIdle();

    const struct {
        const char* command;
        // How the failure names the target, which differs between a target given by text and one
        // given by tag.
        const char* what;
    } plainTexts[] = { { "tap 热门关键词", "\"热门关键词\"" }, { "tap 京华软件有限公司", "\"京华软件有限公司\"" },
                       { "tap #55", "the view tagged 55" } };
    for (const auto& each : plainTexts) {
        SCOPED_TRACE(each.command);
        EXPECT_EQ(run({ each.command }), 1);
        EXPECT_EQ(err.str(), "line 1: tap: nothing that takes a touch lies under " + std::string(each.what)
                      + " (no control, row or field there); nothing was tapped\n");
        // Shows that the command gave up before touching: any finger on these labels would have
        // reached the view below.
        EXPECT_EQ(ground->touches, 0);
    }
    // A point is a point: the finger lands there, on what lies there; nothing that takes a touch
    // lies there and nothing changed, so the command says so.
    EXPECT_EQ(run({ "tap 160,179" }), 1);
    // 160,179 is the middle of the second label: 15 + 145 across, and 64 + 100 + 15 down. The
    // label lets the touch through, and the view under it counts it.
    EXPECT_EQ(ground->touches, 1);
    EXPECT_NE(err.str().find("tap: nothing at the point 160,179 takes a touch"), std::string::npos) << err.str();

    // A row takes it, and so does a tab bar item.
    EXPECT_EQ(run({ "tap 活动1" }), 0) << err.str();
    // Row 1 starts at 64 + 300 + 50 = 414 on the screen. Comparing the whole list shows that it
    // was selected once and that no other row was.
    EXPECT_EQ(selected->rows, std::vector<int> { 1 });
    EXPECT_EQ(run({ "tap 我", "expect 个人中心" }), 0) << err.str();
}

// Hears a row's selection and takes it back at once, doing nothing else (a row of facts).
struct RowsThatDoNothing : ui::TableViewDelegate {
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        // The selection is gone before the command looks for a change, so the tap leaves nothing
        // on the screen that would show it.
        table.deselectRowAtIndexPath(path, false);
    }
};

// A label laid over a control it names, taking no touch, as a count over its button.
std::shared_ptr<ui::Label> labelOver(ui::View& screen, const gfx::Rect& frame, const std::string& text)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setTextAlignment(gfx::TextAlignment::Center);
    // Has to be called after the control is added, so that the label is drawn above it. Labels
    // take no touches by default, so a finger goes through to what lies below.
    screen.addSubview(label);
    return label;
}

TEST_F(ScreenDriving, ACommandDoesWhatAFingerDoesThereAndFailsSayingWhyWhereThatIsNothing)
{
    struct Case {
        const char* name;
        std::function<void(ui::View& screen)> fixture;
        // Each command in turn: "" when it runs, else what its failure says.
        std::vector<std::pair<std::string, std::string>> said;
    };
    // Shared by the cases that make a button and set back to zero before each case. The lambdas
    // capture it by reference, so it has to stay outside the loop.
    int taps = 0;
    // Kept outside the fixture, which returns long before the timer fires.
    std::shared_ptr<fnd::Timer> noteTimer;
    auto selected = std::make_shared<SelectedRows>();
    auto quiet = std::make_shared<RowsThatDoNothing>();
    auto rows = std::make_shared<TallRows>();
    // The delegate decides what a tap on a row does: recording it shows an unwanted selection,
    // while taking it back shows a tap that came to nothing.
    const auto list = [&](ui::View& screen, std::shared_ptr<ui::TableViewDelegate> delegate) {
        auto table = ui::TableView::create({ 0, 64, 320, 400 });
        table->setRowHeight(50);
        table->setDataSource(rows);
        table->setDelegate(delegate);
        screen.addSubview(table);
        table->reloadData();
        return table;
    };
    const Case cases[] = {
        { "a label over its button is tapped through to the button",
          [&](ui::View& screen) {
              // Shares its frame with the label laid over it, so a tap in the middle of the label
              // is also in the middle of the button.
              auto button = countingButton({ 200, 300, 100, 40 }, "", taps);
              // The screen holds the button and the button holds its action, so a strong pointer
              // back to the screen would close a circle.
              std::weak_ptr<ui::View> parent = screen.sharedView();
              button->addAction([parent](ui::Control&) {
                  auto opened = ui::Label::create({ 20, 120, 280, 30 });
                  opened->setText("会员等级");
                  if (auto shown = parent.lock())
                      shown->addSubview(opened);
              }, ui::ControlEvent::TouchUpInside);
              screen.addSubview(button);
              labelOver(screen, { 200, 300, 100, 40 }, "我要升级");
          },
          { { "tap 我要升级", "" }, { "expect 会员等级", "" } } },
        { "a heading over a row that does nothing with a tap",
          [&](ui::View& screen) {
              list(screen, quiet);
              // Covers 64 to 114, exactly the table's first row, so the touch that goes through
              // the label lands on that row.
              labelOver(screen, { 0, 64, 320, 50 }, "北京最近宣讲会");
          },
          { { "tap 北京最近宣讲会", "tap: \"北京最近宣讲会\" takes no touch of its own; the tap went through it to a row of "
                                   "its list, which did nothing with it" } } },
        { "a pull a few points short of a list's end opens no row",
          [&](ui::View& screen) {
              auto table = list(screen, selected);
              // Fifteen rows of 50 in a table 400 high end at offset 350 when there are no insets,
              // so the list starts at 345. Both drags are very short and must not be taken for
              // taps on a row.
              table->setContentOffset({ 0, table->maximumContentOffset().y - 5 });
          },
          { { "pull", "" }, { "scroll 0,-4", "" } } },
        { "under an alert, gestures and points outside it",
          [&](ui::View&) { run({ "tap 提示" }); },
          { { "swipe left", "swipe: an alert shows: `alert 取消`; a swipe over the screen does nothing; nothing was touched" },
            { "scroll 0,100", "scroll: an alert shows: `alert 取消`; nothing under it can be scrolled; nothing was touched" },
            { "pull", "pull: an alert shows: `alert 取消`; nothing under it can be pulled; nothing was touched" },
            { "tap 10,500", "tap: an alert shows: `alert 取消`; a tap at the point 10,500 outside it does nothing; nothing "
                            "was tapped" } } },
        // A note the client takes away itself a while later.
        { "under an alert without buttons, every touch names it and `wait idle` waits for it",
          [&](ui::View&) {
              auto note = ui::AlertView::create("提示", "提醒设置成功！");
              note->show();
              // The two seconds have to be longer than the commands before `wait idle` take, as
              // they all need to find the note still showing. `wait idle` then has to last until
              // the timer has removed it, or the commands after it would fail.
              noteTimer = fnd::Timer::scheduled(2.0, false, [note](fnd::Timer&) { note->dismissWithClickedButtonIndex(0, false); });
          },
          { { "back", "back: the front navigation bar has no back button that a tap reaches (an alert without buttons "
                      "shows \"提醒设置成功！\"; it goes by itself (`wait idle` waits for it))" },
            { "tab 1", "tab: the tab bar is covered (an alert without buttons shows \"提醒设置成功！\"; it goes by itself" },
            { "scroll 0,100", "scroll: an alert without buttons shows \"提醒设置成功！\"; it goes by itself (`wait idle` "
                              "waits for it); nothing under it can be scrolled; nothing was touched" },
            { "pull", "pull: an alert without buttons shows \"提醒设置成功！\"" },
            { "tap 10,500", "tap: an alert without buttons shows \"提醒设置成功！\"" },
            { "wait idle", "" },
            { "expect-not 提醒设置成功！", "" },
            { "tab 1", "" } } },
        { "a coach mark's veil over a button names the tap that takes it away",
          [&](ui::View& screen) {
              screen.addSubview(countingButton({ 20, 400, 200, 40 }, "2 有时", taps));
              auto veil = ui::View::create({ 0, 0, 320, 568 });
              veil->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
              std::weak_ptr<ui::View> weak = veil;
              // The tap at 160,284, the middle of the veil, removes it. The same text tap that
              // failed before then reaches the button, which gives the single press checked at the
              // end.
              veil->addGestureRecognizer(ui::TapGestureRecognizer::create(weak, [weak](ui::GestureRecognizer&) {
                  if (auto shown = weak.lock())
                      shown->removeFromSuperview();
              }));
              screen.addSubview(veil);
          },
          { { "tap 2 有时", "tap: \"2 有时\" is covered by a see-through veil at 0,0 (320×568) (`texts` reads nothing of "
                          "it); it takes a tap itself: `tap 160,284` (a veil that takes a tap closes with it); nothing was "
                          "tapped" },
            { "tap 160,284", "" },
            { "tap 2 有时", "" } } },
        { "a disabled button does nothing with a tap by its text, a part of it or its point",
          [&](ui::View& screen) {
              auto button = countingButton({ 20, 400, 200, 40 }, "已投递", taps);
              // The button still shows its words and is found by them, so the command has to
              // report its state instead of saying that there is nothing to tap.
              button->setEnabled(false);
              screen.addSubview(button);
          },
          { { "tap 已投递", "tap: \"已投递\" is disabled (a button showing \"已投递\"); the tap did nothing" },
            { "tap 投递", "tap: \"投递\" is disabled (a button showing \"已投递\"); the tap did nothing" },
            { "tap 120,420", "tap: the point 120,420 lies on a disabled button showing \"已投递\"; the tap did nothing" } } },
        { "a point where nothing takes a touch",
          [&](ui::View&) {},
          { { "tap 300,500", "tap: nothing at the point 300,500 takes a touch (no control, row or field there) and "
                             "nothing changed" } } },
        { "a page's words are no views: its links are followed by `link`",
          [&](ui::View& screen) {
              // Words on a page belong to no view of their own. The tap has to recognise them as
              // page text and point to the links, including when the words are a link themselves.
              auto page = ui::WebView::create({ 0, 250, 320, 150 });
              screen.addSubview(page);
              page->loadHTMLString(R"(<p>授权后将登录</p><a href="/user/login3?code=A">小明</a>)", "http://qq.example/");
              testing_support::runUntilIdle();
          },
          { { "tap 授权后将登录", "tap: \"授权后将登录\" is text of the shown web page, which takes taps only on its links "
                                 "(`link 小明`)" },
            { "tap 小明", "tap: \"小明\" is a link of the shown web page: `link 小明` follows it" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        taps = 0;
        // The delegate is shared by all cases, so rows recorded in one must not be held against
        // the next.
        selected->rows.clear();
        // A fixture may call run() itself, as the alert case does. That output is dropped when the
        // first command of the case is run.
        c.fixture(*screen);
        testing_support::runUntilIdle();
        for (const auto& [command, said] : c.said) {
            SCOPED_TRACE(command);
            EXPECT_EQ(run({ command }), said.empty() ? 0 : 1) << err.str();
            if (!said.empty()) {
                EXPECT_EQ(err.str().substr(0, std::min(err.str().size(), 8 + said.size())), "line 1: " + said) << err.str();
            }
        }
        // Only the button under its label and the one the veil let through were pressed.
        const std::string name = c.name;
        // The condition covers both names, as `||` binds tighter than `?:`. A new case whose
        // button is meant to be pressed has to be added here, or its count of 1 will fail.
        EXPECT_EQ(taps, name.starts_with("a label over") || name.starts_with("a coach mark") ? 1 : 0);
        // The streamed part is evaluated only when the check fails, so `front()` is never called
        // on an empty list.
        EXPECT_TRUE(selected->rows.empty()) << "a drag selected row " << selected->rows.front();
        TearDown();
    }
}

TEST_F(ScreenDriving, WaitIdleWaitsForAScreenThatAPerformWillShow)
{
    // As an own-scheme address pushes its detail a while after the command.
    std::weak_ptr<ui::View> parent = screen;
    // The work is announced as a change to this screen, due in two seconds. An idle check that
    // looked only at what is moving now would return before the label exists.
    fnd::RunLoop::main().performScreenChangeAfter(2, screen, [parent] {
        auto label = ui::Label::create({ 20, 200, 280, 30 });
        label->setText("职位详情");
        // The label is added only if the screen still exists when the delay is over.
        if (auto shown = parent.lock())
            shown->addSubview(label);
    });
    // No settling between the two commands: the label has to be there at the moment `wait idle`
    // returns.
    EXPECT_EQ(run({ "wait idle", "expect 职位详情" }), 0) << err.str();
}

TEST_F(ScreenDriving, ScrollUntilJudgesALabelByTheWordsItDraws)
{
    // A heading's label that runs past the screen's edge, its words whole inside it.
    auto scroller = ui::ScrollView::create({ 0, 64, 320, 400 });
    scroller->setContentSize({ 320, 2000 });
    // Reaches from 14 to 334, past the 320 points of the screen, so judging by the frame would
    // never find it whole. It starts 1500 points down, which makes scrolling necessary.
    auto heading = ui::Label::create({ 14, 1500, 320, 20 });
    heading->setText("北京最近宣讲会");
    scroller->addSubview(heading);
    screen->addSubview(scroller);
    testing_support::runUntilIdle();
    EXPECT_EQ(run({ "scroll until 北京最近宣讲会", "expect 北京最近宣讲会" }), 0) << err.str();
    // inSight() compares heights alone, so the label's overhang to the right does not disturb this
    // check.
    EXPECT_TRUE(inSight(*heading, heading->bounds(), *scroller)) << scroller->contentOffset().y;
}

// A page's title is known to the view even when it is drawn nowhere. `texts` and `expect` have to
// report what a person sees.
TEST_F(ScreenDriving, APagesTitleIsReadOnlyWhereThePageShowsIt)
{
    auto page = ui::WebView::create({ 0, 64, 320, 400 });
    screen->addSubview(page);
    page->loadHTMLString("<title>合作网站</title><h1>合作网站</h1><p>校园招聘合作伙伴</p>", "http://pages.example/");
    testing_support::runUntilIdle();
    // Makes sure the page really has a title. Without one the count below would prove nothing
    // about how titles are treated.
    ASSERT_EQ(page->pageTitle(), "合作网站");
    EXPECT_EQ(run({ "texts" }), 0) << err.str();
    const auto read = printedLines();
    // Title and heading have the same words, so a second line would mean that the title was
    // printed in addition to the heading.
    EXPECT_EQ(std::count(read.begin(), read.end(), "合作网站"), 1) << out.str();
    EXPECT_NE(std::find(read.begin(), read.end(), "校园招聘合作伙伴"), read.end()) << out.str();

    // A title the page does not show is drawn nowhere.
    page->loadHTMLString("<title>隐藏的标题</title><p>正文</p>", "http://pages.example/");
    testing_support::runUntilIdle();
    // The title is set and yet not drawn, which is what gives the following `expect-not` its
    // meaning.
    ASSERT_EQ(page->pageTitle(), "隐藏的标题");
    EXPECT_EQ(run({ "expect 正文", "expect-not 隐藏的标题" }), 0) << err.str();
}

} // namespace
