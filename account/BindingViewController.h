#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>

class SMSCountdown;

namespace ui {
class Button;
class TextField;
} // namespace ui

// Told when a phone was bound on a binding screen opened with flag 1.
class BindingViewDelegate {
public:
    virtual ~BindingViewDelegate() = default;
    virtual void bindingPhoneDidSuccess() { }
};

// The one phone-binding screen: a number of the carrier, an SMS code of kind "3", and the bind.
// The opener chooses with flag where it returns to: 1 one screen back (telling the delegate of
// a binding), 0 the root after a binding and two screens down on back. Every service exchange
// runs on a worker under the progress overlay; its result reaches the screen on the main thread
// only while the screen exists. Main thread only.
class BindingViewController : public BaseViewController, public ui::TextFieldDelegate {
public:
    static constexpr int kNumberFieldTag = 100;
    static constexpr int kCodeFieldTag = 101;

    static std::shared_ptr<BindingViewController> create();
    ~BindingViewController() override;

    long long flag() const { return flag_; }
    void setFlag(long long flag) { flag_ = flag; }
    std::shared_ptr<BindingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BindingViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Nothing until the view loads.
    const std::shared_ptr<ui::TextField>& userNameField() const { return userNameField_; }
    const std::shared_ptr<ui::TextField>& codeField() const { return codeField_; }
    const std::shared_ptr<ui::Button>& aginBtn() const { return aginBtn_; }
    const std::shared_ptr<ui::Button>& sendBtn() const { return sendBtn_; }

    // Asks for the code on a worker; the button takes no tap while the request is out or the
    // countdown runs.
    void getValidCodeEvent();
    // Binds on a worker, then stores the fetched record. Ignored while a binding runs.
    void bindEvent();
    void PopViewController() override;
    void viewClickEvent();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden; the countdown ticks.
    void viewWillAppear(bool animated) override;
    // The countdown pauses.
    void viewDidDisappear(bool animated) override;

    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    std::shared_ptr<BindingViewController> self();

    long long flag_ = 0;
    std::weak_ptr<BindingViewDelegate> delegate_;

    std::shared_ptr<ui::TextField> userNameField_;
    std::shared_ptr<ui::TextField> codeField_;
    std::shared_ptr<ui::Button> aginBtn_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<SMSCountdown> countdown_;
    ServiceCall calls_;
};
