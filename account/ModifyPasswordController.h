#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/ui/TextFieldDelegate.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class MaskedPasswordEntry;

namespace ui {
class Button;
class Label;
class TextField;
} // namespace ui

// "修改密码": the current, the new and the confirmed password, each typed into a masked entry,
// and the button that sends the change. The change runs on a worker under the progress overlay;
// success returns to the security list, a refusal keeps the passwords. Main thread only.
class ModifyPasswordController : public BaseViewController, public ui::TextFieldDelegate {
public:
    static constexpr int kCurrentFieldTag = 100;
    static constexpr int kUpdateFieldTag = 101;
    static constexpr int kConfirmFieldTag = 102;
    static constexpr int kHiddenTagOffset = 3;

    static std::shared_ptr<ModifyPasswordController> create();
    ModifyPasswordController();
    ~ModifyPasswordController() override;

    // Nothing until the view loads.
    const std::shared_ptr<ui::Label>& sendTips() const { return sendTips_; }
    std::shared_ptr<ui::TextField> currentPasswordField() const;
    std::shared_ptr<ui::TextField> updatePasswordField() const;
    std::shared_ptr<ui::TextField> confirmPasswordField() const;
    std::shared_ptr<ui::TextField> realCurrentPasswordField() const;
    std::shared_ptr<ui::TextField> realUpdatePasswordField() const;
    std::shared_ptr<ui::TextField> realConfirmPasswordField() const;
    const std::shared_ptr<ui::Button>& sendBtn() const { return sendBtn_; }
    // The passwords as typed; nothing until their field is first touched.
    std::optional<std::string> currentPassword() const;
    std::optional<std::string> updatePassword() const;
    std::optional<std::string> confirmPassword() const;

    // "修改密码": the checks, then the change on a worker. Ignored while a change runs.
    void ModifyPasswordEvent();
    void viewClickEvent();

    void viewDidLoad() override;

    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    // The entry of a visible (100-102) or hidden (103-105) field's tag; null for another.
    MaskedPasswordEntry* entryFor(int tag) const;

    std::shared_ptr<ui::Label> sendTips_;
    std::array<std::unique_ptr<MaskedPasswordEntry>, 3> entries_;
    std::shared_ptr<ui::Button> sendBtn_;
    ServiceCall calls_;
};
