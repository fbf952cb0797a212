#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/DispatchQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// The one way a screen calls the service: the blocking request runs on the global queue, the
// screen's overlay is up meanwhile, and the result reaches the screen on the main thread, only
// while the screen still exists and only for the latest call of its kind. A screen keeps one
// ServiceCall as a member and names its kinds ("search", "detail", ...): starting a call makes
// the pending one of the same kind count for nothing.
//
// Main thread only. The object may be destroyed while calls run: their results are then dropped.
class ServiceCall {
public:
    // How a running call shows on its screen. Calls sharing an overlay keep it up until the last
    // of them has finished, so a superseded call never hides its successor's overlay.
    class Overlay {
    public:
        // No overlay.
        static Overlay none() { return Overlay({}, {}, {}); }
        // The screen's progress overlay, made with initProgress() when the screen has none yet.
        static Overlay hud();
        // The same overlay, brought in front of views the screen added after it (bars, panels);
        // it shares hud()'s count.
        static Overlay raisedHud();
        // The screen's identified overlay (initProgressSub()).
        static Overlay sub(std::string identifier);
        // Any other show and hide, called on the main thread with the live screen.
        static Overlay custom(std::string key, std::function<void(BaseViewController&)> show,
                              std::function<void(BaseViewController&)> hide)
        {
            return Overlay(std::move(key), std::move(show), std::move(hide));
        }

    private:
        friend class ServiceCall;
        Overlay(std::string key, std::function<void(BaseViewController&)> show,
                std::function<void(BaseViewController&)> hide)
            : key_(std::move(key)), show_(std::move(show)), hide_(std::move(hide))
        {
        }

        std::string key_; // "" for none
        std::function<void(BaseViewController&)> show_;
        std::function<void(BaseViewController&)> hide_;
    };

    ServiceCall();
    ~ServiceCall();
    ServiceCall(const ServiceCall&) = delete;
    ServiceCall& operator=(const ServiceCall&) = delete;

    // Runs `work()` on the global queue, then `apply(screen, result)` (or `apply(screen)` for
    // work returning nothing) on the main thread. `Screen` derives from BaseViewController and
    // is held weakly for the whole call.
    template <typename Screen, typename Work, typename Apply>
    void start(Screen& screen, std::string_view kind, Work work, Apply apply, Overlay overlay = Overlay::hud())
    {
        static_assert(std::is_base_of_v<BaseViewController, Screen>);
        using Result = std::invoke_result_t<Work&>;
        std::weak_ptr<Screen> weakScreen = std::static_pointer_cast<Screen>(screen.sharedBase());
        Ticket ticket = begin(screen, kind, std::move(overlay));
        fnd::DispatchQueue::global().async([state = state_, ticket, weakScreen, work = std::move(work),
                                            apply = std::move(apply)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                work();
                fnd::DispatchQueue::main().async([state, ticket, weakScreen, apply = std::move(apply)]() mutable {
                    auto live = weakScreen.lock();
                    if (finish(state, ticket, live.get()))
                        apply(*live);
                });
            } else {
                auto result = std::make_shared<Result>(work());
                fnd::DispatchQueue::main().async(
                    [state, ticket, weakScreen, result, apply = std::move(apply)]() mutable {
                        auto live = weakScreen.lock();
                        if (finish(state, ticket, live.get()))
                            apply(*live, std::move(*result));
                    });
            }
        });
    }

    // The pending call of `kind` (or of every kind) delivers nothing; its overlay still hides
    // when it ends.
    void cancel(std::string_view kind);
    void cancelAll();
    // Whether a call of `kind` that still counts is running.
    bool running(std::string_view kind) const;

private:
    struct State;
    struct Ticket {
        std::string kind;
        std::uint64_t serial = 0;
        std::string overlayKey;
        std::function<void(BaseViewController&)> hide;
    };

    Ticket begin(BaseViewController& screen, std::string_view kind, Overlay overlay);
    // Ends the call: hides its overlay when it was the last one on it and says whether its
    // result is still wanted by `screen` (null when the screen has gone).
    static bool finish(const std::shared_ptr<State>& state, const Ticket& ticket, BaseViewController* screen);

    std::shared_ptr<State> state_;
};
