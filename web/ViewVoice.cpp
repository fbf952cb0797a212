/*
 * A reply panel that sends either typed text or a held-to-talk recording for the item in
 * videoCode_. Text goes out as a tagged request whose reply ends in textSent. A recording runs
 * from didSpeakDown to didSpeakUp, then gotoSendVoice converts the WAV to MP3 off the main thread
 * and uploads it, ending in voiceSent. isCancel_ makes the rest of a hold count for nothing, and
 * voiceOut_ blocks new recordings until the last one has been settled. Recording box and progress
 * overlay lie on the application's first window, not in the panel, so the panel has to remove them
 * itself.
 */
#include "web/ViewVoice.h"

#include "app/AppDelegate.h"
#include "core/BaseContolUI.h"
#include "core/UserDataManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "service/CommonReques.h"
#include "web/RecordUnity.h"
#include "web/RecordVocie.h"
#include "web/VoiceConverter.h"

#include <filesystem>

namespace {

// Only the tag links the placeholder to later code: showPlaceholder finds it again through
// viewWithTag.
constexpr int kPlaceholderTag = 200;
constexpr int kVoiceTextTag = 0;
constexpr const char* kTextMethod = "/personal/pub/text";
constexpr const char* kSucceeded = "发布成功，审核中";
constexpr const char* kFailed = "发送失败";
constexpr double kSucceededSeconds = 2;
constexpr double kVoiceFailedSeconds = 1;
constexpr double kTextFailedSeconds = 2;
constexpr double kSendDelaySeconds = 0.5;

const gfx::Color kGreyTitle = gfx::Color::gray();

// The name is fixed, so each recording uses the same path. That is why a new hold must wait while
// voiceOut_ is set: it would record into the file still being converted.
std::string wavPath()
{
    return RecordUnity::getPathByFileNameOfType("/vocie", "wav");
}

std::string mp3Path()
{
    return RecordUnity::getPathByFileNameOfType("/vocie", "mp3");
}

// Counts as success only when mobileRespHeader holds a respCode of 2000; a missing header or code
// is a failure.
bool succeededReply(const fnd::Value& reply)
{
    const fnd::Value* header = fnd::member(reply, "mobileRespHeader");
    const fnd::Value* code = header ? fnd::member(*header, "respCode") : nullptr;
    return code && fnd::intValue(*code) == 2000;
}

// The flag alone is not enough: the user id goes into the upload's parameters, so an empty one
// counts as signed out.
bool signedIn()
{
    auto user = UserDataManager::sharedUserDataManager();
    return user->isLogin() && !user->getUserId().value_or("").empty();
}

} // namespace

std::shared_ptr<ViewVoice> ViewVoice::create(const gfx::Rect& frame)
{
    // build and observe take shared and weak pointers to the panel, which exist only once a
    // shared_ptr owns it. They therefore run here and not in the constructor; a panel made without
    // create has no controls and hears no notifications.
    auto panel = std::make_shared<ViewVoice>(frame);
    panel->build();
    panel->observe();
    return panel;
}

ViewVoice::ViewVoice(const gfx::Rect& frame) : ui::View(frame), viewVoiceRect_(frame) { }

ViewVoice::~ViewVoice()
{
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    if (timer_)
        timer_->invalidate();
    if (viewVoice_)
        viewVoice_->removeFromSuperview();
    if (upload_)
        upload_->cancel();
    // The overlay lives on the window: left there, it would cover the window for good.
    if (HUD_)
        HUD_->removeFromSuperview();
    // record_ stays set after a recording has ended, so stopRecrod can also reach a recorder that
    // was already stopped. The idle timer is given back here in case the panel goes in the middle
    // of a hold.
    if (record_) {
        record_->stopRecrod();
        ui::Application::shared().setIdleTimerDisabled(false);
    }
}

