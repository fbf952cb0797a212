#pragma once

#include "core/BaseViewController.h"

#include <memory>

// Told when a phone was bound on a binding screen opened with flag 1.
class BindingViewDelegate {
public:
    virtual ~BindingViewDelegate() = default;
    virtual void bindingPhoneDidSuccess() { }
};

// The one phone-binding screen.
class BindingViewController : public BaseViewController {
public:
    static std::shared_ptr<BindingViewController> create();

    long long flag() const { return flag_; }
    void setFlag(long long flag) { flag_ = flag; }
    std::shared_ptr<BindingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BindingViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    long long flag_ = 0;
    std::weak_ptr<BindingViewDelegate> delegate_;
};
