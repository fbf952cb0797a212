#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class NearbyJob;
class SearchJob;

namespace ui {
class ImageView;
class Label;
}

// A job row 75 points high: the job name with its type badge, the "验" badge of a verified
// company and the applied mark behind it, the salary at the right, then the company, then the
// place with the time or distance at the right. Every fill sets or clears all three marks, so
// a reused row never keeps a mark of the record it showed before. Main thread only.
class EntJobViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EntJobViewCell";
    // The company lists ask for the same cell under their own identifier.
    static constexpr const char* kCompanyReuseIdentifier = "EntJobCell";
    static constexpr double kRowHeight = 75;
    // The font size the job name is drawn and measured at.
    static constexpr double kJobNameFontSize = 16;

    static std::shared_ptr<EntJobViewCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    EntJobViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // The search screen's rows (results, interest jobs, the recommended list): `place` is the
    // hit's address or the screen's city name; shows "验" and the applied mark.
    void fillSearchJob(const SearchJob& job, const std::string& place);
    // The nearby lists: the address and the distance text; never "验" nor the applied mark.
    void fillNearbyJob(const NearbyJob& job);
    // The company lists, from a reply dictionary ("jobName", "entName", "entAddress",
    // "inValidTime", "minSalary", "maxSalary"): no type badge, no "验", no applied mark.
    void fillCompanyJob(const fnd::Value& job);

    const std::shared_ptr<ui::Label>& jobName() const { return jobName_; }
    const std::shared_ptr<ui::Label>& entName() const { return entName_; }
    const std::shared_ptr<ui::Label>& adress() const { return adress_; }
    const std::shared_ptr<ui::Label>& time() const { return time_; }
    const std::shared_ptr<ui::Label>& salary() const { return salary_; }
    const std::shared_ptr<ui::ImageView>& tagImage() const { return tagImage_; }
    const std::shared_ptr<ui::Label>& checkTag() const { return checkTag_; }
    const std::shared_ptr<ui::ImageView>& isAppliedImageView() const { return isAppliedImageView_; }

private:
    void fillTexts(const std::string& name, const std::string& company, const std::string& place,
                   const std::string& time, long long minSalary, long long maxSalary);
    // Places the type badge behind the title and shows the picture of `type` (none for a code
    // other than 1 to 3).
    void placeTypeBadge(long long type);
    void placeMarks(const fnd::Value& entId, const fnd::Value& isapplied);
    void hideMarks();

    std::shared_ptr<ui::Label> jobName_;
    std::shared_ptr<ui::Label> entName_;
    std::shared_ptr<ui::Label> adress_;
    std::shared_ptr<ui::Label> time_;
    std::shared_ptr<ui::Label> salary_;
    std::shared_ptr<ui::ImageView> tagImage_;
    std::shared_ptr<ui::Label> checkTag_;
    std::shared_ptr<ui::ImageView> isAppliedImageView_;
};
