/*
 * Lays out one assessment as a scrolling page and turns the chosen options into answer records for
 * the service. The type index picks the introduction, the question sheet and the assessment row
 * alike, so it has to be set before the view loads. Layout runs from top to bottom, each block
 * starting from where the one above it ended. On "提交" the question views are read back in sheet
 * order, checked, coded and handed to sendResult, and the request callbacks then end the wait with
 * an error message or a timed success message. The question views hold the user's choices; no
 * separate copy is kept.
 */
#include "assessment/ExamViewController.h"

#include "assessment/AssessmentSignIn.h"
#include "assessment/AssessmentTable.h"
#include "assessment/ChoiceQuestion.h"
#include "assessment/SortQuestion.h"
#include "core/Common.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

#include <algorithm>
#include <cstdio>

namespace {

// Introduction paragraphs and framed hint of each assessment, by index.
struct ExamIntroduction {
    // Needs at least one entry, because buildIntroduction places the hint below the last paragraph
    // label.
    std::vector<const char*> paragraphs;
    const char* hint; // nullptr: none
};

// Shared by the entries at index 1 and 3. The leading spaces leave room for the icon that
// buildIntroduction puts at the label's left edge.
const char* const kSecondHint =
    "     特别提示：您的回答没有正误好坏之分，只是帮助您更好的了解自己，请根据您读完每一句后的第一印象真实回答，不要花太长时间思考，不要遗漏任何题目。";

// Indexed directly by examType_, so the order must match the rows of AssessmentTable. Entries 4
// and 5 have no hint, and viewDidLoad names the same two indices when it places the questions; a
// change to one needs the other.
const ExamIntroduction kExamIntroductions[] = {
    { {
          "1.本调查表是帮助你了解自己所擅长的职业技能。",
          "2.每一个题目都给出一种活动。请你回答是否能够从事相关的活动或工作。",
          "3.你的回答无正误好坏之分，只是帮助你更好地了解自己。",
      },
      "     特别提示：本测验考察你是否擅长某些活动或工作，而非是否感兴趣。" },
    { {
          "这是一份帮助你了解自己创造力倾向的练习。在下列句子中，如果你发现某些句子所描述的情形很适合你，则请在答案纸上“完全符合”的选项内打勾；若有些句子只是在部分时候适合你，则在“部分符合”的选项内打勾；如果某些句子对你来说，根本不是可能的，则在“完全不符合”的选项内打勾。",
      },
      kSecondHint },
    { {
          "1.情商（Emotional Intelligence Quotient）又称情绪智力，或情绪智慧，是一个人自我情绪管理以及管理他人情绪的能力指数。现在心理学家们普遍认为，情商水平的高低对一个人能否取得成功也有着重大的影响作用，有时其作用甚至要超过智力水平。通过国际标准情商测测验，您可以对自己的情商水平有更为清晰的认识。",
          "2.通过以下测验，您能够对自己的情商（EQ）有所了解。在下列句子中都对应若干选项，请从选项中选择一个与您最切合的答案。",
      },
      "     特别提示：您的回答没有正误好坏之分，只是帮助您更好的了解自己，请根据您读完每一句后的第一印象真实回答，不要花太长时间思考，不要遗漏任何题目" },
    { {
          "本调查表是帮助你了解自己的兴趣特点",
          "每一个题目都给出一种活动或一种职业，请你回答是否喜欢该项活动，或是否乐于选择该种职业或工作。",
          "你的回答无正误好坏之分，只是帮助你更好地了解自己",
      },
      kSecondHint },
    { {
          "人们对生活中发生的事件进行分析，指出其性质或推论其原因的过程就是归因。请你想象一下，当你出于下列情境时，你认为导致这些事情的主要原因是什么？也许其中的某些事情对你并不适用，那就请尽量想象一下，如果它发生在你身上了，你会认为导致这些事情的主要原因是什么？然后回答与该原因有关的一个问题。",
          "本测验共30题，约需10分钟。每一题有七个选项，从中选出符合你实际情况的即可。如果准备就绪，请开始作答。（提示：数字1和7分别代表两个极端，4则代表中立）",
      },
      nullptr },
    { {
          "学习，家庭，工作，生活四处都是压力。面对压力，有的人整天抑郁寡欢，有的人乐观向上。那么，你的抗压能力究竟强不强?在这个竞争力日益加大的社会，你如何提高自己的抗压能力，变成这个社会生存的小强?",
      },
      nullptr },
};

const gfx::Color kExamTextGrey = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kExamHintRed = gfx::Color::fromRgb255(255, 0, 100);
const gfx::Color kExamUnansweredRed = gfx::Color::fromRgb255(239, 44, 44);

// A line count of 0 lifts the limit on lines, so the text is bounded by the frame alone and
// callers must measure the height first.
std::shared_ptr<ui::Label> examLabel(const gfx::Rect& frame, const std::string& text, const gfx::Font& font,
                                     gfx::Color colour)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(gfx::Color::clear());
    label->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    label->setNumberOfLines(0);
    return label;
}

