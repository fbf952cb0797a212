/*
 * Puts progress overlays on a view and runs completions once they have hidden. The static showing
 * forms go through show(), which reuses or creates the overlay and wraps it in a new controller
 * that then registers itself. Hiding only asks the overlay to go; its onHidden handler reaches
 * overlayDidHide, which unregisters the controllers and runs what they have pending. Several
 * controllers may share one overlay, so the list is searched by overlay and not by controller.
 */
#include "kit/JxLoadingController.h"

#include "kit/JxGIF.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <utility>

namespace {

// A named empty value: a temporary one trips a false uninitialised-use warning in some builds.
const std::optional<std::string> kNoGif;

// The list holds strong references, so a controller whose caller dropped the returned pointer
// lives until its overlay has hidden. It has no lock and relies on use from one thread.
std::vector<std::shared_ptr<JxLoadingController>>& registry()
{
    static std::vector<std::shared_ptr<JxLoadingController>> showing;
    return showing;
}

std::shared_ptr<ui::View> keyWindowView()
{
    return ui::Application::shared().keyWindow();
}

} // namespace

JxLoadingController::JxLoadingController(std::shared_ptr<ui::ProgressHUD> hud)
    : hud_(std::move(hud))
{
}

std::shared_ptr<JxLoadingController> JxLoadingController::initWithHUDWithTitle(std::shared_ptr<ui::ProgressHUD> hud,
    const std::string& title)
{
    if (!hud)
        return nullptr;
    // Set even when the title is empty, so that a reused overlay does not keep an earlier caller's
    // text.
    hud->setLabelText(title);
    return std::make_shared<JxLoadingController>(std::move(hud));
}

// MARK: showing

std::shared_ptr<JxLoadingController> JxLoadingController::show(const std::shared_ptr<ui::View>& host,
    ui::ProgressHUDMode mode, const std::string& title, const std::optional<std::string>& gifName)
{
    if (!host)
        return nullptr;
    auto hud = ui::ProgressHUD::HUDForView(*host);
    if (!hud) {
        hud = ui::ProgressHUD::create(host);
        host->addSubview(hud);
    }
    auto controller = initWithHUDWithTitle(hud, title);
    // No name leaves the overlay's custom view as it was. An empty name still counts as a name and
    // selects the default GIF.
    if (gifName) {
        // The box grows round the GIF; a GIF that cannot be read leaves it empty rather than
        // showing what an earlier caller put there.
        auto gif = initWithGIFName(gifName->empty() ? defaultGifName : *gifName);
        // The view arrives 80 by 80 and is enlarged to 90 by 90 here.
        if (gif)
            gif->setFrame({0, 0, gifSide, gifSide});
        hud->setCustomView(std::move(gif));
    }
    controller->showLoadingActivityView(mode);
    return controller;
}

void JxLoadingController::showLoadingActivityView(ui::ProgressHUDMode mode)
{
    hud_->setMode(mode);
    auto& showing = registry();
    // Needs an instance owned by a shared_ptr; on any other, shared_from_this throws.
    auto self = shared_from_this();
    // Showing the same instance again must not list it twice.
    if (std::find(showing.begin(), showing.end(), self) == showing.end())
        showing.push_back(self);
    // Whoever hides the overlay, its instances leave the list then.
    std::weak_ptr<ui::ProgressHUD> weak = hud_;
    // The overlay stores this handler, so a strong capture would make it keep itself alive. A
    // later controller on the same overlay replaces the handler without loss, because
    // overlayDidHide finds all controllers by the overlay's pointer.
    hud_->onHidden = [weak] {
        if (auto hud = weak.lock())
            overlayDidHide(hud.get());
    };
    // Comes last, so the instance is listed and the handler is in place before the overlay can
    // report a hide.
    hud_->show(true);
}

std::shared_ptr<JxLoadingController> JxLoadingController::showLoadingActivityViewOn(ui::ViewController& screen)
{
    return show(screen.view(), ui::ProgressHUDMode::Indeterminate, {}, kNoGif);
}

std::shared_ptr<JxLoadingController> JxLoadingController::showLoadingActivityViewOnWithTitle(ui::ViewController& screen,
    const std::string& title)
{
    return show(screen.view(), ui::ProgressHUDMode::Indeterminate, title, kNoGif);
}

std::shared_ptr<JxLoadingController> JxLoadingController::showLoadingSoonDisplayActivityViewOnWithTitleWithAfterWithComplete(
    ui::ViewController& screen, const std::string& title, double after, std::function<void()> complete)
{
    auto controller = show(screen.view(), ui::ProgressHUDMode::Text, title, kNoGif);
    // With no host view there is no controller, and `complete` is dropped without running.
    if (controller)
        controller->hideLoadingActivityViewWithComplete(std::move(complete), after);
    return controller;
}

