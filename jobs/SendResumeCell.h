#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
}

// A row of the batch list, 75 points high: the check box, the job name with its type badge
// and the applied mark behind it, the company and the address. Every fill sets all marks, so a
// reused row keeps nothing of the entry it showed before. Main thread only.
class SendResumeCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SendResumeCell";
    static constexpr double kRowHeight = 75;
    static constexpr double kJobNameFontSize = 16;

    static std::shared_ptr<SendResumeCell> create();
    SendResumeCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // `entry` is a job entry of the list ("name", "entName", "address", "workMode",
    // "applied"); `ticked` whether it is chosen.
    void fill(const fnd::Value& entry, bool ticked);

    // Where the badge starts behind a job name of `nameWidth` points drawn from `nameX`.
    static double badgeX(double nameX, double nameWidth);

    const std::shared_ptr<ui::Label>& jobNameLab() const { return jobNameLab_; }
    const std::shared_ptr<ui::Label>& entNameLab() const { return entNameLab_; }
    const std::shared_ptr<ui::Label>& adressLab() const { return adressLab_; }
    const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }
    const std::shared_ptr<ui::ImageView>& tagImage() const { return tagImage_; }
    const std::shared_ptr<ui::ImageView>& throwdImage() const { return throwdImage_; }

private:
    std::shared_ptr<ui::Label> jobNameLab_;
    std::shared_ptr<ui::Label> entNameLab_;
    std::shared_ptr<ui::Label> adressLab_;
    std::shared_ptr<ui::Button> selectBtn_;
    std::shared_ptr<ui::ImageView> tagImage_;
    std::shared_ptr<ui::ImageView> throwdImage_;
};
