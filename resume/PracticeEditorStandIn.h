#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The practice editors that are not built yet: each shows its title and keeps what its opener
// set, with the calls in the order they came ("setPracticeItem", "setPracticeId",
// "setIsPicModify", "setNavTitle", "loadData").
class PracticeEditorStandIn : public BaseViewController {
public:
    const fnd::Value& practiceItem() const { return practiceItem_; }
    void setPracticeItem(fnd::Value item);
    const std::optional<std::string>& practiceId() const { return practiceId_; }
    void setPracticeId(std::optional<std::string> practiceId);
    bool isPicModify() const { return isPicModify_; }
    void setIsPicModify(bool modify);
    void setNavTitle(const std::string& title);
    void loadData();
    const std::vector<std::string>& calls() const { return calls_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    explicit PracticeEditorStandIn(std::string title);

private:
    fnd::Value practiceItem_;
    std::optional<std::string> practiceId_;
    bool isPicModify_ = false;
    std::vector<std::string> calls_;
};
