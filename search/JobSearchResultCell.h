#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// A row of the form search's result list, 68 points high: the job name, the company and the
// address down the left, the update time at the top right; texts turn white while the row is
// highlighted. Main thread only.
class JobSearchResultCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "JobSearchResultCell";
    static constexpr double kRowHeight = 68;

    static std::shared_ptr<JobSearchResultCell> create();
    JobSearchResultCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // A job item of the reply: "jobName", "entName", "address", "updateTime".
    void fillJob(const fnd::Value& job);

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    const std::shared_ptr<ui::Label>& jobName() const { return jobName_; }
    const std::shared_ptr<ui::Label>& entName() const { return entName_; }
    const std::shared_ptr<ui::Label>& address() const { return address_; }
    const std::shared_ptr<ui::Label>& updateTime() const { return updateTime_; }

private:
    void highlightTexts();

    std::shared_ptr<ui::Label> jobName_;
    std::shared_ptr<ui::Label> entName_;
    std::shared_ptr<ui::Label> address_;
    std::shared_ptr<ui::Label> updateTime_;
};
