/*
 * Walks a student through picking a resume as a chain of callbacks. start() asks whether one
 * exists, then either the list and its pop-up or the no-resume pop-up follows; a choice leads to
 * checkChosen(), which reports through onChosen or opens the complete-your-resume pop-up. Two
 * serial numbers guard the chain: requestSerial_ makes older replies void, and popupSerial_ tells
 * a pop-up closed by the student from one closed by the code. Handlers hold this object weakly, so
 * the owner must keep it alive while the steps run.
 */
#include "jobs/ResumeChoice.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "jobs/CreatBioGraphyView.h"
#include "jobs/PerfectResume.h"
#include "jobs/SelectBiographyView.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "resume/SumeWebView.h"
#include "service/RequestCall.h"
#include "service/ResumeDeliveryNet.h"
#include "service/ResumeRequest.h"
#include "views/SharePopWindow.h"

std::shared_ptr<ResumeChoice> ResumeChoice::create(BaseViewController& screen)
{
    return std::make_shared<ResumeChoice>(screen);
}

ResumeChoice::ResumeChoice(BaseViewController& screen)
    : screen_(screen.sharedBase())
    , calls_(std::make_unique<ServiceCall>())
{
}

ResumeChoice::~ResumeChoice() = default;

std::string ResumeChoice::resumePageAddress(const std::string& webRoot, const std::string& resumeId)
{
    return webRoot + kResumePath + fnd::percentEncode(resumeId, fnd::kUrlUnreservedAllowed);
}

bool ResumeChoice::hasChosen() const
{
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    return currentResumeIndex_ >= 0 && arrBiography_.is_array()
        && static_cast<std::size_t>(currentResumeIndex_) < arrBiography_.size();
}

std::string ResumeChoice::chosenResumeId() const
{
    if (!hasChosen())
        return {};
    const auto* id = fnd::member(arrBiography_[static_cast<std::size_t>(currentResumeIndex_)], "id");
    return id ? fnd::stringValue(*id) : std::string();
}

void ResumeChoice::beginWait()
{
    waiting_ = true;
    // The overlay is raised above the screen's other subviews, so a view added later does not
    // cover it.
    if (auto screen = screen_.lock()) {
        screen->startLoadingAnimation();
        if (screen->HUD())
            screen->view()->bringSubviewToFront(screen->HUD().get());
    }
}

void ResumeChoice::endWait()
{
    // Stops just a wait begun here, so cancel() with nothing pending leaves an overlay raised by
    // others alone.
    if (!waiting_)
        return;
    waiting_ = false;
    if (auto screen = screen_.lock())
        screen->endLoadingAnimation();
}

std::pair<std::function<void(const fnd::Value&)>, std::function<void(bool answered)>> ResumeChoice::newRequest(
    void (ResumeChoice::*onData)(const fnd::Value& data))
{
    // Each request takes a new number, and its handlers compare it with the current one. If
    // request 4 starts while 3 is pending, the reply to 3 finds 4 and is dropped; cancel() uses
    // the same effect by raising the number.
    const std::uint64_t serial = ++requestSerial_;
    std::weak_ptr<ResumeChoice> weakSelf = weak_from_this();
    // Returns this object only while it exists, the request is the latest and the screen lives;
    // otherwise null, and the handler does nothing.
    auto live = [weakSelf, serial]() -> std::shared_ptr<ResumeChoice> {
        auto self = weakSelf.lock();
        return self && self->requestSerial_ == serial && !self->screen_.expired() ? self : nullptr;
    };
    beginWait();
    return {
        [live, onData](const fnd::Value& reply) {
            auto self = live();
            if (!self)
                return;
            // The overlay goes down before onData runs, because onData may start the next request,
            // which raises it again. The other order would remove the new request's overlay.
            self->endWait();
            const auto* body = fnd::member(reply, "mobileRespBody");
            const auto* data = body ? fnd::member(*body, "data") : nullptr;
            ((*self).*onData)(data ? *data : fnd::Value());
        },
        [live](bool answered) {
            // When the service did answer, the steps end without the network alert.
            if (auto self = live()) {
                self->endWait();
                if (answered)
                    self->end();
                else
                    self->networkFailure();
            }
        },
    };
}

void ResumeChoice::start()
{
    auto [reply, failed] = newRequest(&ResumeChoice::existenceCame);
    ResumeDeliveryNet::shareResueDeliverNet()->getIsExistResumeblock(std::move(reply), std::move(failed));
}

void ResumeChoice::existenceCame(const fnd::Value& data)
{
    const auto* exists = fnd::member(data, "result");
    // Only a result of 1 leads to the list; a missing result is treated as no resume.
    if (exists && fnd::intValue(*exists) == 1)
        getUserOfBiographyList();
    else
        creatBiographyView();
}

void ResumeChoice::getUserOfBiographyList()
{
    auto [reply, failed] = newRequest(&ResumeChoice::resumeListCame);
    ResumeDeliveryNet::shareResueDeliverNet()->getResumeListBlock(std::move(reply), std::move(failed));
}

void ResumeChoice::resumeListCame(const fnd::Value& data)
{
    const auto* list = fnd::member(data, "resumeList");
    // Anything but an array becomes an empty one, so hasChosen() can rely on the type. The index
    // is reset with it, as an old position means nothing in a new list.
    arrBiography_ = list && list->is_array() ? *list : fnd::Value::array();
    currentResumeIndex_ = -1;
    popBiographyView(arrBiography_);
}

