#include "core/ServiceCall.h"

#include "platform/ui/ProgressHUD.h"

struct ServiceCall::State {
    bool alive = true;
    std::uint64_t nextSerial = 1;
    // Per kind, the serial of the call whose result still counts.
    std::map<std::string, std::uint64_t, std::less<>> latest;
    // Per overlay, how many running calls hold it up.
    std::map<std::string, int, std::less<>> overlayHolders;
};

namespace {

// A screen that never made its overlay still gets one: a call must never run unseen while the
// screen's other controls stay tappable. A screen whose view is not loaded yet shows nothing, and
// making the overlay would load the view before its opener has set it up.
void showHud(BaseViewController& screen)
{
    if (!screen.HUD()) {
        if (!screen.isViewLoaded())
            return;
        screen.initProgress();
    }
    screen.startLoadingAnimation();
}

} // namespace

ServiceCall::Overlay ServiceCall::Overlay::hud()
{
    return Overlay("hud", showHud, [](BaseViewController& screen) { screen.endLoadingAnimation(); });
}

ServiceCall::Overlay ServiceCall::Overlay::raisedHud()
{
    return Overlay(
        "hud",
        [](BaseViewController& screen) {
            showHud(screen);
            if (screen.HUD())
                screen.view()->bringSubviewToFront(screen.HUD().get());
        },
        [](BaseViewController& screen) { screen.endLoadingAnimation(); });
}

ServiceCall::Overlay ServiceCall::Overlay::sub(std::string identifier)
{
    return Overlay(
        "sub:" + identifier,
        [identifier](BaseViewController& screen) { screen.startLoadingAnimationSub(identifier); },
        [identifier](BaseViewController& screen) { screen.hidLoadingAnimationSubWithTag(identifier); });
}

ServiceCall::ServiceCall() : state_(std::make_shared<State>()) { }

ServiceCall::~ServiceCall()
{
    state_->alive = false;
}

ServiceCall::Ticket ServiceCall::begin(BaseViewController& screen, std::string_view kind, Overlay overlay)
{
    Ticket ticket{std::string(kind), state_->nextSerial++, std::move(overlay.key_), std::move(overlay.hide_)};
    state_->latest.insert_or_assign(ticket.kind, ticket.serial);
    if (!ticket.overlayKey.empty()) {
        ++state_->overlayHolders[ticket.overlayKey];
        if (overlay.show_)
            overlay.show_(screen);
    }
    return ticket;
}

bool ServiceCall::finish(const std::shared_ptr<State>& state, const Ticket& ticket, BaseViewController* screen)
{
    if (!ticket.overlayKey.empty()) {
        auto holders = state->overlayHolders.find(ticket.overlayKey);
        if (holders != state->overlayHolders.end() && --holders->second <= 0) {
            state->overlayHolders.erase(holders);
            if (screen && state->alive && ticket.hide)
                ticket.hide(*screen);
        }
    }
    auto latest = state->latest.find(ticket.kind);
    if (latest == state->latest.end() || latest->second != ticket.serial)
        return false;
    state->latest.erase(latest);
    return screen && state->alive;
}

void ServiceCall::cancel(std::string_view kind)
{
    if (auto latest = state_->latest.find(kind); latest != state_->latest.end())
        state_->latest.erase(latest);
}

void ServiceCall::cancelAll()
{
    state_->latest.clear();
}

bool ServiceCall::running(std::string_view kind) const
{
    return state_->latest.find(kind) != state_->latest.end();
}
