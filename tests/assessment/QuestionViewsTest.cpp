/*
 * Exercises the two kinds of question in the questionnaire, the choice list and the ranking list,
 * by tapping their buttons in a shown window and reading the answer strings back. The fixture's
 * helpers create a view, fill it with texts and only then place it, because its height depends on
 * the texts. Parts of a ranking are found by tag, a base constant plus the position from the top,
 * so after a move the same tag names whatever now stands at that position. The user data stored
 * beforehand decides which picture a chosen radio shows.
 */
#include "assessment/ChoiceQuestion.h"
#include "assessment/SortQuestion.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "tests/assessment/AssessmentFixture.h"

namespace {

// In this order the rows stand for the letters S, E, A, R, C and I, so an untouched ranking reads
// "SEARCI". The expected strings below are permutations of it.
const std::vector<std::string> kSkills { "社会类技能", "经营类技能", "艺术类技能", "操作类技能", "事务类技能", "研究类技能" };

// Question views as the questionnaire shows them: on a screen in a shown window.
class QuestionViewsTest : public AssessmentFixture {
protected:
    void SetUp() override
    {
        AssessmentFixture::SetUp();
        // Stored before any question is created, because the picture of a chosen radio is taken
        // from the user's skin.
        Common::setObjectToUserDefaultsWithKey({ { "userId", "10001" }, { "skin", "1" } }, UserDataManager::kUserDataKey);
    }

    // The question must already hold its texts, since selfViewHeight() gives the frame its height.
    // Returns the same object, so callers can create and place in one expression.
    template <typename Question>
    std::shared_ptr<Question> place(std::shared_ptr<Question> question)
    {
        // The first question of a test creates the root screen. Later ones join it at the same
        // place, on top of those before them.
        if (!navigation)
            showRoot(ui::ViewController::create());
        auto host = navigation->topViewController()->view();
        question->setFrame({ 0, 64, 320, question->selfViewHeight() });
        host->addSubview(question);
        testing_support::runUntilIdle();
        return question;
    }

    std::shared_ptr<ChoiceQuestion> choice(std::vector<std::string> options, int type = 1)
    {
        auto question = ChoiceQuestion::create({ 0, 0, 320, 100 });
        question->initQuestionNumTitleQuestionQuestionType("3", "你是否喜欢：修理自行车", options, type);
        return place(question);
    }

    std::shared_ptr<SortQuestion> ranking(std::vector<std::string> options = kSkills)
    {
        auto question = SortQuestion::create();
        question->initSortQuestionTitleDic("31", "请按擅长程度从高到低排序", options);
        return place(question);
    }

    // Reads the rows by position tag, from the top down. The result therefore shows the order
    // after moves, provided the tags were exchanged along with the rows.
    static std::vector<std::string> rowTexts(SortQuestion& question)
    {
        std::vector<std::string> result;
        for (int p = 0; p < static_cast<int>(question.orginalDic().size()); ++p)
            result.push_back(std::dynamic_pointer_cast<ui::Label>(question.viewWithTag(SortQuestion::kRowTag + p))->text());
        return result;
    }

    static std::shared_ptr<ui::Button> arrow(SortQuestion& question, int tag)
    {
        return std::dynamic_pointer_cast<ui::Button>(question.viewWithTag(tag));
    }

