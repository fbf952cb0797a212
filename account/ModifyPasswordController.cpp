/*
 * Builds a form of three password entries and sends a password change from it. Each entry pairs a
 * visible field with a hidden one; the text field delegate methods find the entry by the field's
 * tag and leave the decision to it. The button handler reads the texts back from the entries,
 * checks them and hands copies to a worker, whose result returns to the screen as an alert and, on
 * success, a pop. viewDidLoad() has to run first, because it fills entries_, on which the
 * accessors and delegate methods rely.
 */
#include "account/ModifyPasswordController.h"

#include "account/AccountFormViews.h"
#include "account/RegisterViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "service/UserRequest.h"
#include "views/MaskedPasswordEntry.h"

#include <utility>

namespace {

void modifyPasswordAlert(std::string title, std::string message)
{
    ui::AlertView::create(std::move(title), std::move(message), {}, std::string("确定"))->show();
}

} // namespace

std::shared_ptr<ModifyPasswordController> ModifyPasswordController::create()
{
    return std::make_shared<ModifyPasswordController>();
}

// Both are defaulted here and not in the header, because destroying the unique_ptr elements of
// entries_ needs the complete MaskedPasswordEntry, which the header only forward-declares.
ModifyPasswordController::ModifyPasswordController() = default;
ModifyPasswordController::~ModifyPasswordController() = default;

void ModifyPasswordController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The callbacks below are held by views that belong to this screen, so they capture a weak
    // pointer; a strong one would let the screen keep itself alive.
    std::weak_ptr<ModifyPasswordController> weakSelf = std::static_pointer_cast<ModifyPasswordController>(sharedBase());
    // Frames for systems before 7 sit 64 points higher, under a bar that is not see-through.
    const double lift = fnd::Device::current().systemVersionNumber() >= 7 ? 0 : 64;

    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    AccountFormViews::onTap(*view(), weakSelf, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->viewClickEvent();
    });

    setTitle(std::string("修改密码"));
    initNavBar();
    setBackBtmTitle("安全隐私");

    // With y at 74 the label starts 10 points below a 64-point bar; before system 7 the lift moves
    // it to y 10, which keeps the same gap.
    sendTips_ = ui::Label::create({8, 74 - lift, 320, 20});
    sendTips_->setText("密码至少6位");
    sendTips_->setFont(gfx::Font::helvetica(15));
    sendTips_->setTextAlignment(gfx::TextAlignment::Left);
    sendTips_->setBackgroundColor(gfx::Color::clear());
    view()->addSubview(sendTips_);

    struct Visible {
        double y;
        const char* placeholder;
        const char* picture;
        gfx::Rect pictureFrame;
    };
    const std::array<Visible, 3> visible = {{
        {98, "请输入原密码", "ico_input_name", {10, 0, 20, 20}},
        {142, "请输入新密码", "ico_input_code", {10, 0, 14.5, 22.5}},
        {186, "请确认新密码", "ico_input_code", {10, 0, 14.5, 22.5}},
    }};
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // The tags run 100, 101, 102 for the visible fields and, with the offset of 3, 103, 104,
        // 105 for the hidden ones. The offset has to be at least the number of entries, or the two
        // ranges would overlap and entryFor() could not tell them apart.
        const int tag = kCurrentFieldTag + static_cast<int>(i);
        auto field = AccountFormViews::field({5, visible[i].y - lift, 310, 44}, visible[i].placeholder, tag,
                                             visible[i].picture, visible[i].pictureFrame);
        field->setSecureTextEntry(true);
        field->setDelegate(weakSelf);
        view()->addSubview(field);
        entries_[i] = std::make_unique<MaskedPasswordEntry>(field, tag + kHiddenTagOffset);
    }
    // The hidden fields need the delegate too: their edits are what
    // textFieldShouldChangeCharactersInRange() passes to the entries.
    for (const auto& entry : entries_) {
        entry->hiddenField()->setDelegate(weakSelf);
        view()->addSubview(entry->hiddenField());
    }

    sendBtn_ = AccountFormViews::blueButton({5, 250 - lift, 310, 44}, "修改密码");
    sendBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->ModifyPasswordEvent();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(sendBtn_);

    initProgress();
}

// Turns a tag into an index: 101 gives 1 and so entry 1, while 104 gives 4, which is in the hidden
// range, and less 3 is entry 1 again. The pointer is borrowed from entries_, and is null for a
// valid tag as well until viewDidLoad() has built the entries.
MaskedPasswordEntry* ModifyPasswordController::entryFor(int tag) const
{
    const int index = tag - kCurrentFieldTag;
    if (index >= 0 && index < 3)
        return entries_[static_cast<std::size_t>(index)].get();
    if (index >= kHiddenTagOffset && index < kHiddenTagOffset + 3)
        return entries_[static_cast<std::size_t>(index - kHiddenTagOffset)].get();
    return nullptr;
}

