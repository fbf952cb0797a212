#pragma once

#include "platform/foundation/Value.h"
#include "views/TickListViewController.h"

#include <memory>
#include <string>

class CommonBackBtn;

// Told the sex a person picked.
class selectSexDelegate {
public:
    virtual ~selectSexDelegate() = default;
    // The row's title: "男" or "女".
    virtual void setSelectSex(const std::string& /*title*/) { }
};

// "性别": the rows "男" and "女". A tap hands the row's title to the delegate and pops the
// screen; without a delegate a tap does nothing; the back item leaves without a choice.
// Main thread only.
class SexViewController : public TickListViewController {
public:
    static std::shared_ptr<SexViewController> create();
    SexViewController();

    std::shared_ptr<selectSexDelegate> touchdelegate() const { return touchdelegate_.lock(); }
    // Held weakly: an opener that has gone is never called.
    void setTouchdelegate(std::weak_ptr<selectSexDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    // 0 marks "男", 1 marks "女"; any other value marks neither.
    void setSex(long long sex) { markRow(sex); }
    // Rows {"title", "isSelect"}.
    const fnd::Value& sexList() const { return rows(); }
    const std::shared_ptr<CommonBackBtn>& backBtn() const { return backBtn_; }

    void viewDidLoad() override;

private:
    bool handChoice(int row) override;

    std::weak_ptr<selectSexDelegate> touchdelegate_;
    std::shared_ptr<CommonBackBtn> backBtn_;
};
