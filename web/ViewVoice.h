#pragma once

#include "core/TaggedRequests.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class RecordVocie;

namespace fnd {
class Timer;
}
namespace net {
class HttpRequest;
}
namespace ui {
class Button;
class GestureRecognizer;
class Label;
class ProgressHUD;
class TextView;
}

// What the reply panel asks of the page that hosts it.
class ViewVoiceDeleget {
public:
    virtual ~ViewVoiceDeleget() = default;
    // Loads the page's last address again.
    virtual void resetWebView() = 0;
    // A voice reply was asked for while nobody is signed in.
    virtual void viewVoiceNeedsSignIn() { }
};

// The 45-point panel under a web page that answers the page's item (its reply code) with a
// text or a voice message held down to record. Both go to the service off the main thread with
// the panel's overlay up on the first window; an outcome reaching a panel that has gone changes
// nothing. Main thread only.
class ViewVoice : public ui::View, public ui::TextViewDelegate, public net::HttpRequestDelegate {
public:
    // The longest message, in one-second ticks: the countdown shows over the last ten.
    static constexpr long kLastTick = 600;

    // Built and observing the keyboard and "didEnterBackGround".
    static std::shared_ptr<ViewVoice> create(const gfx::Rect& frame);
    explicit ViewVoice(const gfx::Rect& frame);
    ~ViewVoice() override;

    const std::string& videoCode() const { return videoCode_; }
    void setVideoCode(std::string code) { videoCode_ = std::move(code); }
    std::shared_ptr<ViewVoiceDeleget> viewVoiceDeleget() const { return deleget_.lock(); }
    void setViewVoiceDeleget(std::weak_ptr<ViewVoiceDeleget> deleget) { deleget_ = std::move(deleget); }
    const gfx::Rect& viewVoiceRect() const { return viewVoiceRect_; }

    const std::shared_ptr<ui::TextView>& textContent() const { return textContent_; }
    const std::shared_ptr<ui::Button>& btnSend() const { return btnSend_; }
    const std::shared_ptr<ui::Button>& btnSpeak() const { return btnSpeak_; }
    const std::shared_ptr<ui::Button>& btnVoice() const { return btnVoice_; }
    // The recording indicator while a message is recorded, on the first window.
    const std::shared_ptr<ui::View>& recordingIndicator() const { return viewVoice_; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return HUD_; }

    // Flips between text and voice.
    void didSelctVoice();
    void longPressToDo(ui::GestureRecognizer& press);
    void didSend();
    void didSpeakDown();
    void didSpeakUp();
    void updateMeters();
    // Ends a recording without sending it; the screen may dim again.
    void resetData();
    void gotoSendVoice();
    void resetWebView();

    void shoeHud(const std::string& text);
    void showTextAfterDelay(const std::string& text, double seconds);
    void hidHud();
    // The size of the file in bytes, -1 when there is none.
    static long long getFileSize(const std::string& path);

    void textViewDidChange(ui::TextView& textView) override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

private:
    void build();
    void observe();
    void showPlaceholder();
    void voiceSent(bool succeeded);
    void textSent(bool succeeded);
    std::shared_ptr<ViewVoice> sharedSelf() { return std::static_pointer_cast<ViewVoice>(sharedView()); }

    gfx::Rect viewVoiceRect_;
    std::shared_ptr<RecordVocie> record_;
    bool isCancel_ = false;
    std::shared_ptr<fnd::Timer> timer_;
    std::shared_ptr<ui::View> viewVoice_;
    std::shared_ptr<ui::Label> lableTie_;
    long recordNum_ = 0;
    std::shared_ptr<ui::TextView> textContent_;
    std::shared_ptr<ui::Button> btnSend_;
    std::shared_ptr<ui::Button> btnSpeak_;
    std::shared_ptr<ui::Button> btnVoice_;
    std::string videoCode_;
    std::weak_ptr<ViewVoiceDeleget> deleget_;
    std::shared_ptr<ui::ProgressHUD> HUD_;
    TaggedRequests textRequests_;
    // From a message's release until its upload's outcome: the hold button takes nothing.
    bool voiceOut_ = false;
    std::shared_ptr<net::HttpRequest> upload_;
};