// The options keep the order of the sheet. A missing "Answer", or one that is not an array, gives
// an empty list.
std::vector<std::string> examOptions(const fnd::Value& entry)
{
    std::vector<std::string> options;
    const fnd::Value* answers = fnd::member(entry, "Answer");
    if (answers && answers->is_array())
        for (const auto& option : *answers)
            options.push_back(fnd::stringValue(option));
    return options;
}

// A missing key reads as empty text, so a sheet entry without a title still gets its question
// view.
std::string examText(const fnd::Value& entry, std::string_view key)
{
    const fnd::Value* value = fnd::member(entry, key);
    return value ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<ExamViewController> ExamViewController::create()
{
    return std::make_shared<ExamViewController>();
}

ExamViewController::ExamViewController()
    : requests_(std::make_unique<TaggedRequests>())
{
}

// The timer exists only after a successful submission. Its block holds the screen weakly, so it
// cannot keep the screen from reaching this point.
ExamViewController::~ExamViewController()
{
    if (successTimer_)
        successTimer_->invalidate();
}

std::shared_ptr<ExamViewController> ExamViewController::self()
{
    return std::static_pointer_cast<ExamViewController>(sharedBase());
}

// Asks the request tracker instead of keeping a flag of its own, so there is no second state to
// hold in step with the request.
bool ExamViewController::submitting() const { return requests_->waiting(kSubmitTag); }

void ExamViewController::getExamInfomation()
{
    industyDic_ = AssessmentTable::questionSheet(examType_);
}

void ExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    const auto screen = ui::Screen::main().bounds();
    const double width = screen.width();
    const double height = screen.height();
    setTitle(examTitle_);
    view()->setBackgroundColor(gfx::Color::white());
    initRightNavBtm();
    setRightNavBtmTitle("提交");
    // Made before the scroll view, so that it stays behind it until a submission brings it up.
    initProgress();

    initScrollView();
    // From system version 7 the scroll view starts 64 down, before that at 0. Its height gives up
    // 64 either way: 504 on a screen 568 high.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    scroll()->setFrame({ 0, top, width, height - 64 });

    buildIntroduction(width);
    // Must come before buildQuestions, which reads the loaded sheet.
    getExamInfomation();
    // Stays 10 when the type has no introduction. Types 4 and 5 have a hidden hint box, so their
    // questions follow the last paragraph and leave no gap: a paragraph ending at 200 puts them at
    // 210. For the others a box ending at 260 puts them at 280.
    double questionsTop = 10;
    if (!paragraphLabels_.empty())
        questionsTop = examType_ == 4 || examType_ == 5 ? paragraphLabels_.back()->frame().maxY() + 10
                                                        : hintBox_->frame().maxY() + 20;
    buildQuestions(width, questionsTop);
    // Added after the scroll view and to the screen's own view, so the overlay lies above the
    // questions and does not scroll with them.
    buildHintOverlay(width, height);
}

