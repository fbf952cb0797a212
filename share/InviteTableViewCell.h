#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// One invitation record: who invited whom, and when. Main thread only.
class InviteTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InviteCell";

    // Cells are made here: the constructor leaves the labels out.
    static std::shared_ptr<InviteTableViewCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    InviteTableViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // "已被 %@ 成功邀请" when the record's "inviteType" reads 1, else "已邀请 %@"; both labels
    // are set anew.
    void fill(const fnd::Value& record);
    static std::string contentText(const fnd::Value& record);

    const std::shared_ptr<ui::Label>& contentLab() const { return contentLab_; }
    const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }

private:
    // Views join the cell once it is owned.
    void addLabels();

    std::shared_ptr<ui::Label> contentLab_;
    std::shared_ptr<ui::Label> timeLab_;
};
