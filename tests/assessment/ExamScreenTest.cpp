/*
 * Drives the questionnaire the way a user does, from the start button through answering and
 * submitting to the result or the way back. The fixture's open() pushes the introduction page and
 * taps start, answerAll() picks rows, and submit() taps the button. The loopback service receives
 * the request on its own thread, where the handler may be held, and the tests then run the main
 * loop until the reply has been dealt with. The handler and the test thread share the hold flag,
 * the reply and the answer count under one mutex.
 */
#include "account/UserLoginViewController.h"
#include "assessment/BeginExamViewController.h"
#include "assessment/ChoiceQuestion.h"
#include "assessment/ExamViewController.h"
#include "assessment/SortQuestion.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "store/SQLiteUtil.h"
#include "tests/assessment/ServiceFixture.h"
#include "tests/support/ClientPackage.h"
#include "tools/loopback/LoopbackService.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

using loopback::Reply;

namespace {

const gfx::Color kGrey = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kRed = gfx::Color::fromRgb255(239, 44, 44);

// The questionnaire opened from its introduction page, signed in as 10001, against a service
// whose "/tec/submit" answers as the test sets it and can be held until the test lets it go.
class ExamScreenTest : public AssessmentServiceFixture {
protected:
    void SetUp() override
    {
        AssessmentServiceFixture::SetUp();
        service.on(ExamViewController::kSubmitMethod, [this](const loopback::ReceivedRequest&) {
            // Runs on the service's thread. The reply is read only after the wait ends, so a reply
            // set during a hold is the one sent. The count goes up before the reply is returned,
            // so a waiter can wake slightly before the client has received anything.
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return !holding; });
            ++answered;
            answeredChanged.notify_all();
            return reply;
        });
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion while holding would leave the handler waiting
        // forever, so it is let go before the base class tears down. With nothing held this does
        // no harm.
        release();
        AssessmentServiceFixture::TearDown();
    }

    void hold()
    {
        std::lock_guard lock(mutex);
        holding = true;
        workHeld.emplace();
    }
    void release()
    {
        workHeld.reset();
        {
            // The flag changes under the mutex, so the handler cannot check it and then miss the
            // notification. The lock ends before notify_all, so the woken handler can take it at
            // once.
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    void answerWith(Reply next)
    {
        std::lock_guard lock(mutex);
        reply = std::move(next);
    }
    int answeredCount()
    {
        std::lock_guard lock(mutex);
        return answered;
    }
    // Until the service has answered `count` submissions, on its own thread.
    bool waitForAnswers(int count)
    {
        std::unique_lock lock(mutex);
        return answeredChanged.wait_for(lock, std::chrono::seconds(5), [&] { return answered >= count; });
    }

    // The introduction page of the assessment, then its start button.
    std::shared_ptr<ExamViewController> open(int assessment, const std::string& title = "测评")
    {
        // The page is kept in the fixture before the tap, so a test can still compare against it
        // when the questionnaire does not open.
        page = BeginExamViewController::create();
        page->setExamTitle(title);
        page->setExamType(assessment);
        push(page);
        ui::Driver::tap(*page->startButton());
        testing_support::advance(1);
        // The cast gives null when another screen is on top, such as the sign-in screen, and both
        // the field and the return value are then null.
        exam = std::dynamic_pointer_cast<ExamViewController>(navigation->topViewController());
        return exam;
    }

    std::vector<std::shared_ptr<ChoiceQuestion>> choices() const
    {
        // Leaves out the ranking question, so the indexes passed to answerAll() count choice
        // questions only: assessment 0 has 31 questions but 30 choices.
        std::vector<std::shared_ptr<ChoiceQuestion>> found;
        for (const auto& question : exam->questionList())
            if (auto choice = std::dynamic_pointer_cast<ChoiceQuestion>(question))
                found.push_back(choice);
        return found;
    }

    // Picks the first row that can be picked in every choice question but those listed.
    void answerAll(std::set<std::size_t> skipped = {})
    {
        // Row 0 may be hidden, in which case row 1 is pressed. Pressing a row that is already
        // chosen must leave it chosen, since the tests call this again after a partial round.
        const auto all = choices();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (!skipped.count(i))
                all[i]->radio(all[i]->radio(0)->isHidden() ? 1 : 0)->sendActionsForControlEvents(
                    ui::ControlEvent::TouchUpInside);
    }

    void submit()
    {
        auto item = ui::ViewQuery::findOnScreenByText("提交");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(item, nullptr);
        ui::Driver::tap(*item);
    }

    // Submits and waits until the service answered and the reply was handled.
    void submitAndSettle()
    {
        // Taken before the press, because the count is never reset within a test: a second
        // submission has to wait for answer number two.
        const int before = answeredCount();
        submit();
        // Both conditions are needed. The service counts an answer before the client has handled
        // it, and a screen that is not submitting may simply not have sent anything.
        ASSERT_TRUE(testing_support::runUntil([&] { return answeredCount() > before && !exam->submitting(); }, 10));
        testing_support::advance(0.5);
    }

    std::vector<std::string> submittedTexts() const
    {
        // One text per request in order of arrival, with a marker for a request without data, so
        // positions still match the requests.
        std::vector<std::string> texts;
        for (const auto& request : service.requestsFor(ExamViewController::kSubmitMethod))
            texts.push_back(request.parameter && request.parameter->contains("data")
                                ? fnd::stringValue((*request.parameter)["data"])
                                : "<no data>");
        return texts;
    }

    // Guards holding, answered and reply. The first condition variable wakes the handler after a
    // hold, the second wakes a test waiting for answers.
    std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
    std::optional<testing_support::WorkHold> workHeld;
    int answered = 0;
    std::condition_variable answeredChanged;
    Reply reply = Reply::success();
    std::shared_ptr<BeginExamViewController> page;
    // A strong reference: the questionnaire outlives its removal from the navigation stack until a
    // test resets this field.
    std::shared_ptr<ExamViewController> exam;
};

fnd::Value submission(const char* type, fnd::Value answers)
{
    // The type is the assessment's index plus one, sent as text, so assessment 1 is submitted as
    // "2".
    return { { "answer", std::move(answers) }, { "type", type }, { "userId", "10001" } };
}

TEST_F(ExamScreenTest, UnansweredTitlesTurnRedThenTheAnswersGoOutAsJsonText)
{
    ASSERT_TRUE(open(1, "创造力测评"));
    EXPECT_EQ(exam->title(), "创造力测评");
    ASSERT_EQ(choices().size(), 50u);
    // Two questions stay open, which gives the count of 2 in the alert and the two red titles at
    // the same indexes.
    answerAll({ 3, 7 });
    submit();
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 请完成标题为红色的未答完题目\n未完成答题数：2" }));
    const auto all = choices();
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->titleLab()->textColor(), i == 3 || i == 7 ? kRed : kGrey) << i;
    ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));

    answerAll();
    const auto trafficBefore = SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {}).size();
    submitAndSettle();
    for (const auto& choice : choices())
        EXPECT_EQ(choice->titleLab()->textColor(), kGrey);

    const auto requests = service.requestsFor(ExamViewController::kSubmitMethod);
    ASSERT_EQ(requests.size(), 1u) << "the unanswered press sent nothing";
    ASSERT_TRUE(requests[0].parameterWasEnciphered);
    ASSERT_TRUE(requests[0].parameter);
    EXPECT_EQ(requests[0].parameter->size(), 1u);
    fnd::Value answers = fnd::Value::array();
    // Codes follow the question order from 1601 to 1650. The first row of assessment 1 is coded
    // "2", so each record carries that value.
    for (int i = 0; i < 50; ++i)
        answers.push_back({ { "code", std::to_string(1601 + i) }, { "value", "2" } });
    const std::string text = submittedTexts().front();
    // Compares the text itself rather than the parsed value, so layout and key order have to match
    // as well.
    EXPECT_EQ(text, fnd::jsonText(submission("2", answers), true));
    EXPECT_NE(text.find('\n'), std::string::npos) << "pretty-printed";
    const auto parsed = fnd::parseJson(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["answer"][1]["code"], "1602");
    EXPECT_GT(SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {}).size(), trafficBefore)
        << "the exchange's traffic is recorded";
}

