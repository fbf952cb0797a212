#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class ImageView;
class Label;
}

// A row of the campus list's part-time jobs and internships: the kind's mark and the job's
// name, the update day on the right, the company and the city below. Main thread only.
class PartTimeCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "partTimeCell";

    static std::shared_ptr<PartTimeCell> create(std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    PartTimeCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::Label>& JobNameLab() const { return jobNameLab_; }
    const std::shared_ptr<ui::Label>& enterNameLab() const { return enterNameLab_; }
    const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }
    const std::shared_ptr<ui::Label>& areaLab() const { return areaLab_; }
    const std::shared_ptr<ui::ImageView>& tag_image() const { return tagImage_; }

    // Sets every text and the mark ("icon_parttime" or "icon_intern"; nothing when the package
    // lacks it), so that a reused row keeps nothing of the one it showed before.
    void fill(std::string jobName, std::string entName, std::string time, std::string area, std::string_view picture);

private:
    std::shared_ptr<ui::Label> jobNameLab_;
    std::shared_ptr<ui::Label> enterNameLab_;
    std::shared_ptr<ui::Label> timeLab_;
    std::shared_ptr<ui::Label> areaLab_;
    std::shared_ptr<ui::ImageView> tagImage_;
};