std::shared_ptr<JxLoadingController> JxLoadingController::showLoadingActivityViewOnHudType(ui::ViewController& screen,
    int hudType)
{
    if (hudType == gifHudType)
        return show(screen.view(), ui::ProgressHUDMode::CustomView, {}, std::string(defaultGifName));
    return show(screen.view(), ui::ProgressHUDMode::Indeterminate, {}, kNoGif);
}

std::shared_ptr<JxLoadingController> JxLoadingController::showLoadingActivityViewOnHudTypeTitleOrGif(
    ui::ViewController& screen, int hudType, const std::string& titleOrGif)
{
    if (hudType == gifHudType)
        return show(screen.view(), ui::ProgressHUDMode::CustomView, {}, titleOrGif);
    return show(screen.view(), ui::ProgressHUDMode::Indeterminate, titleOrGif, kNoGif);
}

std::shared_ptr<JxLoadingController>
JxLoadingController::showLoadingSoonDisplayActivityViewOnHudTypeTitleOrGifWithAfterWithComplete(ui::ViewController& screen,
    int hudType, const std::string& titleOrGif, double after, std::function<void()> complete)
{
    auto controller = hudType == gifHudType
        ? show(screen.view(), ui::ProgressHUDMode::CustomView, {}, titleOrGif)
        : show(screen.view(), ui::ProgressHUDMode::Text, titleOrGif, kNoGif);
    if (controller)
        controller->hideLoadingActivityViewWithComplete(std::move(complete), after);
    return controller;
}

std::shared_ptr<JxLoadingController> JxLoadingController::showLoadingActivityView()
{
    return show(keyWindowView(), ui::ProgressHUDMode::Indeterminate, {}, kNoGif);
}

// MARK: hiding

void JxLoadingController::hideLoadingActivityViewWithComplete(std::function<void()> complete, double delay)
{
    // Stored before the check below, so that an overlay already gone still leads to the new
    // completion being run.
    if (complete)
        complete_ = std::move(complete);
    if (!hud_->isShowing()) {
        // Hidden already by someone else: nothing will report it again.
        overlayDidHide(hud_.get());
        // A listed instance had its completion run and cleared by the call above. This serves an
        // instance no longer on the list, so the completion runs once in either case.
        if (auto pending = std::exchange(complete_, nullptr))
            pending();
        return;
    }
    hud_->setRemoveFromSuperViewOnHide(true);
    hud_->setMinShowTime(minimumShowTime);
    // A delay of zero or less takes the form without a timer.
    if (delay > 0)
        hud_->hide(true, delay);
    else
        hud_->hide(true);
}

// Works in two passes: it first moves the matching controllers off the list, then runs their
// completions. A completion may show or hide another overlay and so change the list, which would
// invalidate the iterator if both were done in one loop. The local vector also keeps the
// controllers alive while their completions run, in the order they were shown.
void JxLoadingController::overlayDidHide(const ui::ProgressHUD* hud)
{
    auto& showing = registry();
    std::vector<std::shared_ptr<JxLoadingController>> hidden;
    for (auto it = showing.begin(); it != showing.end();) {
        if ((*it)->hud_.get() == hud) {
            hidden.push_back(std::move(*it));
            it = showing.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& controller : hidden) {
        // The member is emptied before the call, so a completion that hides the same controller
        // again does not run itself a second time.
        if (auto pending = std::exchange(controller->complete_, nullptr))
            pending();
    }
}

void JxLoadingController::hideOn(const std::shared_ptr<ui::View>& host)
{
    if (!host)
        return;
    auto hud = ui::ProgressHUD::HUDForView(*host);
    if (!hud)
        return;
    // Walks a copy, since a hide can take entries off the real list at once. An overlay that no
    // listed controller drives is left up.
    for (const auto& controller : showingControllers()) {
        // The null completion leaves each controller's own in place, to run when the overlay has
        // gone.
        if (controller->hud_ == hud)
            controller->hideLoadingActivityViewWithComplete(nullptr, 0);
    }
}

void JxLoadingController::hideLoadingActivityViewOn(ui::ViewController& screen)
{
    hideOn(screen.view());
}

void JxLoadingController::hideLoadingActivityView()
{
    hideOn(keyWindowView());
}

std::vector<std::shared_ptr<JxLoadingController>> JxLoadingController::showingControllers()
{
    return registry();
}
