/*
 * Lays out an assessment's introduction from top to bottom and leads on to its questionnaire.
 * viewDidLoad picks the texts by assessment index and moves a running y down as it adds text
 * blocks and chips, while the start button's place depends on the screen height alone. Title and
 * type have to be set before the view loads, because the layout reads them once; the button's
 * action reads them again to hand them to the questionnaire.
 */
#include "assessment/BeginExamViewController.h"

#include "assessment/AssessmentSignIn.h"
#include "assessment/ExamViewController.h"
#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <array>
#include <vector>

namespace {

// The introduction of each assessment, by index; an empty text stands where the chips go.
const std::array<std::vector<const char*>, 6> kIntroductions = { {
    { "        职业技能，即指个体将来就业所需的专业技术和能力。一个人在做职业选择时除了要考虑兴趣之外，还需要考虑自己所擅长或掌握的技能，因为个人是否具备良好的职业技能是能否顺利就业的前提。职业技能擅长的方面以及程度与个人所学的专业、实践活动及其它受到的训练有关。",
      "        从霍兰德的职业选择理论出发，职业技能主要有以下6种：",
      "        《职业技能测评》即从这6种职业技能出发，考察你的职业技能特征及掌握程度，有助于确定不同的工作和活动与你的技能掌握情况之间的匹配关系，重点探查“个人能做什么”。" },
    { "创造力是指产生新思想，发现和创造新事物的能力。创造力与一般能力的区别在于它的新颖性和独创性， 可以说，创造力就是用自己的方法创造新的，别人不知道的东西。",
      "从冒险性、挑战性、好奇心和想象力等四个维度对创造力的个性品质进行考察，以帮助参测者了解自身的创造力特点，为其进一步培养创造力提供有益的参考，并为其提升创造力提供针对性的建议。" },
    { "情商（Emotional Intelligence Quotient）又称情绪智力，或情绪智慧，是一个人自我情绪管理以及管理他人情绪的能力指数。现在心理学家们普遍认为，情商水平的高低对一个人能否取得成功也有着重大的影响作用，有时其作用甚至要超过智力水平。",
      "情商主要包括以下几个方面的内容：一是认识自身的情绪。二是能妥善管理自己的情绪。三是自我激励。四是认知他人的情绪。五是人际关系的管理。",
      "《国际标准情商（EQ）测验》通过对上述内容的考察，一方面帮助参测者了解自身的情商水平，加强自我认知，另一方面为其自我发展和提升提供针对性的建议。" },
    { "兴趣是一种重要的心理倾向，反映人们对某类或者某种刺激需求的需要。职业兴趣是兴趣在职业选择活动方面的一种表现形式，是职业本身的多样性、复杂性与个体自身个性的多样性相互作用之下所反映出的特殊的心理倾向。",
      "从霍兰德的职业选择理论出发，职业兴趣主要有以下6种：",
      "《职业兴趣测评》即从这6种职业兴趣出发，考察你的职业兴趣特征，它有助于确定不同的工作和活动与你的兴趣倾向之间的匹配关系，为实现“恰当的人从事恰当的工作”提供可靠的依据。" },
    { "人们对生活中发生的事件进行分析，指出其性质或推论其原因的过程就是归因。",
      "塞利格曼等提出了乐观的归因假设：乐观者倾向于将正性事件归因为内在的、持久的、整体的，而将负性事件归因为外在的、暂时的、局部的；相反，悲观者倾向于将负性事件归因为内在的、持久的、整体的，而将正性事件归因为外在的、暂时的、局部的，具有这种归因方式的个体很可能表现出抑郁症状。" },
    { "生活中，处处都可能面临压力，但是城管的人善于化解压力，能进行很好的自我调节。你的抗压能力强吗？测试一下吧。" },
} };

const std::array<const char*, 6> kSkillTypes = { "社会性", "经营型", "事务型", "操作型", "研究型", "艺术型" };

// Indexes 0 and 3 are the two introductions whose second text announces six types, which the chips
// then name.
bool hasChips(int examType) { return examType == 0 || examType == 3; }

} // namespace

std::shared_ptr<BeginExamViewController> BeginExamViewController::create()
{
    return std::make_shared<BeginExamViewController>();
}

void BeginExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(examTitle_);
    view()->setBackgroundColor(gfx::Color::white());
    // The back button the questionnaire above shows.
    auto back = ui::BarButtonItem::create(std::string("返回"));
    back->setTitleTextAttributes({ std::nullopt, gfx::Font::helvetica(16) }, ui::ControlState::Normal);
    navigationItem().setBackBarButtonItem(back);

    const auto screen = ui::Screen::main().bounds();
    // Each text block is placed from this running y, so from version 7 on the whole text sits 64
    // points lower; the start button is not affected.
    double y = fnd::Device::current().systemVersionNumber() >= 7 ? 74 : 10;
    // An assessment we do not know shows no text, only its title and the start button.
    const auto texts = examType_ >= 0 && examType_ < static_cast<int>(kIntroductions.size())
        ? kIntroductions[static_cast<std::size_t>(examType_)]
        : std::vector<const char*>();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The chips go in just before the third text. They start 20 points below the second and
        // are 40 high, so moving y by 70 leaves a gap of 10 before the third.
        if (i == 2 && hasChips(examType_)) {
            for (std::size_t k = 0; k < kSkillTypes.size(); ++k) {
                // Six chips at a pitch of 50 from x 15 end at 15 + 250 + 40 = 305, whatever the
                // screen width.
                auto chip = ui::Label::create({ 15 + 50.0 * static_cast<double>(k), y + 20, 40, 40 });
                chip->setBackgroundColor(gfx::Color::clear());
                chip->setFont(gfx::Font::helvetica(12));
                chip->setTextColor(gfx::Color::fromRgb255(255, 0, 100));
                chip->setTextAlignment(gfx::TextAlignment::Center);
                chip->setText(kSkillTypes[k]);
                chip->setBorderWidth(0.5);
                chip->setBorderColor(gfx::Color::fromRgb255(255, 0, 100));
                // Half of the 40-point side, which turns the square chip into a circle.
                chip->setCornerRadius(20);
                chip->setClipsToBounds(true);
                view()->addSubview(chip);
            }
            y += 70;
        }
        // A first estimate only: the text measured at 14 points over a width of 290, plus 10. It
        // is compared with the text view's own measure below.
        const double height = heightForStringFontSizeAndWidth(texts[i], 14, 290) + 10;
        auto text = ui::TextView::create({ 15, y, screen.width() - 30, height });
        // Font and text must both be set before sizeThatFits, which measures what the view holds
        // at that moment.
        text->setFont(gfx::Font::helvetica(14));
        text->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
        text->setEditable(false);
        text->setUserInteractionEnabled(false);
        text->setText(texts[i]);
        // Measured over 290 the frame is short of the text the insets wrap in 280 and start
        // 8 points down, which would cut its last lines: it takes at least the text's own height.
        const double fitted = text->sizeThatFits({ text->frame().width(), 0 }).height;
        // The frame can only grow: a fitted height of 130 replaces an estimate of 118, while a
        // fitted height of 110 leaves 118 in place.
        if (fitted > height)
            text->setFrame({ 15, y, screen.width() - 30, fitted });
        view()->addSubview(text);
        // Read after the possible growth, so the next block starts below the final frame and does
        // not overlap it.
        y = text->frame().maxY();
    }

    // On a screen 568 points high the button starts at 468, 100 above the bottom edge; other
    // heights leave 60, so 667 gives 607.
    const double top = screen.height() == 568 ? screen.height() - 100 : screen.height() - 60;
    startButton_ = ui::Button::create(ui::ButtonType::Custom, { 15, top, screen.width() - 30, 40 });
    startButton_->setBackgroundImage(imageWithColor(Common::getBtnColor()));
    startButton_->setTitle(std::string("开始测评"));
    startButton_->setTitleColor(gfx::Color::white());
    startButton_->setCornerRadius(4);
    startButton_->setClipsToBounds(true);
    // The page owns the button, so a handler holding the page strongly would form a cycle and keep
    // both alive.
    std::weak_ptr<BeginExamViewController> weakSelf = std::static_pointer_cast<BeginExamViewController>(sharedBase());
    startButton_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto page = weakSelf.lock())
            page->enterBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(startButton_);
    initProgress();
}

// Goes on only if there is a navigation controller, this page is on top of it and a user is signed
// in. The sign-in test stands last because it can push a screen itself; placed earlier, it could
// do so from a page that is already covered. After signing in, the person has to tap the button
// again, since nothing here resumes the action.
void BeginExamViewController::enterBtnClick()
{
    auto navigation = navigationController();
    // A second tap while the questionnaire is already on its way in opens nothing more.
    if (!navigation || navigation->topViewController() != shared_from_this() || !signedInOrAskSignIn(*this))
        return;
    startLoadingAnimation();
    auto questionnaire = ExamViewController::create();
    // Title and type are handed over before the push, so they are in place when the questionnaire
    // comes on screen.
    questionnaire->setExamTitle(examTitle_);
    questionnaire->setExamType(examType_);
    questionnaire->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(questionnaire, true);
    endLoadingAnimation();
}

void BeginExamViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}
