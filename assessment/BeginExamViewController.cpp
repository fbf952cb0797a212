#include "assessment/BeginExamViewController.h"

#include "assessment/AssessmentSignIn.h"
#include "assessment/ExamViewController.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

std::shared_ptr<BeginExamViewController> BeginExamViewController::create()
{
    return std::make_shared<BeginExamViewController>();
}

void BeginExamViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(examTitle_);
    view()->setBackgroundColor(gfx::Color::white());
    // The back button the questionnaire above shows.
    auto back = ui::BarButtonItem::create(std::string("返回"));
    back->setTitleTextAttributes({ std::nullopt, gfx::Font::helvetica(16) }, ui::ControlState::Normal);
    navigationItem().setBackBarButtonItem(back);

    const auto screen = ui::Screen::main().bounds();
    const double top = screen.height() == 568 ? screen.height() - 100 : screen.height() - 60;
    startButton_ = ui::Button::create(ui::ButtonType::Custom, { 15, top, screen.width() - 30, 40 });
    startButton_->setBackgroundImage(imageWithColor(Common::getBtnColor()));
    startButton_->setTitle(std::string("开始测评"));
    startButton_->setTitleColor(gfx::Color::white());
    startButton_->setCornerRadius(4);
    startButton_->setClipsToBounds(true);
    std::weak_ptr<BeginExamViewController> weakSelf = std::static_pointer_cast<BeginExamViewController>(sharedBase());
    startButton_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto page = weakSelf.lock())
            page->enterBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(startButton_);
    initProgress();
}

void BeginExamViewController::enterBtnClick()
{
    auto navigation = navigationController();
    if (!navigation || !signedInOrAskSignIn(*this))
        return;
    startLoadingAnimation();
    auto questionnaire = ExamViewController::create();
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