TEST_F(ExamScreenTest, JobSkillsSendTheRankingLastAndNeverAskForIt)
{
    ASSERT_TRUE(open(0, "职业技能测评"));
    ASSERT_EQ(exam->questionList().size(), 31u);
    ASSERT_TRUE(std::dynamic_pointer_cast<SortQuestion>(exam->questionList().back()));
    answerAll({ 0 });
    submit();
    // The count is 1 for the skipped choice alone; the untouched ranking is not reported as
    // unanswered.
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 请完成标题为红色的未答完题目\n未完成答题数：1" }));
    ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
    answerAll();
    submitAndSettle();
    const auto parsed = fnd::parseJson(submittedTexts().at(0));
    ASSERT_TRUE(parsed);
    const fnd::Value& records = (*parsed)["answer"];
    ASSERT_EQ(records.size(), 31u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(records[static_cast<std::size_t>(i)], (fnd::Value { { "code", std::to_string(3001 + i) }, { "value", "1" } }));
    EXPECT_EQ(records[30], (fnd::Value { { "code", "3031" }, { "value", "SEARCI" } }));
    EXPECT_EQ((*parsed)["type"], "1");
    // Longer than the three seconds the success message stays, so the introduction is back on top
    // for the picture.
    testing_support::advance(4);
    EXPECT_EQ(navigation->topViewController(), page);
    testing_support::keepPicture(ui::Screen::main().snapshot(), "introduction.png");
}

TEST_F(ExamScreenTest, SuccessShowsTheMessageForThreeSecondsThenReturnsToTheIntroduction)
{
    ASSERT_TRUE(open(5, "心理抗压测评"));
    answerAll();
    submitAndSettle();
    const auto message = exam->successAlert();
    ASSERT_TRUE(message && message->isVisible());
    EXPECT_EQ(message->title(), "提示");
    EXPECT_EQ(message->message(), "提交成功，请等待结果！");
    // Without buttons the message cannot be dismissed by a press; only the timer ends it.
    EXPECT_EQ(message->numberOfButtons(), 0);
    EXPECT_FALSE(exam->HUD()->isShowing());
    // The settle above moved the clock 0.5 s on from the reply.
    testing_support::advance(2.4);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(navigation->topViewController(), exam);
    // 0.5 + 2.4 leaves the clock at 2.9 s with the message still up. This step reaches 3.0 s, when
    // the message goes and the screen is popped.
    testing_support::advance(0.1);
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(navigation->topViewController(), page);
    // A further second would reveal a second pop, which would take the introduction away too.
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), page) << "the page below stays";
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(ExamScreenTest, FailuresKeepTheAnswersForAnIdenticalResubmission)
{
    // A refusal that arrives as a proper envelope shows the service's own message. A dropped
    // connection and a body that is not JSON both end in the general network text.
    const struct {
        const char* name;
        Reply reply;
        const char* alert;
    } cases[] = {
        { "refused", Reply::envelope(5001, "系统繁忙"), "提示 / 系统繁忙" },
        { "connection dropped", Reply::dropConnection(), "提示 / 请检查网络连接！" },
        { "not JSON", Reply::raw("<html>busy</html>"), "提示 / 请检查网络连接！" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new root and an empty request list, so the two texts counted
        // below belong to this case.
        showRoot(ui::ViewController::create());
        service.clearRequests();
        answerWith(c.reply);
        ASSERT_TRUE(open(1));
        answerAll();
        submitAndSettle();
        EXPECT_FALSE(exam->HUD()->isShowing());
        EXPECT_EQ(alerts(), (std::vector<std::string> { c.alert }));
        ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
        EXPECT_EQ(navigation->topViewController(), exam);

        // Nothing is answered again before the second press, so equal texts prove that the failure
        // left the choices alone.
        answerWith(Reply::success());
        submitAndSettle();
        const auto texts = submittedTexts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_NE(texts[0].find("\"value\": \"2\""), std::string::npos) << texts[0];
    }
}

TEST_F(ExamScreenTest, ARefusedConnectionShowsTheNetworkAlert)
{
    ASSERT_TRUE(open(4));
    answerAll();
    // Stopped only once everything is answered. The handler never runs now, so the wait below
    // watches the screen's own flag instead of the answer count.
    service.stop();
    submit();
    ASSERT_TRUE(exam->submitting());
    ASSERT_TRUE(testing_support::runUntil([&] { return !exam->submitting(); }, 10));
    testing_support::advance(0.5);
    EXPECT_FALSE(exam->HUD()->isShowing());
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 请检查网络连接！" }));
    EXPECT_EQ(navigation->topViewController(), exam);
}

TEST_F(ExamScreenTest, OneSubmissionAtATime)
{
    ASSERT_TRUE(open(2));
    answerAll();
    hold();
    submit();
    // The request has arrived but its reply is held, so the second press is certain to fall within
    // the first submission.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(ExamViewController::kSubmitMethod).size() == 1; }));
    EXPECT_TRUE(exam->submitting());
    EXPECT_TRUE(exam->HUD()->isShowing());
    submit();
    release();
    // The success message marks the end of the exchange, after which a second request would show
    // up in the count.
    ASSERT_TRUE(testing_support::runUntil([&] { return exam->successAlert() != nullptr; }, 10));
    EXPECT_EQ(service.requestsFor(ExamViewController::kSubmitMethod).size(), 1u);
}

TEST_F(ExamScreenTest, NoReplyOrTimerReachesAQuestionnaireThatLeft)
{
    ASSERT_TRUE(open(1));
    answerAll();
    hold();
    submit();
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(ExamViewController::kSubmitMethod).size() == 1; }));
    ASSERT_TRUE(ui::ControllerDriver::tapBack(*navigation));
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), page);
    std::weak_ptr<ExamViewController> left = exam;
    // The fixture's own reference must go, or the weak pointer could not expire. This happens
    // before the release, so the reply arrives when the screen has already left.
    exam.reset();
    release();
    // The service answers on its own thread a request the client no longer waits for, so no idle
    // main loop tells when it has: watch the service itself.
    ASSERT_TRUE(waitForAnswers(1));
    testing_support::runUntilQuiet(0.2);
    // Covers the three-second delay of the success path, in case a timer had been started for the
    // departed screen.
    testing_support::advance(4);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_TRUE(left.expired()) << "nothing keeps the questionnaire";
}