    // Only the first row's up arrow and the last row's down arrow are off.
    static void expectArrowsByPosition(SortQuestion& question)
    {
        const int n = static_cast<int>(question.orginalDic().size());
        for (int p = 0; p < n; ++p) {
            SCOPED_TRACE(p);
            auto row = question.viewWithTag(SortQuestion::kRowTag + p);
            auto up = arrow(question, SortQuestion::kUpTag + p);
            auto down = arrow(question, SortQuestion::kDownTag + p);
            ASSERT_TRUE(row && up && down);
            // Finding the arrow by its tag is not enough: a move that exchanged tags but left the
            // buttons in their old rows would pass without these two checks.
            EXPECT_EQ(up->superview(), row);
            EXPECT_EQ(down->superview(), row);
            EXPECT_EQ(up->isEnabled(), p != 0);
            EXPECT_EQ(down->isEnabled(), p != n - 1);
        }
    }
};

TEST_F(QuestionViewsTest, EndCaptionsHaveNoRadio)
{
    // Of the nine rows, the first and last are captions for the ends of the scale. Rows 1 to 7
    // keep their radios.
    auto question = choice({ "完全由别人造成", "1", "2", "3", "4", "5", "6", "7", "完全由我自己造成" }, 3);
    ASSERT_EQ(question->numOfDic(), 9);
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(question->radio(row)->isHidden(), row == 0 || row == 8) << row;
    EXPECT_TRUE(showsText("完全由我自己造成"));
}

TEST_F(QuestionViewsTest, OnePickedRowForGood)
{
    auto question = choice({ "是", "否", "不确定" });
    EXPECT_FALSE(question->isSelect());
    // The answer is empty until a row is picked, so "no answer" can be told from a pick of row 0,
    // which reads "0".
    EXPECT_FALSE(question->selectNum());
    ui::Driver::tap(*question->radio(2));
    // The second pick replaces the first: row 2 must lose its mark when row 0 gets it.
    ui::Driver::tap(*question->radio(0));
    EXPECT_TRUE(question->isSelect());
    EXPECT_EQ(question->selectNum(), "0");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(question->radio(row)->isSelected(), row == 0) << row;
    ui::Driver::tap(*question->radio(0));
    EXPECT_TRUE(question->radio(0)->isSelected()) << "a second tap keeps the pick";
    EXPECT_EQ(question->selectNum(), "0");
}

TEST_F(QuestionViewsTest, TheChosenRadioWearsTheSkin)
{
    // Skin "3" selects radio_on_3. With no stored user, or with a skin of 0 sent as a number, the
    // picture falls back to radio_on_1.
    const struct {
        fnd::Value user;
        const char* picture;
    } cases[] = {
        { { { "userId", "10001" }, { "skin", "3" } }, "radio_on_3" },
        { fnd::Value(), "radio_on_1" },
        { { { "userId", "10001" }, { "skin", 0 } }, "radio_on_1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        Common::setObjectToUserDefaultsWithKey(c.user, UserDataManager::kUserDataKey);
        auto question = choice({ "是", "否" });
        const auto shown = question->radio(1)->imageForState(ui::ControlState::Selected);
        const auto expected = Common::packagePicture(c.picture);
        ASSERT_TRUE(shown && expected);
        // The two images are loaded separately, so their encoded bytes are compared and not the
        // objects.
        EXPECT_EQ(shown->pngData(), expected->pngData());
        EXPECT_EQ(question->radio(1)->imageForState(ui::ControlState::Normal)->pngData(),
                  Common::packagePicture("radio_off")->pngData());
    }
}

TEST_F(QuestionViewsTest, ATapBesideTheRadioPicksIt)
{
    auto question = choice({ "是", "否" });
    const auto radio = question->radio(1);
    const gfx::Rect onScreen = radio->convertRectToView(radio->bounds(), nullptr);
    // This point is 8 left of the radio's edge and level with its middle, so the pick does not
    // depend on hitting the picture itself.
    ui::Driver::tapAt({ onScreen.x() - 8, onScreen.y() + onScreen.height() / 2 });
    EXPECT_EQ(question->selectNum(), "1");
    ui::Driver::tapAt({ onScreen.x() - 12, onScreen.y() + onScreen.height() / 2 });
    EXPECT_EQ(question->selectNum(), "1") << "beyond the grown touch area";
}

TEST_F(QuestionViewsTest, RankingReadsLettersTopFirst)
{
    auto question = ranking();
    EXPECT_EQ(question->getSortResult(), "SEARCI");
    EXPECT_EQ(question->sortResult(), "SEARCI");
    expectArrowsByPosition(*question);
    EXPECT_FALSE(question->titleView()->isUserInteractionEnabled());
    // A row whose text is not one of the six skills adds no letter, so three rows give two
    // letters.
    EXPECT_EQ(ranking({ "社会类技能", "其他技能", "研究类技能" })->getSortResult(), "SI");
}

TEST_F(QuestionViewsTest, ALongRankingTitleShowsWholeAboveTheRows)
{
    // Built by hand because ranking() sets a short title of its own, and this test needs one that
    // wraps.
    auto question = SortQuestion::create();
    question->initSortQuestionTitleDic("31", "请按照你对以下六种技能的擅长程度，用箭头从高到低排序", kSkills);
    place(question);
    const auto& title = *question->titleView();
    EXPECT_GE(title.frame().height(), title.sizeThatFits({ title.frame().width(), 0 }).height);
    EXPECT_GE(question->viewWithTag(SortQuestion::kRowTag)->frame().y(), title.frame().maxY());
}

TEST_F(QuestionViewsTest, TheBottomRowMovedUpTradesArrowsWithTheNewLastRow)
{
    auto question = ranking();
    ui::Driver::tap(*arrow(*question, SortQuestion::kUpTag + 5));
    EXPECT_EQ(rowTexts(*question),
              (std::vector<std::string> { "社会类技能", "经营类技能", "艺术类技能", "操作类技能", "研究类技能", "事务类技能" }));
    EXPECT_EQ(question->getSortResult(), "SEARIC");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "ranking-moved.png");
    // Tag offset 4 now names the row that was tapped at position 5. It is no longer last, so its
    // down arrow has to come on, while the row it passed has to lose its own.
    auto moved = question->viewWithTag(SortQuestion::kRowTag + 4);
    EXPECT_TRUE(arrow(*question, SortQuestion::kDownTag + 4)->isEnabled());
    EXPECT_EQ(arrow(*question, SortQuestion::kDownTag + 4)->superview(), moved);
    EXPECT_FALSE(arrow(*question, SortQuestion::kDownTag + 5)->isEnabled());
    expectArrowsByPosition(*question);
    // The tags alone do not prove that anything moved on screen, so the frames are compared too.
    EXPECT_LT(moved->frame().y(), question->viewWithTag(SortQuestion::kRowTag + 5)->frame().y());
}

TEST_F(QuestionViewsTest, DownThenUpRestoresOrderAndArrows)
{
    auto question = ranking();
    const auto firstFrame = question->viewWithTag(SortQuestion::kRowTag)->frame();
    // S moves below E and now stands at position 1, which is why the way back uses the up arrow of
    // position 1.
    ui::Driver::tap(*arrow(*question, SortQuestion::kDownTag));
    EXPECT_EQ(question->getSortResult(), "ESARCI");
    expectArrowsByPosition(*question);
    ui::Driver::tap(*arrow(*question, SortQuestion::kUpTag + 1));
    EXPECT_EQ(question->getSortResult(), "SEARCI");
    EXPECT_EQ(rowTexts(*question), kSkills);
    EXPECT_EQ(question->viewWithTag(SortQuestion::kRowTag)->frame(), firstFrame);
    expectArrowsByPosition(*question);

    // A walk down to the bottom and back keeps the arrows by position all the way.
    for (int p = 0; p < 5; ++p)
        ui::Driver::tap(*arrow(*question, SortQuestion::kDownTag + p));
    EXPECT_EQ(question->getSortResult(), "EARCIS");
    expectArrowsByPosition(*question);
    for (int p = 5; p > 0; --p)
        ui::Driver::tap(*arrow(*question, SortQuestion::kUpTag + p));
    EXPECT_EQ(question->getSortResult(), "SEARCI");
    expectArrowsByPosition(*question);
}

} // namespace
