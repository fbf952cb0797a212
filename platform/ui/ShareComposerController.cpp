/*
 * Builds the screen for a direct social post and connects it to the sharing component. install()
 * registers one shared presenter, which creates and presents a composer for a post. The two bar
 * buttons only report a result code to SocialShare, and the screen closes through the presenter's
 * dismissComposer. The presenter holds the composer weakly, so the controller that presents it
 * decides how long it lives.
 */
#include "platform/ui/ShareComposerController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

namespace {

// Fits the bar's contents exactly: buttons and title start at 20 and are 44 high.
constexpr double kBarHeight = 64;
const gfx::Color kBarColor = gfx::Color::fromRgb255(247, 247, 247);
const gfx::Color kSendColor = gfx::Color::fromRgb255(0, 122, 255);

class ComposerPresenter final : public svc::ShareComposerPresenter {
public:
    void presentComposer(const std::shared_ptr<ViewController>& from, const svc::SharePost& post) override
    {
        if (!from)
            return;
        auto composer = ShareComposerController::create(post);
        shown_ = composer;
        from->presentViewController(composer, false);
    }

    void dismissComposer() override
    {
        // The composer may still be alive though no longer presented, so both are checked before
        // dismissing. Calling this with nothing shown is harmless and just clears the pointer.
        if (auto composer = shown_.lock(); composer && composer->presentingViewController())
            composer->dismissViewController(false);
        shown_.reset();
    }

    std::shared_ptr<ShareComposerController> shown() const
    {
        auto composer = shown_.lock();
        // A composer that is alive but already dismissed counts as not shown.
        return composer && composer->presentingViewController() ? composer : nullptr;
    }

private:
    std::weak_ptr<ShareComposerController> shown_;
};

// install() and visibleComposer() must reach the same presenter, or the second would not see what
// the first one's presenter shows. It is created on first use.
std::shared_ptr<ComposerPresenter>& presenter()
{
    static auto instance = std::make_shared<ComposerPresenter>();
    return instance;
}

// The label is already in its parent on return; callers use the result only to adjust it further.
std::shared_ptr<Label> addLabel(View& parent, const gfx::Rect& frame, std::string text, double size,
                                gfx::Color color)
{
    auto label = Label::create(frame);
    label->setText(std::move(text));
    label->setFont(gfx::Font::helvetica(size));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

// The action captures just the code, by value, so the posted block stays valid even if the
// composer is gone when it runs.
std::shared_ptr<Button> addBarButton(View& parent, const gfx::Rect& frame, std::string title, gfx::Color color,
                                     int code)
{
    auto button = Button::create(ButtonType::Custom, frame);
    button->setTitle(std::move(title));
    button->setTitleColor(color);
    button->titleLabel()->setFont(gfx::Font::helvetica(16));
    // Ending the post dismisses this composer: not while its button is still handling the tap.
    button->addAction([code](Control&) { fnd::RunLoop::main().post([code] { svc::SocialShare::shared().finishPost(code); }); },
                      ControlEvent::TouchUpInside);
    parent.addSubview(button);
    return button;
}

} // namespace

std::shared_ptr<ShareComposerController> ShareComposerController::create(svc::SharePost post)
{
    return std::make_shared<ShareComposerController>(std::move(post));
}

ShareComposerController::ShareComposerController(svc::SharePost post) : post_(std::move(post)) { }

// Positions are computed once, from the screen bounds at load time. At a width of 320 the cancel
// button spans 8 to 68, the title 70 to 250 and the send button 252 to 312. Below the bar, y is a
// running top edge that each block moves down.
void ShareComposerController::loadView()
{
    const auto bounds = Screen::main().orientedBounds();
    auto root = View::create(bounds);
    root->setBackgroundColor(gfx::Color::white());
    setView(root);

    auto bar = View::create({ 0, 0, bounds.width(), kBarHeight });
    bar->setBackgroundColor(kBarColor);
    root->addSubview(bar);
    addBarButton(*bar, { 8, 20, 60, 44 }, "取消", gfx::Color::darkGray(), svc::kSharePostCancelled);
    addBarButton(*bar, { bounds.width() - 68, 20, 60, 44 }, "发送", kSendColor, svc::kSharePostSucceeded);
    auto title = addLabel(*bar, { 70, 20, bounds.width() - 140, 44 }, svc::SocialShare::channelTitle(post_.channel),
                          17, gfx::Color::black());
    title->setTextAlignment(gfx::TextAlignment::Center);

    const double width = bounds.width() - 30;
    double y = kBarHeight + 15;
    auto text = addLabel(*root, { 15, y, width, 0 }, post_.text, 15, gfx::Color::black());
    // Zero lifts the line limit, so the measurement below covers the whole wrapped text at this
    // width.
    text->setNumberOfLines(0);
    const auto fitted = text->sizeThatFits({ width, 1e6 });
    // The text is capped at 200 points so that a long post leaves space for what follows. A text
    // 40 high puts the next block at 79 + 40 + 15 = 134.
    text->setFrame({ 15, y, width, std::min(fitted.height, 200.0) });
    y += text->frame().height() + 15;

    if (post_.picture) {
        auto picture = ImageView::create(gfx::Rect { 15, y, width, 180 });
        picture->setImage(post_.picture);
        picture->setContentMode(ContentMode::ScaleAspectFit);
        root->addSubview(picture);
        // The picture's 180 points plus the gap of 15. Without a picture y stays put and the link
        // moves up into its place.
        y += 195;
    }
    if (!post_.link.empty()) {
        auto link = addLabel(*root, { 15, y, width, 40 }, "链接：" + post_.link, 13, gfx::Color::gray());
        link->setNumberOfLines(2);
    }
}

void ShareComposerController::install()
{
    svc::SocialShare::shared().setComposerPresenter(presenter());
}

std::shared_ptr<ShareComposerController> ShareComposerController::visibleComposer()
{
    return presenter()->shown();
}

} // namespace ui
