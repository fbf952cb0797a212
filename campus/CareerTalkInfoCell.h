#pragma once

#include "views/InfiniteTreeBaseCell.h"

#include <memory>

namespace ui {
class Label;
}

// One row of the career-talk filter list: a single label. Its reuse identifier is
// "CareerTalkCell", the one the filter list dequeues, so that rows are reused. Main thread only.
class CareerTalkInfoCell : public InfiniteTreeBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "CareerTalkCell";

    static std::shared_ptr<CareerTalkInfoCell> cellFromNib();
    CareerTalkInfoCell();

    const std::shared_ptr<ui::Label>& infoLabel() const { return infoLabel_; }

    // The platform's layout, then the label's colour, RGB 85,85,85, at every pass.
    void layoutSubviews() override;
    std::string className() const override { return "CareerTalkInfoCell"; }

protected:
    void awakeFromNib() override;

private:
    std::shared_ptr<ui::Label> infoLabel_;
};