void ExamViewController::buildIntroduction(double width)
{
    // Guards the direct array index below. Returning here leaves paragraphLabels_ empty, which
    // viewDidLoad tests before it touches the labels or the hint box.
    if (!AssessmentTable::row(examType_))
        return;
    const ExamIntroduction& introduction = kExamIntroductions[examType_];
    double y = 10;
    for (const char* paragraph : introduction.paragraphs) {
        // Measured at 290, the label's width on a screen 320 wide (320 - 30). Each label is 10
        // higher than its text and y moves by the same sum, so text heights of 34 and 17 give
        // labels from 10 to 54 and from 54 to 81.
        const double textHeight = heightForStringFontSizeAndWidth(paragraph, 14, 290);
        auto label = examLabel({ 15, y, width - 30, textHeight + 10 }, paragraph, gfx::Font::helvetica(14), kExamTextGrey);
        label->setUserInteractionEnabled(false);
        scroll()->addSubview(label);
        paragraphLabels_.push_back(label);
        y += textHeight + 10;
    }

    // The label and its box are made even without a hint and hidden at the end, so both members
    // are set whenever the paragraphs are.
    const std::string hint = introduction.hint ? introduction.hint : "";
    const double hintHeight = heightForStringFontSizeAndWidth(hint, 14, 270);
    hintLabel_ = examLabel({ 25, paragraphLabels_.back()->frame().maxY() + 5, width - 50, hintHeight + 10 }, hint,
                           gfx::Font::helvetica(14), kExamHintRed);
    hintLabel_->setUserInteractionEnabled(false);
    scroll()->addSubview(hintLabel_);
    // The frame is a sibling that shares the label's top and height and starts 10 further left. It
    // is added after the label and so lies over it, which is why its background has to be clear.
    hintBox_ = ui::View::create({ 15, hintLabel_->frame().y(), 290, hintLabel_->frame().height() });
    hintBox_->setBackgroundColor(gfx::Color::clear());
    hintBox_->setBorderWidth(1);
    hintBox_->setBorderColor(kExamHintRed);
    hintBox_->setCornerRadius(2);
    hintBox_->setClipsToBounds(true);
    scroll()->addSubview(hintBox_);
    auto icon = ui::ImageView::create(gfx::Rect { 0, 4, 18, 18 });
    icon->setImage(Common::packagePicture("tipstit"));
    // As a child of the label, the icon disappears with it when there is no hint.
    hintLabel_->addSubview(icon);
    if (!introduction.hint) {
        hintLabel_->setHidden(true);
        hintBox_->setHidden(true);
    }
}

// Stacks the questions from `top`: heights of 120 and 90 from 300 put them at 300 and 420 and make
// the content 510 high. questionList_ follows the sheet, and rightNavItemClicked derives the
// answer codes from those positions. A sheet that is not an array adds no question.
void ExamViewController::buildQuestions(double width, double top)
{
    double y = top;
    if (industyDic_.is_array()) {
        for (std::size_t j = 0; j < industyDic_.size(); ++j) {
            const fnd::Value& entry = industyDic_[j];
            const std::string number = std::to_string(j + 1);
            std::shared_ptr<ui::View> question;
            double questionHeight = 0;
            if (AssessmentTable::isRankingQuestion(entry)) {
                auto ranking = SortQuestion::create();
                ranking->initSortQuestionTitleDic(number, examText(entry, "Title"), examOptions(entry));
                questionHeight = ranking->selfViewHeight();
                question = ranking;
            } else {
                // The height of 100 is provisional. The real one is read after the question has
                // been filled and is set with the final frame below.
                auto choice = ChoiceQuestion::create({ 0, 0, width, 100 });
                const fnd::Value* type = fnd::member(entry, "Type");
                choice->initQuestionNumTitleQuestionQuestionType(number, examText(entry, "Title"), examOptions(entry),
                                                                 type ? static_cast<int>(fnd::intValue(*type)) : 0);
                questionHeight = choice->selfViewHeight();
                question = choice;
            }
            question->setFrame({ 0, y, width, questionHeight });
            scroll()->addSubview(question);
            questionList_.push_back(question);
            y += questionHeight;
        }
    }
    scroll()->setContentSize({ width, y });
}

