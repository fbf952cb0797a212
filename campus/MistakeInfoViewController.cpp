/*
 * Shows a form for reporting wrong details of a campus entry and sends it with an optional
 * picture. Taps and typed text live in the views until the commit button is pressed; then the
 * choices become a number list, the form is checked, and the fields are gathered and handed to a
 * service call. The picture travels as a temporary file with a copy of its bytes in memory,
 * because the upload consumes the file and a failed send has to put it back. Success pops the
 * screen; failure leaves the form filled for another try.
 */
#include "campus/MistakeInfoViewController.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "service/RequestCall.h"
#include "service/UserRequest.h"

namespace {

const gfx::Color kTextGrey = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kMistakeInfoHighlight = gfx::Color::fromRgb255(63, 191, 190);

double mistakeInfoScreenWidth() { return ui::Screen::main().bounds().width(); }
double mistakeInfoScreenHeight() { return ui::Screen::main().bounds().height(); }
// An exact match, so a height above 568 takes the compact sizes and the editing shift just as a
// smaller one does.
bool mistakeTallScreen() { return mistakeInfoScreenHeight() == 568; }

std::optional<gfx::Image> mistakeInfoPicture(std::string_view name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
}

// Reads the skin number from the "UserData" record in the user defaults; a missing or null entry
// gives 0, which the picture names later treat as skin 1.
int storedSkin()
{
    const auto record = Common::objectFromUserDefaults("UserData");
    const auto* skin = fnd::member(record, "skin");
    return skin && !skin->is_null() ? static_cast<int>(fnd::intValue(*skin)) : 0;
}

} // namespace

std::shared_ptr<MistakeInfoViewController> MistakeInfoViewController::create()
{
    return std::make_shared<MistakeInfoViewController>();
}

// The position in `errorList_` is what the service receives: entry 0 goes out as option 1, entry 3
// as option 4. Reordering the texts therefore changes the meaning of the numbers sent.
MistakeInfoViewController::MistakeInfoViewController()
    : errorList_ { "虚假信息", "时间有误", "地点有误", "其       它" }
    , calls_(std::make_unique<ServiceCall>())
{
}

MistakeInfoViewController::~MistakeInfoViewController() = default;

// Needs the screen to be owned by a shared_ptr already, as `create()` arranges; it can't be used
// from the constructor. The delegates and weak captures are all made from it.
std::shared_ptr<MistakeInfoViewController> MistakeInfoViewController::self()
{
    return std::static_pointer_cast<MistakeInfoViewController>(shared_from_this());
}

// One fixed name, so a newly picked picture replaces the file of the one before and every clean-up
// can find it without remembering a path.
std::filesystem::path MistakeInfoViewController::GetTempPath() { return fnd::Sandbox::tmp() / kImageName; }

// Numbers the chosen options from 1 and ends each with a comma: {true, false, true, false} gives
// "1,3,". With nothing chosen the text is empty, which is what `checkForm` tests for.
std::string MistakeInfoViewController::optionsText(const std::vector<bool>& chosen)
{
    std::string text;
    for (std::size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i])
            text += std::to_string(i + 1) + ",";
    return text;
}

// Returns the message for the first rule broken, or nothing when the form may be sent. The content
// is measured after trimming, in UTF-16 units: "  abcd " counts as 4 and is refused, while 5 and
// 200 both pass.
std::optional<std::string> MistakeInfoViewController::checkForm(const std::string& options, const std::string& content,
                                                                const std::string& source)
{
    if (options.empty())
        return "请至少选择一项问题";
    const std::string text = fnd::trim(content);
    // The hint sits in the text view as ordinary text, so an untouched field reads back as `kHint`
    // and has to be refused like an empty one.
    if (text.empty() || content == kHint)
        return "请填写正确信息";
    const auto length = fnd::utf16Length(text);
    if (length < 5 || length > 200)
        return "正确信息字数在5~200个字之间";
    // The source is optional and measured as typed, without trimming: empty passes, 1 to 4 units
    // are refused, 5 to 200 pass.
    const auto sourceLength = fnd::utf16Length(source);
    if (sourceLength > 200)
        return "信息来源不得大于200个字";
    if (sourceLength > 0 && sourceLength < 5)
        return "信息来源不得小于5个字";
    return std::nullopt;
}

std::string MistakeInfoViewController::radioImageName() const
{
    return "radio_on_" + std::to_string(skinIndex_ == 0 ? 1 : skinIndex_);
}

void MistakeInfoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("有误信息上报"));
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    // Read once per load and kept for the radio and delete pictures chosen on later taps.
    skinIndex_ = storedSkin();
    const double width = mistakeInfoScreenWidth();
    // The handlers are held by views that the screen itself holds; a strong capture would form a
    // cycle and keep the screen alive after it is left.
    std::weak_ptr<MistakeInfoViewController> weakSelf = self();
    auto endEditing = ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->view()->endEditing(true);
    });
    // The inputs and buttons under it still take their taps.
    endEditing->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(endEditing);

    auto panel = ui::View::create({ 0, 74, width, 160 });
    panel->setBackgroundColor(gfx::Color::white());
    view()->addSubview(panel);
    questionLabel_ = ui::Label::create({ 20, 0, 280, 40 });
    questionLabel_->setFont(gfx::Font::helvetica(15));
    questionLabel_->setTextColor(kTextGrey);
    questionLabel_->setNumberOfLines(2);
    ui::AttributedString question("您发现" + campTalkName_ + "信息有什么问题?");
    // The name starts after the three characters of "您发现", and the range counts UTF-16 units: a
    // name of 4 units colours positions 3 to 6. The label is built just once, here, so
    // `campTalkName_` must be set before the view loads.
    question.setColor(kMistakeInfoHighlight, 3, fnd::utf16Length(campTalkName_));
    questionLabel_->setAttributedText(std::move(question));
    panel->addSubview(questionLabel_);
    for (std::size_t i = 0; i < errorList_.size(); ++i) {
        // Rows start at 40, 70, 100 and 130, so the fourth ends at 160, exactly the panel's
        // height. A fifth option would need a taller panel and a lower text view.
        auto button = ui::Button::create(ui::ButtonType::Custom, { 20, 40 + 30 * static_cast<double>(i), 80, 30 });
        button->setTitle(errorList_[i]);
        button->setTitleColor(kTextGrey);
        button->titleLabel()->setFont(gfx::Font::helvetica(14));
        button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        button->setTitleEdgeInsets({ 0, 20, 0, 0 });
        auto radio = ui::ImageView::create(gfx::Rect { 0, 5, 20, 20 });
        radio->setImage(mistakeInfoPicture("radio_off"));
        // The picture lies on top of the button; with its own interaction off, a tap on it still
        // reaches the button.
        radio->setUserInteractionEnabled(false);
        button->addSubview(radio);
        // The cast holds because this handler is attached to nothing but a `ui::Button`.
        button->addTarget(weakSelf, [weakSelf](ui::Control& control) {
            if (auto screen = weakSelf.lock())
                screen->errorBtnClick(static_cast<ui::Button&>(control));
        }, ui::ControlEvent::TouchUpInside);
        panel->addSubview(button);
        // Both lists grow together: the same index means the same option in `errorBtnClick` and,
        // plus one, in the numbers sent.
        errorBtnList_.push_back(button);
        radioViews_.push_back(radio);
    }

    // The two heights keep the picture button above the commit button. At 568 the text view ends
    // at 344, the source row starts at 354, and the picture spans 404 to 484, with commit at 518.
    // At a height of 480 the picture spans 364 to 424, with commit at 430.
    const double textHeight = mistakeTallScreen() ? 100 : 60;
    errorView_ = ui::TextView::create({ 0, 74 + 160 + 10, width, textHeight });
    errorView_->setBackgroundColor(gfx::Color::white());
    errorView_->setFont(gfx::Font::helvetica(14));
    errorView_->setTextColor(kTextGrey);
    errorView_->setText(kHint);
    errorView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
    view()->addSubview(errorView_);

    const double rowY = errorView_->frame().maxY() + 10;
    auto row = ui::View::create({ 0, rowY, width, 40 });
    row->setBackgroundColor(gfx::Color::white());
    view()->addSubview(row);
    auto sourceLabel = ui::Label::create({ 0, 0, 80, 40 });
    sourceLabel->setText(std::string("  信息来源："));
    sourceLabel->setFont(gfx::Font::helvetica(14));
    sourceLabel->setTextColor(kTextGrey);
    row->addSubview(sourceLabel);
    sourceField_ = ui::TextField::create({ 80, 0, width - 80, 40 });
    sourceField_->setFont(gfx::Font::helvetica(14));
    sourceField_->setTextColor(kTextGrey);
    sourceField_->setPlaceholder("请告诉我们信息来源地址哦");
    sourceField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    row->addSubview(sourceField_);

    const double pictureY = rowY + 40 + 10;
    auto pictureLabel = ui::Label::create({ 0, pictureY, 110, 20 });
    pictureLabel->setText(std::string("  信息来源图片："));
    pictureLabel->setFont(gfx::Font::helvetica(14));
    pictureLabel->setTextColor(kTextGrey);
    view()->addSubview(pictureLabel);
    const double side = mistakeTallScreen() ? 80 : 60;
    picBtn_ = ui::Button::create(ui::ButtonType::Custom, { 110, pictureY, side, side });
    picBtn_->setBackgroundImage(mistakeInfoPicture("addimg"));
    picBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->picBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(picBtn_);

    commitBtn_ = ui::Button::create(ui::ButtonType::Custom, { 20, mistakeInfoScreenHeight() - 50, 280, 40 });
    commitBtn_->setTitle(std::string("提交"));
    commitBtn_->setTitleColor(gfx::Color::white());
    commitBtn_->titleLabel()->setFont(gfx::Font::helveticaBold(18));
    commitBtn_->setBackgroundColor(Common::getBtnColor());
    commitBtn_->setCornerRadius(4);
    commitBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->commitBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(commitBtn_);
    initProgress();
}

void MistakeInfoViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // The view also disappears when something such as the full-screen picker covers it. Cleaning
    // up then would delete a picture that is still waiting to be sent, so only a real departure
    // goes on.
    if (!isMovingFromParentViewController())
        return;
    // Left without sending (or after the report went): the mistakeInfoPicture stays nowhere.
    calls_->cancelAll();
    fnd::FileManager::defaultManager().removeItem(GetTempPath());
}

// Options and editing.

void MistakeInfoViewController::errorBtnClick(ui::Button& button)
{
    // Each option toggles by itself and leaves the others alone, so several can be chosen at once.
    button.setSelected(!button.isSelected());
    for (std::size_t i = 0; i < errorBtnList_.size(); ++i)
        if (errorBtnList_[i].get() == &button)
            radioViews_[i]->setImage(mistakeInfoPicture(button.isSelected() ? radioImageName() : "radio_off"));
}

// The shift is relative to the current frame, so each begin must be matched by an end with the
// opposite amount: -50 then 50 brings the view back. An unmatched call would leave the screen
// displaced.
void MistakeInfoViewController::moveView(double dy)
{
    auto moved = view();
    ui::View::animate(0.2, [moved, dy] {
        auto frame = moved->frame();
        frame.origin.y += dy;
        moved->setFrame(frame);
    });
}

void MistakeInfoViewController::textViewDidBeginEditing(ui::TextView& textView)
{
    // Clears the hint so that typing starts from nothing; `textViewDidEndEditing` puts it back if
    // the field is left empty.
    if (textView.text() == kHint)
        textView.setText("");
    if (!mistakeTallScreen())
        moveView(-50);
}

void MistakeInfoViewController::textViewDidEndEditing(ui::TextView& textView)
{
    if (textView.text().empty())
        textView.setText(kHint);
    if (!mistakeTallScreen())
        moveView(50);
}

// The source row sits lower than the text view, so it moves by 100, and does so at every screen
// height.
void MistakeInfoViewController::textFieldDidBeginEditing(ui::TextField&) { moveView(-100); }

void MistakeInfoViewController::textFieldDidEndEditing(ui::TextField&) { moveView(100); }

// The mistakeInfoPicture.

void MistakeInfoViewController::picBtnClick()
{
    view()->endEditing(true);
    myActionSheet_ = ui::ActionSheet::create("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                             std::string("取消"), std::nullopt, { "拍照", "从相册选择" });
    myActionSheet_->showInView(view());
}

void MistakeInfoViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    if (buttonIndex == sheet.cancelButtonIndex())
        return;
    presentPicker(buttonIndex);
}

// Source 0 is the camera and 1 the photo library; any other number is ignored. A source the device
// lacks also ends here, without a message.
void MistakeInfoViewController::presentPicker(int source)
{
    const auto type = source == 0 ? ui::ImagePickerSourceType::Camera : ui::ImagePickerSourceType::PhotoLibrary;
    if (source != 0 && source != 1)
        return;
    if (!ui::ImagePickerController::isSourceTypeAvailable(type))
        return;
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(type);
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
    presentViewController(picker, true);
}

void MistakeInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                                   const ui::PickedMedia& media)
{
    std::weak_ptr<MistakeInfoViewController> weakSelf = self();
    // Taken out of `media` now, since the completion runs after the dismissal, when the reference
    // may no longer be valid.
    auto original = media.originalImage;
    picker.dismissViewController(true, [weakSelf, original] {
        auto screen = weakSelf.lock();
        if (!screen || !original)
            return;
        screen->sendOnePic(*original);
    });
}

