#pragma once

#include "platform/ui/TableView.h"

#include <limits>
#include <memory>

// The table of one level of an InfiniteTreeView. Main thread only.
class InfiniteTreeTableView : public ui::TableView {
public:
    // The level of a spare table.
    static constexpr long kSpareLevel = std::numeric_limits<long>::max();

    static std::shared_ptr<InfiniteTreeTableView> create(const gfx::Rect& frame = {});
    explicit InfiniteTreeTableView(const gfx::Rect& frame = {});

    long level() const { return level_; }
    void setLevel(long level) { level_ = level; }

    std::string className() const override { return "InfiniteTreeTableView"; }

private:
    long level_ = 0;
};
