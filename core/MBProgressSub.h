#pragma once

#include "platform/ui/ProgressHUD.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A loading overlay that stays up while any caller identifier is registered with it: the first
// identifier shows it, removing the last one hides it. Main thread only.
class MBProgressSub : public ui::ProgressHUD {
public:
    // The size of the host's bounds; not yet added or shown.
    static std::shared_ptr<MBProgressSub> create(const std::shared_ptr<ui::View>& host);
    explicit MBProgressSub(const gfx::Rect& frame = {});

    // Registers the identifier (again, if it is already there), showing the overlay when none was.
    void showWithIdentifer(const std::string& identifier);
    // Removes one entry equal to the identifier, if any; hides the overlay when none is left.
    void hidWithIdentifer(const std::string& identifier);

    // Nothing until the first show.
    const std::optional<std::vector<std::string>>& arrIdentifer() const { return arrIdentifer_; }

private:
    std::optional<std::vector<std::string>> arrIdentifer_;
};