void ViewVoice::build()
{
    auto self = sharedSelf();
    const double width = frame().width();

    btnVoice_ = BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, self);
    btnVoice_->setFrame({5, 5, 35, 35});
    btnVoice_->setSelected(false);
    btnVoice_->setImage(BaseContolUI::packageImageNamed("喇叭1.png"), ui::ControlState::Normal);
    btnVoice_->setImage(BaseContolUI::packageImageNamed("2_03.png"), ui::ControlState::Selected);
    btnVoice_->setImageEdgeInsets({5, 5, 5, 5});
    std::weak_ptr<ViewVoice> weakSelf = self;
    btnVoice_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto panel = weakSelf.lock())
            panel->didSelctVoice();
    }, ui::ControlEvent::TouchUpInside);

    const gfx::Rect mode = btnVoice_->frame();
    // For a panel 320 wide the mode button ends at 40, so the text field starts at 45 and is 320 -
    // 40 - 80 = 200 wide. It ends at 245, and the send button takes 255 to 315, leaving 5 at the
    // edge.
    textContent_ = ui::TextView::create({mode.maxX() + 5, mode.minY(), width - mode.maxX() - 80, mode.height()});
    textContent_->setFont(gfx::Font::systemFont(16));
    textContent_->setBackgroundColor(gfx::Color::white());
    textContent_->setCornerRadius(3);
    textContent_->setClipsToBounds(true);
    textContent_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
    addSubview(textContent_);

    // The placeholder is a child of the text field, so it disappears with it when the panel
    // switches to voice.
    auto placeholder = BaseContolUI::getLableTextAndFontAndTextColorAndAnd(
        "请输入回复内容", 16, kGreyTitle, gfx::TextAlignment::Left, textContent_);
    placeholder->setFrame({5, 0, textContent_->frame().width() - 5, textContent_->frame().height()});
    placeholder->setTag(kPlaceholderTag);

    const gfx::Rect text = textContent_->frame();
    btnSpeak_ = BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
        std::nullopt, std::nullopt, gfx::Color::white(), "按住说话", kGreyTitle, self);
    // Lies over the text field and is 60 wider, reaching into the send button's place;
    // didSelctVoice hides both of those whenever this one shows.
    btnSpeak_->setFrame({text.minX(), text.minY(), text.width() + 60, text.height()});
    btnSpeak_->titleLabel()->setFont(gfx::Font::systemFont(15));
    btnSpeak_->setImage(BaseContolUI::packageImageNamed("1_03.png"), ui::ControlState::Normal);
    btnSpeak_->setHidden(true);
    btnSpeak_->setCornerRadius(3);
    btnSpeak_->setClipsToBounds(true);
    auto press = ui::LongPressGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto panel = weakSelf.lock())
            panel->longPressToDo(recognizer);
    });
    // A touch shorter than half a second does not begin the press, so it starts no recording.
    press->setMinimumPressDuration(0.5);
    btnSpeak_->addGestureRecognizer(press);

    btnSend_ = BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
        std::nullopt, std::nullopt, gfx::Color::fromRgb255(0, 195, 195), "发送", gfx::Color::white(), self);
    btnSend_->setFrame({text.maxX() + 10, mode.minY(), 60, mode.height()});
    btnSend_->setCornerRadius(3);
    btnSend_->setClipsToBounds(true);
    btnSend_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto panel = weakSelf.lock())
            panel->didSend();
    }, ui::ControlEvent::TouchUpInside);
}

void ViewVoice::observe()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<ViewVoice> weakSelf = sharedSelf();
    center.addObserver(weakSelf, ui::Keyboard::willShowNotification, [weakSelf](const fnd::Notification& note) {
        auto panel = weakSelf.lock();
        if (!panel)
            return;
        const double height = ui::Keyboard::frameFromUserInfo(note.userInfo, ui::Keyboard::frameEndKey).height();
        gfx::Rect moved = panel->frame();
        // Counted from the resting frame, not the current one, so repeated notifications do not
        // add up. With a resting y of 620, a keyboard of 216 gives 404, and one growing to 252
        // then gives 368.
        moved.origin.y = panel->viewVoiceRect_.minY() - height;
        panel->setFrame(moved);
    });
    center.addObserver(weakSelf, ui::Keyboard::willHideNotification, [weakSelf](const fnd::Notification&) {
        auto panel = weakSelf.lock();
        if (!panel)
            return;
        gfx::Rect back = panel->frame();
        back.origin.y = panel->viewVoiceRect_.minY();
        panel->setFrame(back);
    });
    // Going to the background drops a running recording unsent. resetData also sets isCancel_, so
    // lifting the finger afterwards sends nothing.
    center.addObserver(weakSelf, AppDelegate::kDidEnterBackGround, [weakSelf](const fnd::Notification&) {
        if (auto panel = weakSelf.lock())
            panel->resetData();
    });
}

