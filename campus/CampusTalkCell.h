#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// A row of the campus list's career talks and job fairs: the name, the time line and the
// place line over a 1-point separator along the row's bottom. Main thread only.
class CampusTalkCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "campusTalkCell";

    static std::shared_ptr<CampusTalkCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    CampusTalkCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::Label>& nameLab() const { return nameLab_; }
    const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }
    const std::shared_ptr<ui::Label>& locationLab() const { return locationLab_; }
    const std::shared_ptr<ui::ImageView>& line() const { return line_; }

    // Sets every text, so that a reused row keeps nothing of the one it showed before.
    void fill(std::string name, std::string time, std::string location);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> nameLab_;
    std::shared_ptr<ui::Label> timeLab_;
    std::shared_ptr<ui::Label> locationLab_;
    std::shared_ptr<ui::ImageView> line_;
};