void ResumeChoice::showPopup(std::shared_ptr<ui::View> popup)
{
    // The closing callback ends the steps only if the serial is still its own. Code that closes a
    // pop-up itself raises the serial first, so moving on is not taken for giving up.
    const std::uint64_t serial = ++popupSerial_;
    std::weak_ptr<ResumeChoice> weakSelf = weak_from_this();
    SharePopWindow::sharedWindow()->showWithSubView(std::move(popup), [weakSelf, serial] {
        // Closed by its own cancel button or a touch outside: the steps end here.
        if (auto self = weakSelf.lock(); self && self->popupSerial_ == serial)
            self->end();
    });
}

void ResumeChoice::popBiographyView(const fnd::Value& resumes)
{
    auto screen = screen_.lock();
    if (!screen)
        return;
    auto popup = SelectBiographyView::initWithFrameArrBiography(screen->view()->bounds(), resumes);
    popup->setSelBioDeleget(std::static_pointer_cast<SelBioViewDeleget>(shared_from_this()));
    showPopup(popup);
}

void ResumeChoice::creatBiographyView()
{
    auto popup = CreatBioGraphyView::create();
    popup->setCreatBioDeleget(std::static_pointer_cast<CreatBioGraphyDeleget>(shared_from_this()));
    showPopup(popup);
}

void ResumeChoice::enterSelBioBtn(int index)
{
    // Must come before dismiss(), or the closing callback could still match and call onEnded while
    // the choice goes on.
    ++popupSerial_;
    SharePopWindow::sharedWindow()->dismiss();
    currentResumeIndex_ = index;
    checkChosen();
}

void ResumeChoice::checkChosen(std::function<void()> incomplete)
{
    // An index outside the list ends the steps here, so the code below has a valid entry.
    if (!hasChosen()) {
        end();
        return;
    }
    auto screen = screen_.lock();
    if (!screen)
        return;
    const std::string resumeId = chosenResumeId();
    const long long number = fnd::intValue(fnd::Value(resumeId));
    std::weak_ptr<ResumeChoice> weakSelf = weak_from_this();
    // The request lambda captures just the number, so it touches none of this object's state.
    calls_->start(
        *screen, "complete", [number] { return ResumeRequest::checkResumePerfectAnswer(number); },
        [weakSelf, resumeId, incomplete = std::move(incomplete)](BaseViewController&, std::optional<long long> result) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // An empty result means that no usable answer came, unlike a number below 1, which
            // means an incomplete resume.
            if (!result) {
                self->networkFailure();
                return;
            }
            if (*result < 1) {
                // The caller's handler replaces the pop-up and takes over from here; onEnded is
                // not called on this path.
                if (incomplete) {
                    incomplete();
                    return;
                }
                auto popup = PerfectResume::create();
                popup->setPerfectResumeDeleget(std::static_pointer_cast<PerfectResumeDeleget>(self));
                self->showPopup(popup);
                return;
            }
            if (self->onChosen)
                self->onChosen(self->arrBiography_[static_cast<std::size_t>(self->currentResumeIndex_)], resumeId);
        },
        ServiceCall::Overlay::raisedHud());
}

void ResumeChoice::enterCreatBioBtn()
{
    ++popupSerial_;
    SharePopWindow::sharedWindow()->dismiss();
    // No recheck on return: this path comes from the no-resume pop-up, where no resume was picked
    // to check.
    pushPage(AppConfig::webRoot() + kCreatePath, false);
}

void ResumeChoice::enterPerfectResumeBtn()
{
    ++popupSerial_;
    SharePopWindow::sharedWindow()->dismiss();
    // The index stays set, so the check after the return asks about this same resume.
    pushPage(resumePageAddress(AppConfig::webRoot(), chosenResumeId()), true);
}

void ResumeChoice::pushPage(const std::string& address, bool recheckOnReturn)
{
    auto screen = screen_.lock();
    auto navigation = screen ? screen->navigationController() : nullptr;
    // onEnded runs even when there is no navigation controller to push the page.
    end();
    if (!navigation)
        return;
    auto page = SumeWebView::create();
    page->setUrlWithFlagsOff(address);
    page->setIsShowNav("0");
    page->setNavTitle("0");
    // Set after end(), because an onEnded handler that calls cancel() would clear it again.
    recheckOnReturn_ = recheckOnReturn;
    std::weak_ptr<ResumeChoice> weakSelf = weak_from_this();
    page->setPopBack([weakSelf](bool) {
        if (auto self = weakSelf.lock())
            self->screenDidAppear();
    });
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

void ResumeChoice::screenDidAppear()
{
    if (!recheckOnReturn_)
        return;
    auto screen = screen_.lock();
    auto navigation = screen ? screen->navigationController() : nullptr;
    // While another page is on top the flag stays set, so a later call can still do the recheck.
    if (!navigation || navigation->topViewController() != screen)
        return;
    // Cleared before the recheck: the page's pop handler and the screen may both report one
    // return, and the second call must do nothing.
    recheckOnReturn_ = false;
    if (onResumed)
        onResumed();
    checkChosen();
}

void ResumeChoice::cancel()
{
    ++requestSerial_;
    calls_->cancelAll();
    recheckOnReturn_ = false;
    endWait();
    // The pop-up window is shared, so its content is matched by class name and a pop-up of another
    // feature stays open.
    const auto popup = SharePopWindow::sharedWindow()->view();
    if (popup && (popup->className() == "SelectBiographyView" || popup->className() == "CreatBioGraphyView"
                  || popup->className() == "PerfectResume")
        && !SharePopWindow::sharedWindow()->isHidden()) {
        ++popupSerial_;
        SharePopWindow::sharedWindow()->dismiss();
    }
}

void ResumeChoice::end()
{
    if (onEnded)
        onEnded();
}

void ResumeChoice::networkFailure()
{
    // The alert is requested before onEnded tells the owner.
    Common::alerViewTip(RequestCall::kNetworkErrorText);
    end();
}