// Needs calling after each change of the text: textViewDidChange does it for typing, textSent
// after emptying the field.
void ViewVoice::showPlaceholder()
{
    if (auto placeholder = textContent_->viewWithTag(kPlaceholderTag))
        placeholder->setHidden(!textContent_->text().empty());
}

void ViewVoice::textViewDidChange(ui::TextView&)
{
    showPlaceholder();
}

void ViewVoice::didSelctVoice()
{
    // The selected state of the button is the mode itself: selected means voice, with the speak
    // button in place of text field and send button.
    const bool toVoice = !btnVoice_->isSelected();
    btnVoice_->setSelected(toVoice);
    if (toVoice)
        endEditing(true);
    else
        textContent_->becomeFirstResponder();
    textContent_->setHidden(toVoice);
    btnSend_->setHidden(toVoice);
    btnSpeak_->setHidden(!toVoice);
}

// One hold passes through here several times. Began decides whether it records; once isCancel_ is
// true, Changed and Ended ignore the rest of the hold, until the next Began decides anew.
void ViewVoice::longPressToDo(ui::GestureRecognizer& press)
{
    switch (press.state()) {
    case ui::GestureRecognizerState::Began:
        // A message still on its way, or nobody to send it as: this hold records nothing.
        if (voiceOut_) {
            isCancel_ = true;
            return;
        }
        if (!signedIn()) {
            isCancel_ = true;
            if (auto deleget = deleget_.lock())
                deleget->viewVoiceNeedsSignIn();
            return;
        }
        isCancel_ = false;
        didSpeakDown();
        break;
    case ui::GestureRecognizerState::Changed:
        // Adding the button's top turns the finger's y into the panel's coordinates, so the hold
        // is cancelled only above the panel's upper edge. With the button at 5, a y of -5 gives 0
        // and goes on, while -6 gives -1 and cancels.
        if (!isCancel_ && press.locationInView(btnSpeak_.get()).y + btnSpeak_->frame().minY() < 0) {
            isCancel_ = true;
            resetData();
        }
        break;
    case ui::GestureRecognizerState::Ended:
        // Also keeps a recording from going out twice: when updateMeters has already ended it at
        // the time limit, resetData has set isCancel_ and lifting the finger does nothing more.
        if (!isCancel_)
            didSpeakUp();
        break;
    default:
        break;
    }
}

void ViewVoice::didSpeakDown()
{
    // Keeps the screen from locking while the person talks; resetData and the destructor switch
    // this back.
    ui::Application::shared().setIdleTimerDisabled(true);
    std::weak_ptr<ViewVoice> weakSelf = sharedSelf();
    // One tick a second, counted in recordNum_, which resetData put back to 0 after the previous
    // recording.
    timer_ = fnd::Timer::scheduled(1, true, [weakSelf](fnd::Timer&) {
        if (auto panel = weakSelf.lock())
            panel->updateMeters();
    });
    btnSpeak_->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    btnSpeak_->setTitle("松开发送");
    record_ = RecordVocie::create();
    record_->setFilePath(wavPath());
    record_->beginRecord();

    auto window = ui::Application::shared().firstWindow();
    // At most one recording box may lie on the window, so one left over is taken off before its
    // pointer is replaced.
    if (viewVoice_)
        viewVoice_->removeFromSuperview();
    viewVoice_ = BaseContolUI::getViewWithBackgroundSuperView(gfx::Color::black().withAlpha(0.5), window);
    viewVoice_->setFrame({0, 0, 130, 140});
    viewVoice_->setCornerRadius(5);
    viewVoice_->setClipsToBounds(true);
    if (window)
        viewVoice_->setCenter({window->bounds().midX(), window->bounds().midY()});
    auto picture = BaseContolUI::getImageviewWithImageSuperView("喇叭1.png", viewVoice_);
    picture->setFrame({25, 10, 80, 80});
    lableTie_ = BaseContolUI::getLableTextAndFontAndTextColorAndAnd(
        "正在录音...\n上滑取消录音", 12, gfx::Color::white(), gfx::TextAlignment::Center, viewVoice_);
    lableTie_->setNumberOfLines(0);
    lableTie_->setFrame({picture->frame().minX(), picture->frame().maxY(), picture->frame().width(), 50});
}

