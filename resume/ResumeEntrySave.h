#pragma once

#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Rect.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class ActivityIndicatorView;
class ViewController;
} // namespace ui

// What the resume entry editors share when they save: the edit, then the refetch of the
// section's list into its cache, then the outcome's alert; and the busy veil over the form.
class ResumeEntrySave {
public:
    struct Result {
        bool saved = false;
        // The session's last error text after a failed edit.
        std::string failureText;
    };

    // Worker thread. `edit` gives the request class's status (0 saved, negative failed); after a
    // save `refetch` brings the section's list, which replaces the cache under `cacheKey` only
    // when it came: a failed refetch keeps the list cached before.
    static Result saveThenRefresh(const std::function<long long()>& edit,
                                  const std::function<std::optional<fnd::Value>()>& refetch,
                                  std::string_view cacheKey);
    // Main thread: "正确"/"添加成功!" after a save (also of a changed entry), else "提示" with
    // the failure text. True after a save.
    static bool announce(const Result& result);

    // The veil over a form: (235, 235, 235) at alpha 0.8 with a red spinner, hidden while still.
    static std::shared_ptr<ui::ActivityIndicatorView> makeVeil(const gfx::Rect& frame);
    // The veil of a screen as a service call's overlay. `Screen` keeps it as activityIndicator().
    template <typename Screen>
    static ServiceCall::Overlay veilOf()
    {
        return ServiceCall::Overlay::custom(
            "veil", [](BaseViewController& screen) { spin(static_cast<Screen&>(screen).activityIndicator(), true); },
            [](BaseViewController& screen) { spin(static_cast<Screen&>(screen).activityIndicator(), false); });
    }

    // Main thread: whether the editor is still the screen on top of its stack; a save that
    // ends after its editor was left announces nothing.
    static bool stillOpen(const ui::ViewController& editor);

    // The signed-in user's id as text, "" when signed out.
    static std::string userIdText();

private:
    static void spin(const std::shared_ptr<ui::ActivityIndicatorView>& veil, bool on);
};
