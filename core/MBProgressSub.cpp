/*
 * Keeps one overlay up for several callers by listing their identifiers, duplicates included, so
 * each show needs its own hide.
 */
#include "core/MBProgressSub.h"

#include <algorithm>

std::shared_ptr<MBProgressSub> MBProgressSub::create(const std::shared_ptr<ui::View>& host)
{
    return std::make_shared<MBProgressSub>(host ? host->bounds() : gfx::Rect {});
}

MBProgressSub::MBProgressSub(const gfx::Rect& frame)
    : ui::ProgressHUD(frame)
{
}

void MBProgressSub::showWithIdentifer(const std::string& identifier)
{
    if (!arrIdentifer_ || arrIdentifer_->empty()) {
        show(true);
        if (!arrIdentifer_)
            arrIdentifer_.emplace();
    }
    arrIdentifer_->push_back(identifier);
}

void MBProgressSub::hidWithIdentifer(const std::string& identifier)
{
    if (arrIdentifer_) {
        auto found = std::find(arrIdentifer_->begin(), arrIdentifer_->end(), identifier);
        // After shows of A, A and B, hiding A leaves one A and B, and the overlay stays.
        if (found != arrIdentifer_->end())
            arrIdentifer_->erase(found);
    }
    // Also true when nothing was ever registered, so hide() can run without an earlier show().
    if (!arrIdentifer_ || arrIdentifer_->empty())
        hide(true);
}