void ViewVoice::updateMeters()
{
    ++recordNum_;
    // The last ten ticks show the countdown: at kLastTick - 9 the label says 9, at kLastTick it
    // says 0. The tick after that sends the recording although the finger is still down, so a hold
    // records for about kLastTick + 1 seconds.
    if (recordNum_ > kLastTick - 10 && recordNum_ <= kLastTick && lableTie_)
        lableTie_->setText("录音倒计时" + std::to_string(kLastTick - recordNum_));
    if (recordNum_ == kLastTick + 1)
        didSpeakUp();
}

// Ends a recording without sending it and returns the speak button to rest. Cancelling, sending
// and going to the background all pass through here; the last can come with nothing recording, so
// recorder, box and timer are each checked first.
void ViewVoice::resetData()
{
    ui::Application::shared().setIdleTimerDisabled(false);
    btnSpeak_->setBackgroundColor(gfx::Color::white());
    btnSpeak_->setTitle("按住说话");
    if (record_)
        record_->stopRecrod();
    recordNum_ = 0;
    isCancel_ = true;
    if (viewVoice_)
        viewVoice_->removeFromSuperview();
    viewVoice_.reset();
    lableTie_.reset();
    if (timer_)
        timer_->invalidate();
    timer_.reset();
}

void ViewVoice::didSpeakUp()
{
    // Must come first: it stops the recorder, so nothing more is recorded into the file that
    // gotoSendVoice converts.
    resetData();
    // Set before the delay begins, so that a new hold within that half second cannot start
    // recording over this message.
    voiceOut_ = true;
    shoeHud("正在上传录音");
    std::weak_ptr<ViewVoice> weakSelf = sharedSelf();
    fnd::RunLoop::main().performAfter(kSendDelaySeconds, weakSelf, [weakSelf] {
        if (auto panel = weakSelf.lock())
            panel->gotoSendVoice();
    });
}

