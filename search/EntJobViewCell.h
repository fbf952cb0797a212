#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// A job row 75 points high: the job name with its type mark beside it and the salary at the
// right, then the company, then the address with the time or distance at the right. Main
// thread only.
class EntJobViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EntJobViewCell";
    static constexpr double kRowHeight = 75;
    // The font size the job name is drawn and measured at.
    static constexpr double kJobNameFontSize = 16;

    static std::shared_ptr<EntJobViewCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    EntJobViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::Label>& jobName() const { return jobName_; }
    const std::shared_ptr<ui::Label>& entName() const { return entName_; }
    const std::shared_ptr<ui::Label>& adress() const { return adress_; }
    const std::shared_ptr<ui::Label>& time() const { return time_; }
    const std::shared_ptr<ui::Label>& salary() const { return salary_; }
    const std::shared_ptr<ui::ImageView>& tagImage() const { return tagImage_; }

private:
    std::shared_ptr<ui::Label> jobName_;
    std::shared_ptr<ui::Label> entName_;
    std::shared_ptr<ui::Label> adress_;
    std::shared_ptr<ui::Label> time_;
    std::shared_ptr<ui::Label> salary_;
    std::shared_ptr<ui::ImageView> tagImage_;
};
