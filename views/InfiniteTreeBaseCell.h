#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// The base of tree rows. A row class lays out its own subviews in awakeFromNib, which
// cellFromNib calls once on a new cell; its reuse identifier is its class name. Main thread only.
class InfiniteTreeBaseCell : public ui::TableViewCell {
public:
    explicit InfiniteTreeBaseCell(std::string reuseIdentifier);

    // A new cell of the class, laid out.
    template <typename Cell>
    static std::shared_ptr<Cell> cellFromNib()
    {
        auto cell = std::make_shared<Cell>();
        static_cast<InfiniteTreeBaseCell&>(*cell).awakeFromNib();
        return cell;
    }

    std::string className() const override { return *reuseIdentifier(); }

protected:
    virtual void awakeFromNib() { }
};
