#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// One system message in the list: its title (black while unread), its date and its summary.
// Main thread only.
class MessageNotifyCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MessageNotifyCell";
    // Kinds of `linkType`.
    static constexpr long long kApplicationKind = 3;
    static constexpr long long kPlainKind = 4;

    static std::shared_ptr<MessageNotifyCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    MessageNotifyCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // Shows `message` and remembers its id and kind; every label is set anew.
    void fill(const fnd::Value& message);
    // Black while the message's `isReaded` reads 0, light grey once read.
    void colourTitle(const fnd::Value& message);

    // Points: the summary's height in the row's info font at the info width.
    static double summaryHeight(const fnd::Value& message);
    // The row: the whole summary's height plus 60.
    static double rowHeight(const fnd::Value& message);
    // What the row shows of the summary: a plain notice only up to its first "，".
    static std::string shownSummary(const fnd::Value& message);

    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::Label>& dateLab() const { return dateLab_; }
    const std::shared_ptr<ui::Label>& infoLab() const { return infoLab_; }
    const std::string& messageId() const { return messageId_; }
    long long messageType() const { return messageType_; }

private:
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::Label> dateLab_;
    std::shared_ptr<ui::Label> infoLab_;
    std::string messageId_;
    long long messageType_ = 0;
};
