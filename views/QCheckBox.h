#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"

#include <memory>

class QCheckBox;

// Told when a check box changes, by a tap or by setChecked with a new value.
class QCheckBoxDelegate {
public:
    virtual ~QCheckBoxDelegate() = default;
    virtual void didSelectedCheckBoxChecked(QCheckBox& /*checkBox*/, bool /*checked*/) { }
};

// A check box: a 15-point box picture at the left, the title 20 points in. The checked state
// mirrors the button's selected state. Main thread only.
class QCheckBox : public ui::Button {
public:
    static constexpr double kBoxSize = 15;
    static constexpr double kTitleLeft = 20;

    // The delegate is not owned.
    static std::shared_ptr<QCheckBox> initWithDelegate(std::weak_ptr<QCheckBoxDelegate> delegate);
    QCheckBox();

    bool checked() const { return checked_; }
    // Tells the delegate only when the value changes.
    void setChecked(bool checked);

    std::shared_ptr<QCheckBoxDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QCheckBoxDelegate> delegate) { delegate_ = std::move(delegate); }
    // A free slot for the owner.
    const fnd::Value& userInfo() const { return userInfo_; }
    void setUserInfo(fnd::Value userInfo) { userInfo_ = std::move(userInfo); }

    std::string className() const override { return "QCheckBox"; }

private:
    void checkboxBtnChecked();
    void tellDelegate();

    std::weak_ptr<QCheckBoxDelegate> delegate_;
    bool checked_ = false;
    fnd::Value userInfo_;
};