// The text and the button are siblings of the dimmed strip, not its children, because its alpha of
// 0.6 would fade them too. All are placed from the strip's top: on a screen 568 high it starts at
// 448, the title at 463 and the text at 493.
void ExamViewController::buildHintOverlay(double width, double height)
{
    bottomTip_ = ui::View::create({ 0, height - 120, width, 120 });
    bottomTip_->setBackgroundColor(gfx::Color::black());
    bottomTip_->setAlpha(0.6);
    view()->addSubview(bottomTip_);

    bottomTitle_ = examLabel({ 0, bottomTip_->frame().y() + 15, width, 20 }, "特别提示", gfx::Font::helveticaBold(16),
                             gfx::Color::white());
    bottomTitle_->setTextAlignment(gfx::TextAlignment::Center);
    bottomTitle_->setNumberOfLines(1);
    view()->addSubview(bottomTitle_);

    tips_ = examLabel({ 15, bottomTitle_->frame().maxY() + 10, width - 30, 60 }, kOverlayText, gfx::Font::helvetica(12),
                      gfx::Color::white());
    view()->addSubview(tips_);

    closeBtn_ = ui::Button::create(ui::ButtonType::System, { width - 35, bottomTitle_->frame().y() - 5, 30, 30 });
    closeBtn_->setBackgroundImage(Common::packagePicture("btn_closew"));
    // A picture alone: a screen reader names it by this.
    closeBtn_->setAccessibilityLabel("关闭");
    // The screen owns the button and the button owns this handler, so a strong reference here
    // would form a cycle and the screen would never be freed.
    std::weak_ptr<ExamViewController> weakSelf = self();
    closeBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->closeBottomBtn();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(closeBtn_);
}

// The four parts have no common parent of their own, so each is removed by itself; a part added to
// the overlay must be listed here too. The null test covers a call before the view has loaded.
void ExamViewController::closeBottomBtn()
{
    for (const std::shared_ptr<ui::View>& part :
         { bottomTip_, std::shared_ptr<ui::View>(bottomTitle_), std::shared_ptr<ui::View>(tips_),
           std::shared_ptr<ui::View>(closeBtn_) })
        if (part)
            part->removeFromSuperview();
}

// Works in two passes: the first colours the titles and counts the gaps, the second builds the
// records. Nothing is coded until the first pass finds no gap. A tap during a running submission
// is ignored.
void ExamViewController::rightNavItemClicked()
{
    const AssessmentRow* assessment = AssessmentTable::row(examType_);
    if (!assessment || submitting())
        return;
    // For the job skills type the ranking question is taken to be the last entry: with 61 entries,
    // 0 to 60, indices 0 to 59 are checked. The test for more than zero entries keeps the unsigned
    // subtraction from wrapping.
    const std::size_t entries = questionList_.size();
    // The ranking question always holds an order, so it is neither checked nor coded here.
    const std::size_t checked = examType_ == AssessmentTable::kJobSkills && entries > 0 ? entries - 1 : entries;

    int unanswered = 0;
    for (std::size_t i = 0; i < checked; ++i) {
        auto choice = std::dynamic_pointer_cast<ChoiceQuestion>(questionList_[i]);
        if (!choice)
            continue;
        const bool answered = choice->isSelect();
        // Set in both cases, so a title marked red by an earlier tap turns grey once its question
        // is answered.
        choice->titleLab()->setTextColor(answered ? kExamTextGrey : kExamUnansweredRed);
        if (!answered)
            ++unanswered;
    }
    if (unanswered > 0) {
        // In UTF-8 the fixed text takes 64 bytes, so the buffer has room for any int.
        char message[128];
        std::snprintf(message, sizeof message, "请完成标题为红色的未答完题目\n未完成答题数：%d", unanswered);
        ui::AlertView::create("提示", message, {}, std::string("确定"))->show();
        return;
    }

    fnd::Value answers = fnd::Value::array();
    for (std::size_t i = 0; i < checked; ++i) {
        auto choice = std::dynamic_pointer_cast<ChoiceQuestion>(questionList_[i]);
        if (!choice)
            continue;
        // The code comes from the zero-based position and the value from the row's coding, so
        // reordering the sheet changes what is reported.
        answers.push_back(AssessmentTable::answerRecord(
            AssessmentTable::answerCode(*assessment, i),
            AssessmentTable::codedAnswer(assessment->coding, choice->selectNum().value_or(""))));
    }
    // True just for the job skills type. The ranking's code is 3000 plus the number of entries, so
    // 61 entries give "3061".
    if (checked < entries)
        if (auto ranking = std::dynamic_pointer_cast<SortQuestion>(questionList_.back()))
            answers.push_back(AssessmentTable::answerRecord(std::to_string(3000 + entries), ranking->getSortResult()));

    // If the user is not signed in, nothing is sent and this array is dropped. The question views
    // keep their choices, so another tap rebuilds it.
    if (signedInOrAskSignIn(*this))
        sendResult(answers);
}