TEST_F(ExamScreenTest, WithoutAUserSubmitAsksForSignInAndSendsNothing)
{
    ASSERT_TRUE(open(1));
    answerAll();
    // Overwrites the stored user with a null value while the questionnaire is open, so the check
    // at submission is the one that notices.
    Common::setObjectToUserDefaultsWithKey(fnd::Value(), UserDataManager::kUserDataKey);
    submit();
    testing_support::advance(1);
    auto signInScreen = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
    ASSERT_NE(signInScreen, nullptr);
    EXPECT_EQ(signInScreen->delegate(), exam);
    EXPECT_FALSE(exam->submitting());

    signIn();
    // The sign-in screen is popped by hand, and the submission then succeeds without new answers:
    // the choices survived the detour.
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    submitAndSettle();
    EXPECT_EQ(service.requestsFor(ExamViewController::kSubmitMethod).size(), 1u);
}

TEST_F(ExamScreenTest, AnUnknownAssessmentIsATitledScreenThatSendsNothing)
{
    // Index 9 has no row in the table, so there are no questions or paragraphs. The submit button
    // is still there, and pressing it neither sends nor complains.
    ASSERT_TRUE(open(9, "测评"));
    EXPECT_TRUE(showsText("测评"));
    EXPECT_TRUE(exam->questionList().empty());
    EXPECT_TRUE(exam->paragraphLabels().empty());
    submit();
    EXPECT_FALSE(exam->submitting());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ExamScreenTest, IntroductionHintAndFirstQuestionByAssessment)
{
    const struct {
        int assessment;
        std::size_t paragraphs;
        bool hint;
    } cases[] = { { 0, 3, true }, { 1, 1, true }, { 2, 2, true }, { 3, 3, true }, { 4, 2, false }, { 5, 1, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assessment);
        showRoot(ui::ViewController::create());
        ASSERT_TRUE(open(c.assessment));
        const auto& paragraphs = exam->paragraphLabels();
        ASSERT_EQ(paragraphs.size(), c.paragraphs);
        EXPECT_EQ(paragraphs.front()->frame().y(), 10);
        // Paragraphs are stacked without gaps, each starting where the one before it ends.
        for (std::size_t i = 1; i < paragraphs.size(); ++i)
            EXPECT_EQ(paragraphs[i]->frame().y(), paragraphs[i - 1]->frame().maxY());
        const auto hint = exam->hintLabel();
        EXPECT_EQ(!hint->isHidden(), c.hint);
        const double firstY = exam->questionList().front()->frame().y();
        if (c.hint) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(hint->text().rfind("     特别提示：", 0), 0u) << hint->text();
            EXPECT_FALSE(ui::ViewQuery::findAllOfClass<ui::ImageView>(*hint).empty()) << "the hint's icon";
            EXPECT_EQ(firstY, hint->frame().maxY() + 20);
        } else {
            // A hidden hint takes up no room: the first question follows the last paragraph at 10
            // points, instead of the hint at 20.
            EXPECT_EQ(firstY, paragraphs.back()->frame().maxY() + 10);
        }
        // The scrolled area ends exactly at the foot of the last question.
        EXPECT_EQ(exam->scroll()->contentSize().height, exam->questionList().back()->frame().maxY());
        testing_support::keepPicture(ui::Screen::main().snapshot(),
                                     "questionnaire-" + std::to_string(c.assessment) + ".png");
    }
}