// Prepares the picture for the next report; nothing is uploaded here. If encoding or writing fails
// it returns before touching any state, so an earlier choice stays as it was.
void MistakeInfoViewController::sendOnePic(const gfx::Image& image)
{
    auto jpeg = image.jpegData(0.5);
    if (!jpeg || !fnd::FileManager::defaultManager().writeAtomically(GetTempPath(), *jpeg))
        return;
    // The bytes stay in memory as well as on disk because the upload removes the file; a failed
    // report writes it again from here.
    imgData_ = std::move(jpeg);
    isUploadFile_ = 1;
    picBtn_->setBackgroundImage(image);
    if (cancelImageBtn_)
        cancelImageBtn_->removeFromSuperview();
    // Lies exactly over `picBtn_`, so while a picture is chosen a tap removes it instead of
    // opening the source sheet again.
    cancelImageBtn_ = ui::Button::create(ui::ButtonType::Custom, picBtn_->frame());
    cancelImageBtn_->setBackgroundImage(mistakeInfoPicture("delimg_" + std::to_string(skinIndex_ == 0 ? 1 : skinIndex_)));
    std::weak_ptr<MistakeInfoViewController> weakSelf = self();
    cancelImageBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->cancelImageBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(cancelImageBtn_);
}

// The temporary file may remain on disk, but with `isUploadFile_` at 0 the report leaves it out;
// the next pick overwrites it or leaving the screen removes it.
void MistakeInfoViewController::cancelImageBtnClick()
{
    picBtn_->setBackgroundImage(mistakeInfoPicture("addimg"));
    imgData_.reset();
    if (cancelImageBtn_)
        cancelImageBtn_->removeFromSuperview();
    cancelImageBtn_.reset();
    isUploadFile_ = 0;
}

// Sending.

void MistakeInfoViewController::commitBtnClick()
{
    if (sending_)
        return;
    std::vector<bool> chosen;
    for (const auto& button : errorBtnList_)
        chosen.push_back(button->isSelected());
    options_ = optionsText(chosen);
    if (auto problem = checkForm(options_, errorView_->text(), sourceField_->text())) {
        ui::AlertView::create("提示", *problem, {}, std::string("确定"))->show();
        return;
    }
    BdhDtmIShZYWTJbd();
}

// Sends `options_` as last stored and checks nothing itself, so `commitBtnClick` has to fill it
// and validate the form first.
void MistakeInfoViewController::BdhDtmIShZYWTJbd()
{
    view()->endEditing(true);
    // The views are read before the call starts, so the work below needs only `fields`. Content
    // and source go as typed, untrimmed, and a missing user id goes as an empty string.
    fnd::Value fields {
        { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") },
        { "campusId", campusId_ },
        { "options", options_ },
        { "content", errorView_->text() },
        { "source", sourceField_->text() },
    };
    // The field carries the file's path, not its bytes, so the file must still exist when the
    // upload runs.
    if (isUploadFile_ == 1)
        fields["imgs"] = GetTempPath().string();
    // Set before the call starts, so a second tap can't send the report twice; the completion
    // undoes both.
    sending_ = true;
    commitBtn_->setEnabled(false);
    calls_->start(
        *this, "report",
        [fields = std::move(fields)] {
            auto outcome = UserRequest::userUploadPhotoUrlOutcome(fields, AppConfig::serviceRoot() + kPath);
            // The mistakeInfoPicture has gone with the upload, whatever came of it.
            fnd::FileManager::defaultManager().removeItem(GetTempPath());
            return outcome;
        },
        [](MistakeInfoViewController& screen, RequestCall::Outcome outcome) {
            screen.sending_ = false;
            screen.commitBtn_->setEnabled(true);
            if (outcome.succeeded()) {
                ui::AlertView::create("正确", "添加成功!", {}, std::string("确定"))->show();
                if (auto navigation = screen.navigationController())
                    navigation->popViewController(true);
                return;
            }
            // The upload's file is gone by now, so a retry needs it written again. Both conditions
            // are tested because the picture can be removed while the report is under way.
            if (screen.isUploadFile_ == 1 && screen.imgData_)
                fnd::FileManager::defaultManager().writeAtomically(GetTempPath(), *screen.imgData_);
            // Only a service error carries a description worth showing; every other failure gets
            // the general network text.
            Common::alerViewTip(outcome.kind == RequestCall::Outcome::Kind::ServiceError ? outcome.description
                                                                                         : RequestCall::kNetworkErrorText);
        });
}
