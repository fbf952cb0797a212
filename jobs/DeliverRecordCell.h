#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

// One application of the records list: job, company, place, the day it was sent and the state
// button. Made afresh for every row (never reused), so it keeps no state beyond its record.
// Main thread only.
class DeliverRecordCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 72;

    // `stateTitle` is what the state button reads (a state, or the membership prompt).
    static std::shared_ptr<DeliverRecordCell> create(const fnd::Value& record, const std::string& stateTitle);
    DeliverRecordCell();

    // The state button was tapped.
    std::function<void()> onStateTap;

    const std::shared_ptr<ui::Label>& jobNameLab() const { return jobNameLab_; }
    const std::shared_ptr<ui::Label>& entNameLab() const { return entNameLab_; }
    const std::shared_ptr<ui::Label>& addressLab() const { return addressLab_; }
    const std::shared_ptr<ui::Label>& applyTimeLab() const { return applyTimeLab_; }
    const std::shared_ptr<ui::Button>& stateBtn() const { return stateBtn_; }

    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;

private:
    void build(const fnd::Value& record, const std::string& stateTitle);
    void highlightLabels(bool highlighted);

    std::shared_ptr<ui::Label> jobNameLab_;
    std::shared_ptr<ui::Label> entNameLab_;
    std::shared_ptr<ui::Label> addressLab_;
    std::shared_ptr<ui::Label> applyTimeLab_;
    std::shared_ptr<ui::Button> stateBtn_;
};