void ViewVoice::gotoSendVoice()
{
    voiceOut_ = true;
    // Read on the main thread and copied into the background work, which then touches no member of
    // the panel.
    const fnd::Value parameter{{"userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("")},
                               {"micode", videoCode_},
                               {"format", "mp3"}};
    std::weak_ptr<ViewVoice> weakSelf = sharedSelf();
    fnd::DispatchQueue::global().async([weakSelf, parameter] {
        const bool converted = VoiceConverter::toMp3And(wavPath(), mp3Path());
        // Back to the main thread before the panel is used again. The weak pointer lets the panel
        // go during the conversion, in which case nothing is uploaded.
        fnd::DispatchQueue::main().async([weakSelf, parameter, converted] {
            auto panel = weakSelf.lock();
            if (!panel)
                return;
            if (!converted) {
                // Failures must end in voiceSent too, since it alone clears voiceOut_; a path that
                // skipped it would leave the panel refusing every later hold.
                panel->voiceSent(false);
                return;
            }
            const std::string envelope = fnd::jsonText(CommonReques::requestParaAnd(parameter));
            auto client = CommonReques::newOperationManager();
            // The form sets its own multipart type.
            client->setRequestSerializer(net::RequestSerializer::plain());
            client->requestSerializer().setTimeoutInterval(CommonReques::kUploadTimeOutSeconds);
            // Kept so that the destructor can cancel an upload still under way.
            panel->upload_ = client->post(
                "", fnd::Value{{"json", envelope}},
                [envelope](net::FormData& form) {
                    form.addFile("file", mp3Path(), "vocie.mp3", "audio/mpeg");
                    form.addField("json", envelope);
                },
                [weakSelf](const fnd::Value& reply) {
                    if (auto panel = weakSelf.lock())
                        panel->voiceSent(succeededReply(reply));
                },
                [weakSelf](const net::Error&) {
                    if (auto panel = weakSelf.lock())
                        panel->voiceSent(false);
                });
        });
    });
}

// The common end of conversion failure, upload failure and reply. It allows the next recording and
// turns the progress overlay into the result, shown for 2 seconds on success and 1 on failure.
void ViewVoice::voiceSent(bool succeeded)
{
    voiceOut_ = false;
    upload_.reset();
    endEditing(true);
    showTextAfterDelay(succeeded ? kSucceeded : kFailed, succeeded ? kSucceededSeconds : kVoiceFailedSeconds);
}

void ViewVoice::didSend()
{
    // While one text is still waiting for its reply, further taps do nothing, so the same reply is
    // not sent twice.
    if (textRequests_.waiting(kVoiceTextTag))
        return;
    if (textContent_->text().empty()) {
        ui::AlertView::create("提示", "请输入回复内容", {}, "确定")->show();
        return;
    }
    shoeHud("正在发送");
    textRequests_.send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedSelf()), kVoiceTextTag, kTextMethod,
                       fnd::Value{{"content", textContent_->text()}, {"micode", videoCode_}});
}

void ViewVoice::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // A request that settle does not accept is ignored, leaving field and overlay as they are.
    if (!textRequests_.settle(*request, true))
        return;
    const auto reply = fnd::parseJson(request->responseString());
    // A reply that is not JSON counts as a failed send, just like one with another code.
    textSent(reply && succeededReply(*reply));
}

void ViewVoice::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (textRequests_.settle(*request, false))
        textSent(false);
}

void ViewVoice::textSent(bool succeeded)
{
    showTextAfterDelay(succeeded ? kSucceeded : kFailed, succeeded ? kSucceededSeconds : kTextFailedSeconds);
    // On failure the text stays in the field, so the person can send it again without retyping.
    if (succeeded) {
        textContent_->setText("");
        showPlaceholder();
    }
    endEditing(true);
}

// Hands the call on to the delegate, which is held weakly; with none left nothing happens.
void ViewVoice::resetWebView()
{
    if (auto deleget = deleget_.lock())
        deleget->resetWebView();
}

void ViewVoice::shoeHud(const std::string& text)
{
    auto window = ui::Application::shared().firstWindow();
    // The overlay is created once and reused. It needs a window, so without one at the first call
    // there is nothing to show, and callers must expect HUD_ to be empty.
    if (!HUD_ && window)
        HUD_ = ui::ProgressHUD::create(window);
    if (!HUD_)
        return;
    // Added again on each call, because the overlay may have left the window since it was last
    // shown.
    if (window)
        window->addSubview(HUD_);
    HUD_->setMode(ui::ProgressHUDMode::Indeterminate);
    HUD_->setLabelText(text);
    HUD_->show(true);
}

void ViewVoice::showTextAfterDelay(const std::string& text, double seconds)
{
    // An overlay still on the window is reused, so progress changes into the message in place.
    // Otherwise shoeHud puts one up first, and its spinner mode is replaced just below.
    if (!HUD_ || !HUD_->superview()) {
        shoeHud(text);
        if (!HUD_)
            return;
    }
    HUD_->setMode(ui::ProgressHUDMode::Text);
    HUD_->setLabelText(text);
    HUD_->show(true);
    HUD_->hide(true, seconds);
}

void ViewVoice::hidHud()
{
    if (HUD_)
        HUD_->hide(true);
}

// Gives -1 when the size cannot be read, for instance for a missing file, so 0 means a file that
// exists and is empty. The error_code form reports such failures without throwing.
long long ViewVoice::getFileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<long long>(size);
}
