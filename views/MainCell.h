#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// A one-row job entry: job name and time on the first line, company, place and salary on the
// second, in a row 60 points high. The lists fill the texts; the cell fixes fonts and colours.
// Main thread only.
class MainCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MainCell";
    static constexpr double kRowHeight = 60;

    static std::shared_ptr<MainCell> create(std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    MainCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::Label>& jobNameLab() const { return jobNameLab_; }
    const std::shared_ptr<ui::Label>& companyLab() const { return companyLab_; }
    const std::shared_ptr<ui::Label>& locationLab() const { return locationLab_; }
    const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }
    const std::shared_ptr<ui::Label>& salaryLab() const { return salaryLab_; }

private:
    std::shared_ptr<ui::Label> jobNameLab_;
    std::shared_ptr<ui::Label> companyLab_;
    std::shared_ptr<ui::Label> locationLab_;
    std::shared_ptr<ui::Label> timeLab_;
    std::shared_ptr<ui::Label> salaryLab_;
};