std::shared_ptr<ui::TextField> ModifyPasswordController::currentPasswordField() const
{
    // The array has its three slots from construction on, but they are null until the view loads,
    // hence the test here and in the accessors below.
    return entries_[0] ? entries_[0]->visibleField() : nullptr;
}

std::shared_ptr<ui::TextField> ModifyPasswordController::updatePasswordField() const
{
    return entries_[1] ? entries_[1]->visibleField() : nullptr;
}

std::shared_ptr<ui::TextField> ModifyPasswordController::confirmPasswordField() const
{
    return entries_[2] ? entries_[2]->visibleField() : nullptr;
}

std::shared_ptr<ui::TextField> ModifyPasswordController::realCurrentPasswordField() const
{
    return entries_[0] ? entries_[0]->hiddenField() : nullptr;
}

std::shared_ptr<ui::TextField> ModifyPasswordController::realUpdatePasswordField() const
{
    return entries_[1] ? entries_[1]->hiddenField() : nullptr;
}

std::shared_ptr<ui::TextField> ModifyPasswordController::realConfirmPasswordField() const
{
    return entries_[2] ? entries_[2]->hiddenField() : nullptr;
}

// The text comes from the entry and not from a field, so callers need not know which of the two
// fields holds what was typed. A missing entry and an entry without a text both give nullopt.
std::optional<std::string> ModifyPasswordController::currentPassword() const
{
    return entries_[0] ? entries_[0]->text() : std::nullopt;
}

std::optional<std::string> ModifyPasswordController::updatePassword() const
{
    return entries_[1] ? entries_[1]->text() : std::nullopt;
}

std::optional<std::string> ModifyPasswordController::confirmPassword() const
{
    return entries_[2] ? entries_[2]->text() : std::nullopt;
}

bool ModifyPasswordController::textFieldShouldBeginEditing(ui::TextField& field)
{
    const int tag = field.tag();
    // Only the visible fields ask their entry; a hidden field may begin editing at once. The
    // result of entryFor() is used unchecked, since fields with these tags are made together with
    // their entries.
    if (tag >= kCurrentFieldTag && tag <= kConfirmFieldTag)
        return entryFor(tag)->visibleShouldBeginEditing();
    return true;
}

bool ModifyPasswordController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                      const std::string& replacement)
{
    const int tag = field.tag();
    // This is the mirror of the test above: only tags 103 to 105 are handed on, and a change in
    // another field is let through.
    if (tag >= kCurrentFieldTag + kHiddenTagOffset && tag <= kConfirmFieldTag + kHiddenTagOffset)
        return entryFor(tag)->hiddenShouldChange(range, replacement);
    return true;
}

bool ModifyPasswordController::textFieldShouldReturn(ui::TextField&)
{
    viewClickEvent();
    return false;
}

void ModifyPasswordController::viewClickEvent()
{
    for (const auto& entry : entries_) {
        // Only the hidden fields give up the keyboard. The null test lets this run before the view
        // has loaded.
        if (entry)
            entry->hiddenField()->resignFirstResponder();
    }
}

void ModifyPasswordController::ModifyPasswordEvent()
{
    // The key is the same one given to start() below, so a second tap during a running change ends
    // here.
    if (calls_.running("change"))
        return;
    const auto current = currentPassword();
    const auto updated = updatePassword();
    const auto confirmed = confirmPassword();
    // Each optional is tested before it is dereferenced, and the empty texts are sorted out here
    // so that the rule check below gets only real input.
    if (!current || current->empty() || !updated || updated->empty() || !confirmed || confirmed->empty()) {
        modifyPasswordAlert("错误", "请输入完整。");
        return;
    }
    // The rule is applied to the two new texts; the current password only has to be non-empty and
    // goes to the service as typed.
    if (!Common::validatePassword(*updated) || !Common::validatePassword(*confirmed)) {
        modifyPasswordAlert("提示", RegisterViewController::kPasswordRuleText);
        return;
    }
    const std::string userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    struct Changed {
        // The result counts as a refusal until the service call has set a status; zero and above
        // is success.
        long long status = -1;
        std::string error;
    };
    // The worker part captures copies of the texts and the user id and touches nothing of the
    // screen; the second function gets the screen as an argument and does the interface work.
    calls_.start(
        *this, "change",
        [userId, current = *current, updated = *updated, confirmed = *confirmed] {
            Changed changed;
            changed.status = UserRequest::userPasswordUpdateWithUserIdOldPasswordNewPasswordConfirmPassword(
                userId, current, updated, confirmed);
            // The message is read from the shared manager right after the call it belongs to, and
            // travels to the alert inside the result.
            if (changed.status < 0)
                changed.error = UserDataManager::sharedUserDataManager()->getErrMsg();
            return changed;
        },
        [](ModifyPasswordController& screen, Changed changed) {
            if (changed.status < 0) {
                modifyPasswordAlert("提示", changed.error);
                return;
            }
            modifyPasswordAlert("正确", "修改密码成功!");
            screen.PopViewController();
        });
}
