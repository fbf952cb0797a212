#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <string>

// The rows of a resume section list: an add record {"title"}, then the entries of the cached
// list, read where the cache keeps them. A list of 10,000 entries is opened without a copy.
class ResumeEntryRows {
public:
    explicit ResumeEntryRows(std::string addTitle)
        : add_({ { "title", std::move(addTitle) } })
    {
    }

    // `entries` is the cache's list, shared read-only; anything but an array gives no entries.
    void read(std::shared_ptr<const fnd::Value> entries)
    {
        entries_ = entries && entries->is_array() ? std::move(entries) : nullptr;
    }

    std::size_t size() const { return 1 + (entries_ ? entries_->size() : 0); }
    // REQUIRES: row < size().
    const fnd::Value& operator[](std::size_t row) const { return row == 0 ? add_ : (*entries_)[row - 1]; }
    // Row `row`; nothing past the end.
    const fnd::Value* at(std::size_t row) const { return row < size() ? &(*this)[row] : nullptr; }

private:
    fnd::Value add_;
    std::shared_ptr<const fnd::Value> entries_;
};