// Repeats the checks of rightNavItemClicked because it is public and can be reached without them.
void ExamViewController::sendResult(const fnd::Value& answers)
{
    const AssessmentRow* assessment = AssessmentTable::row(examType_);
    if (!assessment || submitting())
        return;
    // The indicator was made before the scroll view and would otherwise stay hidden behind it.
    view()->bringSubviewToFront(HUD().get());
    startLoadingAnimation();
    // The whole object travels as JSON text in the single form field "data", with the type sent as
    // a string and not as a number.
    const fnd::Value parameters { { "answer", answers },
                                  { "type", std::to_string(assessment->reportType()) },
                                  { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") } };
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kSubmitTag, kSubmitMethod,
                    { { "data", fnd::jsonText(parameters, true) } });
}

void ExamViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // A request the tracker does not accept ends here, before it can touch the indicator or show a
    // message.
    if (!request || !requests_->settle(*request, true))
        return;
    endLoadingAnimation();
    const auto judged = judgeReply(false, request->responseString(), kSubmitMethod);
    // An error from the service is shown in its own words when it has any; an empty description
    // falls back to the general network text.
    if (judged.outcome == JudgedReply::Outcome::ServiceError) {
        Common::alerViewTip(judged.description.empty() ? RequestCall::kNetworkErrorText : judged.description);
        return;
    }
    if (!judged.succeeded()) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // Given no button, so it stays up until performDismiss or viewDidDisappear takes it away.
    successAlert_ = ui::AlertView::create("提示", kSuccessText);
    std::weak_ptr<ExamViewController> weakSelf = self();
    successTimer_ = fnd::Timer::scheduled(kSuccessSeconds, false, [weakSelf](fnd::Timer&) {
        if (auto screen = weakSelf.lock())
            screen->performDismiss();
    });
    successAlert_->show();
}

// Leaves the question views as they are, so the answers survive a failed submission.
void ExamViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, false))
        return;
    endLoadingAnimation();
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

void ExamViewController::performDismiss()
{
    if (successAlert_)
        successAlert_->dismissWithClickedButtonIndex(0, true);
    auto navigation = navigationController();
    // Pops only while this screen is on top; otherwise the call would remove whichever screen lies
    // above it.
    if (navigation && navigation->topViewController() == shared_from_this())
        navigation->popViewController(true);
}

void ExamViewController::PopViewController()
{
    leaveAlert_ = ui::AlertView::create("提示", "测评正在进行，确定要放弃吗？",
                                        std::static_pointer_cast<ui::AlertViewDelegate>(sharedBase()),
                                        std::string("继续答题"), { "确定放弃" });
    leaveAlert_->show();
}

void ExamViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    if (&alertView != leaveAlert_.get() || buttonIndex != 1)
        return;
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    const auto at = std::find(stack.begin(), stack.end(), shared_from_this());
    if (at != stack.end() && at != stack.begin())
        navigation->popToViewController(*(at - 1), true);
}

void ExamViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered, for example by a pushed screen, also ends up here. Only a real departure may
    // cancel the submission and the timer.
    if (!isMovingFromParentViewController())
        return;
    requests_->cancelAll();
    if (successTimer_)
        successTimer_->invalidate();
    // Without this the message would outlive its screen, since the timer that removes it has just
    // been stopped.
    if (successAlert_ && successAlert_->isVisible())
        successAlert_->dismissWithClickedButtonIndex(0, false);
}
