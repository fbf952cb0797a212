/*
 * Builds the choose-resume pop-up: a title, one radio-style button per resume, and a cancel and a
 * confirm button below. Layout runs downwards with a single y, so the height follows from the
 * number of resumes. The chosen state lives in the buttons themselves, and each button's tag
 * carries its resume's position, which confirming hands to the delegate.
 */
#include "jobs/SelectBiographyView.h"

#include "core/Common.h"
#include "jobs/SelBioViewDeleget.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "views/SharePopWindow.h"

namespace {

constexpr double kTitleTop = 15;
constexpr double kOptionsTop = 45;
constexpr double kSelectBiographyButtonHeight = 25;
const gfx::Color kSelectBiographyTeal = gfx::Color::fromRgb255(68, 163, 161);
const gfx::Color kGrey = gfx::Color::fromRgb255(85, 85, 85);

std::optional<gfx::Image> selectBiographyPicture(const char* name)
{
    // A picture that cannot be loaded gives an empty optional, so the button is still created.
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

} // namespace

std::shared_ptr<SelectBiographyView> SelectBiographyView::initWithFrameArrBiography(const gfx::Rect& frame,
                                                                                    const fnd::Value& resumes)
{
    auto view = std::make_shared<SelectBiographyView>();
    view->setBackgroundColor(gfx::Color::white());
    view->setCornerRadius(4);
    view->setClipsToBounds(true);

    auto title = ui::Label::create({ 0, kTitleTop, kWidth, 20 });
    title->setText("请选择简历");
    title->setFont(gfx::Font::helvetica(15));
    title->setTextColor(kGrey);
    title->setTextAlignment(gfx::TextAlignment::Center);
    view->addSubview(title);

    // The handlers are stored in buttons that the view owns. Capturing the view strongly would
    // form a cycle and keep it alive for good, so they lock a weak pointer on each tap.
    std::weak_ptr<SelectBiographyView> weakView = view;
    double y = kOptionsTop;
    // Anything but an array yields no options, and the buttons move up under the title.
    if (resumes.is_array()) {
        int position = 0;
        for (const auto& resume : resumes) {
            const auto* name = fnd::member(resume, "name");
            auto option = ui::Button::create(ui::ButtonType::Custom, { 20, y, kWidth - 40, kOptionHeight });
            // The tag is the base plus the position in the list, and selectedIndex() subtracts the
            // base again: the third resume has tag base + 2 and is reported as 2.
            option->setTag(kOptionTagBase + position++);
            option->setImage(selectBiographyPicture("jobfunc_circle"), ui::ControlState::Normal);
            option->setImage(selectBiographyPicture("jobfunc_1"), ui::ControlState::Selected);
            // A resume without a name keeps its row with a blank title, so the later positions
            // still match the list.
            option->setTitle(name ? fnd::stringValue(*name) : std::string());
            option->setTitleColor(kGrey);
            option->titleLabel()->setFont(gfx::Font::helvetica(13));
            option->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
            option->setTitleEdgeInsets({ 0, 8, 0, 0 });
            option->addTarget(weakView, [weakView](ui::Control& control) {
                if (auto self = weakView.lock())
                    self->didSelectBiograhp(static_cast<ui::Button&>(control));
            }, ui::ControlEvent::TouchUpInside);
            view->addSubview(option);
            view->arrSelectBiography_.push_back(option);
            y += kOptionHeight;
        }
    }

    y += 10;
    // Leaves 10 points at each edge and 10 between the two buttons. If kWidth were 300, cancel
    // would span 10 to 145 and confirm 155 to 290.
    const double buttonWidth = kWidth / 2 - 15;
    auto cancel = ui::Button::create(ui::ButtonType::Custom, { 10, y, buttonWidth, kSelectBiographyButtonHeight });
    cancel->setTitle(std::string("取消"));
    cancel->setTitleColor(kSelectBiographyTeal);
    cancel->setBackgroundColor(gfx::Color::white());
    cancel->setBorderColor(kSelectBiographyTeal);
    cancel->setBorderWidth(1);
    cancel->setCornerRadius(3);
    cancel->titleLabel()->setFont(gfx::Font::helvetica(14));
    cancel->addTarget(weakView, [weakView](ui::Control&) {
        if (auto self = weakView.lock())
            self->cancel();
    }, ui::ControlEvent::TouchUpInside);
    view->addSubview(cancel);

    auto enter = ui::Button::create(ui::ButtonType::Custom, { kWidth / 2 + 5, y, buttonWidth, kSelectBiographyButtonHeight });
    enter->setTitle(std::string("投递"));
    enter->setTitleColor(gfx::Color::white());
    enter->setBackgroundColor(kSelectBiographyTeal);
    enter->setCornerRadius(3);
    enter->titleLabel()->setFont(gfx::Font::helvetica(14));
    enter->addTarget(weakView, [weakView](ui::Control&) {
        if (auto self = weakView.lock())
            self->btnEnter();
    }, ui::ControlEvent::TouchUpInside);
    view->addSubview(enter);

    // The frame can be set only now, as y depends on the options; 15 points stay free below the
    // buttons.
    view->setFrame({ 0, 0, kWidth, y + kSelectBiographyButtonHeight + 15 });
    // Centred after sizing, in the coordinates of the frame passed in.
    view->setCenter({ frame.midX(), frame.midY() });
    return view;
}

int SelectBiographyView::selectedIndex() const
{
    for (const auto& option : arrSelectBiography_)
        if (option->isSelected())
            return option->tag() - kOptionTagBase;
    // -1 cannot be mistaken for a position, as positions start at 0.
    return -1;
}

void SelectBiographyView::didSelectBiograhp(ui::Button& option)
{
    // Clearing the others first keeps at most one option selected. The tapped one is then toggled,
    // so a second tap clears it and leaves none.
    for (const auto& other : arrSelectBiography_)
        if (other.get() != &option)
            other->setSelected(false);
    option.setSelected(!option.isSelected());
}

void SelectBiographyView::btnEnter()
{
    const int index = selectedIndex();
    // With nothing selected the tap is ignored and the pop-up stays open.
    if (index < 0)
        return;
    // The view does not close itself here; the delegate does, as ResumeChoice::enterSelBioBtn
    // shows.
    if (auto delegate = selBioDeleget())
        delegate->enterSelBioBtn(index);
}

void SelectBiographyView::cancel()
{
    // The delegate is not told of a cancel; whoever showed the pop-up learns of it through the
    // callback given to the shared window.
    SharePopWindow::sharedWindow()->dismiss();
}
