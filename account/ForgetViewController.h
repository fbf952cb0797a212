#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <optional>
#include <string>

class MaskedPasswordEntry;

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class TextField;
} // namespace ui

// "找回密码": step 1 asks for a code sent to the account (a phone number, or an e-mail address
// when it holds "@"); step 2 takes the code and a new password, typed into a masked entry, and
// resets the password, then returns to the sign-in screen. Every request runs on a worker under
// the activity cover; its result reaches the screen on the main thread only while it exists.
// Main thread only.
class ForgetViewController : public BaseViewController, public ui::TextFieldDelegate {
public:
    static constexpr int kUserNameFieldTag = 100;
    static constexpr int kCodeFieldTag = 101;
    static constexpr int kPasswordFieldTag = 102;
    static constexpr int kRealPasswordFieldTag = 103;

    static std::shared_ptr<ForgetViewController> create();
    ForgetViewController();
    ~ForgetViewController() override;

    // Views; nothing until the view loads.
    const std::shared_ptr<ui::TextField>& userNameField() const { return userNameField_; }
    const std::shared_ptr<ui::Button>& nextBtn() const { return nextBtn_; }
    const std::shared_ptr<ui::Label>& sendTips() const { return sendTips_; }
    const std::shared_ptr<ui::TextField>& codeField() const { return codeField_; }
    const std::shared_ptr<ui::Button>& aginBtn() const { return aginBtn_; }
    std::shared_ptr<ui::TextField> passwordField() const;
    std::shared_ptr<ui::TextField> realPwdField() const;
    const std::shared_ptr<ui::Button>& sendBtn() const { return sendBtn_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& sendPhoneActivityIndicator() const
    {
        return sendPhoneActivityIndicator_;
    }
    // 1 when the account holds "@" (e-mail), else 0 (phone); set by "下一步".
    int isPhoneType() const { return isPhoneType_; }
    // The new password as typed; nothing until its field is first touched.
    std::optional<std::string> password() const;

    // "下一步": the code request; "下一步" takes no tap while it is out.
    void nextEvent();
    // "重新发送": the same request again; it takes no tap while it is out.
    void sendAginEvent();
    // "提交": the checks, then the reset on a worker. Ignored while a reset runs.
    void sendEvent();
    // 2: the code, resend, password and submit show and the account and "下一步" hide; 1 the
    // reverse, with the cursor in the account field.
    void setViewType(int type);
    void viewClickEvent();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    ServiceCall::Overlay cover();
    void requestCode(const std::shared_ptr<ui::Button>& button, bool showsStep2);

    std::shared_ptr<ui::TextField> userNameField_;
    std::shared_ptr<ui::Button> nextBtn_;
    std::shared_ptr<ui::Label> sendTips_;
    std::shared_ptr<ui::TextField> codeField_;
    std::shared_ptr<ui::Button> aginBtn_;
    std::unique_ptr<MaskedPasswordEntry> passwordEntry_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<ui::ActivityIndicatorView> sendPhoneActivityIndicator_;

    std::string userName_;
    std::string validCode_;
    int isPhoneType_ = 0;
    ServiceCall calls_;
};