TEST_F(ExamScreenTest, AClosedHintOverlayStaysClosed)
{
    ASSERT_TRUE(open(3));
    EXPECT_TRUE(showsText("特别提示"));
    EXPECT_EQ(exam->bottomTip()->frame().y(), exam->view()->bounds().height() - 120);
    ui::Driver::tap(*exam->closeBtn());
    EXPECT_FALSE(showsText("特别提示"));
    // Closing takes both parts out of the view tree rather than hiding them.
    for (const auto& part : { exam->bottomTip(), std::shared_ptr<ui::View>(exam->tips()) })
        EXPECT_EQ(part->superview(), nullptr);
    // Submitting with open questions and then scrolling are two events that change the screen;
    // neither may bring the overlay back.
    submit();
    ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
    ui::ControllerDriver::scrollBy(*exam->scroll(), { 0, 600 });
    testing_support::advance(1);
    EXPECT_FALSE(showsText("特别提示"));
}

TEST_F(ExamScreenTest, GivingUpAsksFirst)
{
    ASSERT_TRUE(open(1));
    exam->PopViewController();
    ASSERT_TRUE(ui::Driver::pressAlertButton("继续答题"));
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), exam);
    exam->PopViewController();
    // A single entry although the question has been asked twice: the first alert is gone from the
    // list once its button was pressed.
    EXPECT_EQ(alerts(), (std::vector<std::string> { "提示 / 测评正在进行，确定要放弃吗？" }));
    ASSERT_TRUE(ui::Driver::pressAlertButton("确定放弃"));
    testing_support::advance(1);
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(ExamScreenTest, StartButtonStandsAboveTheFootAndAsksForSignIn)
{
    // The screen size is set before the page is built. The 40-point button ends at 508 on the
    // taller screen and at 460 on the shorter, so the space below it shrinks from 60 to 20 points.
    for (const auto& [height, top] : { std::pair { 568.0, 468.0 }, std::pair { 480.0, 420.0 } }) {
        SCOPED_TRACE(height);
        fnd::Device::current().setScreenSize(320, height);
        showRoot(ui::ViewController::create());
        page = push(BeginExamViewController::create());
        EXPECT_EQ(page->startButton()->frame(), (gfx::Rect { 15, top, 290, 40 }));
        EXPECT_EQ(page->startButton()->currentTitle(), "开始测评");
    }
    Common::setObjectToUserDefaultsWithKey(fnd::Value(), UserDataManager::kUserDataKey);
    showRoot(ui::ViewController::create());
    // Signed out, the start button leads to the sign-in screen, so open() finds no questionnaire
    // on top and returns null.
    EXPECT_EQ(open(1), nullptr);
    auto signInScreen = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
    ASSERT_NE(signInScreen, nullptr);
    EXPECT_EQ(signInScreen->delegate(), page);
}

} // namespace
