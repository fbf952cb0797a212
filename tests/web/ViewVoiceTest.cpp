/*
 * Drives the ViewVoice reply panel through simulated taps, holds and typing, and checks what a
 * loopback service receives and what the panel shows. The fixture builds a shown window with the
 * panel at its bottom, then each test acts through the UI driver and moves a virtual clock instead
 * of sleeping. Voice messages go from hold to recording, MP3 conversion, a delayed send and an
 * overlay with the outcome; texts go from the field to the service. Application, keyboard,
 * recorder, audio session and database are shared instances, so setup and teardown must leave them
 * clean for the next test.
 */
#include "app/AppDelegate.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"
#include "web/ViewVoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using loopback::Reply;
using media::AudioSession;

// These names select both the canned reply and the recorded requests. They are not URL paths: an
// upload arrives at path "/" and is still found under its method name.
constexpr const char* kUploadMethod = "/personal/upload/train";
constexpr const char* kTextMethod = "/personal/pub/text";
constexpr const char* kSucceeded = "发布成功，审核中";
constexpr const char* kFailed = "发送失败";

// Counts the panel's callbacks so that a test can check how often the panel asked for a sign-in.
struct Page : ViewVoiceDeleget {
    void resetWebView() override { ++reloads; }
    void viewVoiceNeedsSignIn() override { ++signIns; }
    int reloads = 0;
    int signIns = 0;
};

// The panel at the bottom of a shown window, as the web page places it, against a loopback
// service, signed in as user 10001, on the virtual clock; the microphone hears a tone.
class ViewVoiceTest : public testing::Test {
protected:
    // The order matters: the pictures, the service address, the signed-in user and the database
    // are in place before the panel is created. If the service fails to start, the fatal assertion
    // ends SetUp and the test body is skipped, but TearDown still runs, with a null panel.
    void SetUp() override
    {
        ui::Application::resetForTesting();
        ui::Keyboard::shared().reset();
        // Without options, copy_file throws when the target exists, so this copy and that of
        // job.db below need folders that do not hold these files yet.
        for (const auto& picture : std::filesystem::directory_iterator(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "web"))
            std::filesystem::copy_file(picture.path(), testing_support::packageDir() / picture.path().filename());
        media::AudioRecorder::reset();
        // The 11025 Hz rate is the one the recorded frame count is later checked against.
        media::AudioRecorder::setSampleSource(media::AudioRecorder::tone(440, 11025));
        AudioSession::sharedInstance().reset();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.baseURL()}});
        Common::setObjectToUserDefaultsWithKey({{"userId", "10001"}}, UserDataManager::kUserDataKey);
        std::filesystem::create_directories(fnd::Sandbox::documents());
        std::filesystem::copy_file(JOBCLIENT_PACKAGED_JOB_DB, fnd::Sandbox::documents() / "job.db");
        // Success is the default answer; a test that wants another one registers it again for the
        // same method before sending.
        service.on(kUploadMethod, Reply::success());
        service.on(kTextMethod, Reply::success());

        window = ui::Window::create();
        window->setRootViewController(ui::ViewController::create());
        window->makeKeyAndVisible();
        // A strip 45 points high along the bottom edge: in a window 480 high it would start at y =
        // 435.
        rect = {0, window->bounds().height() - 45, window->bounds().width(), 45};
        panel = ViewVoice::create(rect);
        panel->setVideoCode("7");
        panel->setViewVoiceDeleget(page);
        window->addSubview(panel);
        testing_support::runUntilIdle();
    }

    void TearDown() override
    {
        panel.reset();
        // The shared database object would otherwise carry its open file over into the next test.
        SQLiteUtil::sharedInstance().closeDataBase();
        media::AudioRecorder::reset();
        AudioSession::sharedInstance().reset();
        ui::Keyboard::shared().reset();
        ui::Application::resetForTesting();
    }

    void toVoice() { ui::Driver::tap(*panel->btnVoice()); }

    // Returns with the finger still down, so the caller decides when to lift it or where to drag
    // it. Recording begins once the hold has lasted 0.5 s, so the recorded time is the hold less
    // that half second.
    ui::Driver::Finger pressSpeak(double seconds)
    {
        auto finger = ui::Driver::Finger::down(ui::Driver::screenCenter(*panel->btnSpeak()));
        testing_support::advance(seconds);
        return finger;
    }

    // No overlay and an overlay without text both give "", so tests that need its absence check
    // HUD() itself.
    std::string overlayText() const { return panel->HUD() ? panel->HUD()->labelText() : ""; }

    // Lets the 0.5 s send delay pass and waits until the upload's outcome is shown.
    ::testing::AssertionResult voiceOutcome()
    {
        testing_support::advance(0.5);
        // Either text ends the wait, so a failure shows at once instead of as a timeout. Success
        // here means that an outcome came, not which one: callers must still compare the text.
        if (testing_support::runUntil([&] { return overlayText() == kSucceeded || overlayText() == kFailed; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "overlay shows \"" << overlayText() << "\"";
    }

    ::testing::AssertionResult textOutcome()
    {
        if (testing_support::runUntil([&] { return overlayText() == kSucceeded || overlayText() == kFailed; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "overlay shows \"" << overlayText() << "\"";
    }

    // The outcome's overlay covers the window until it has faded.
    static void letTheOverlayGo() { testing_support::advance(2 + ui::ProgressHUD::fadeDuration); }

    // Counts what reached the service; an attempt made while it is stopped does not appear.
    std::size_t uploads() const { return service.requestsFor(kUploadMethod).size(); }

    // Declared first and so destroyed last, after the fixture has released its window and panel.
    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<ui::Window> window;
    gfx::Rect rect;
    std::shared_ptr<ViewVoice> panel;
    std::shared_ptr<Page> page = std::make_shared<Page>();
};

TEST_F(ViewVoiceTest, LaysOutTheTextModeFirst)
{
    const double w = rect.width();
    EXPECT_EQ(panel->btnVoice()->frame(), (gfx::Rect{5, 5, 35, 35}));
    EXPECT_EQ(panel->textContent()->frame(), (gfx::Rect{45, 5, w - 120, 35}));
    // The speak button and the text field share an origin because they take turns being shown.
    // With w = 320 the field spans 45 to 245, the send button 255 to 315 and the speak button 45
    // to 305.
    EXPECT_EQ(panel->btnSpeak()->frame(), (gfx::Rect{45, 5, w - 60, 35}));
    EXPECT_EQ(panel->btnSend()->frame(), (gfx::Rect{w - 65, 5, 60, 35}));
    EXPECT_TRUE(panel->btnVoice()->imageForState(ui::ControlState::Normal).has_value());
    EXPECT_TRUE(panel->btnVoice()->imageForState(ui::ControlState::Selected).has_value());
    EXPECT_TRUE(panel->btnSpeak()->isHidden());
    EXPECT_EQ(panel->btnSend()->currentTitle(), "发送");
    auto placeholder = std::dynamic_pointer_cast<ui::Label>(panel->textContent()->viewWithTag(200));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->text(), "请输入回复内容");

    // The placeholder follows the text.
    testing_support::keepPicture(ui::Screen::main().snapshot(), "reply-panel-text.png");
    // One character is typed so that a single backward deletion empties the field and must bring
    // the placeholder back.
    ASSERT_TRUE(ui::Driver::typeText(*panel->textContent(), "好"));
    EXPECT_TRUE(placeholder->isHidden());
    ASSERT_TRUE(ui::Driver::deleteBackward());
    EXPECT_FALSE(placeholder->isHidden());
}

TEST_F(ViewVoiceTest, TheKeyboardLiftsThePanelAndVoiceModeLetsItDown)
{
    ui::Driver::tap(*panel->textContent());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // The panel rises by the keyboard's 216 points: from y = 435 it would go to 219.
    EXPECT_EQ(panel->frame().minY(), rect.minY() - 216);

    toVoice();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(panel->frame().minY(), rect.minY());
    EXPECT_TRUE(panel->textContent()->isHidden());
    EXPECT_TRUE(panel->btnSend()->isHidden());
    EXPECT_FALSE(panel->btnSpeak()->isHidden());

    // The second tap must bring back the keyboard as well as the text field, so the user can type
    // on without tapping the field.
    toVoice();
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(panel->textContent()->isHidden());
    EXPECT_TRUE(panel->btnSpeak()->isHidden());
}

TEST_F(ViewVoiceTest, AHeldMessageIsRecordedConvertedAndUploaded)
{
    toVoice();
    // Just past the 0.5 s threshold, so the state is checked while recording has run for 0.1 s.
    auto finger = pressSpeak(0.6);
    ASSERT_EQ(media::AudioRecorder::records().size(), 1u);
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::Category::PlayAndRecord);
    EXPECT_EQ(AudioSession::sharedInstance().outputOverride(), AudioSession::PortOverride::Speaker);
    EXPECT_EQ(panel->btnSpeak()->currentTitle(), "松开发送");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "reply-panel-recording.png");
    ASSERT_TRUE(panel->recordingIndicator());
    // The indicator hangs on the window, not on the panel, which is why it can be centred on the
    // whole screen area.
    EXPECT_EQ(panel->recordingIndicator()->superview(), window);
    EXPECT_EQ(panel->recordingIndicator()->center(), (gfx::Point{window->bounds().midX(), window->bounds().midY()}));
    testing_support::advance(2.4);
    finger.up();

    // All of this must hold at the lift itself, before the clock moves: the overlay is up and the
    // audio session, idle timer and button title are restored without waiting for the upload.
    EXPECT_EQ(overlayText(), "正在上传录音");
    EXPECT_FALSE(panel->recordingIndicator());
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::Category::Playback);
    EXPECT_EQ(AudioSession::sharedInstance().outputOverride(), AudioSession::PortOverride::None);
    EXPECT_EQ(panel->btnSpeak()->currentTitle(), "按住说话");
    // Recording ran from the press's recognition at 0.5 s to the lift at 3 s.
    EXPECT_NEAR(static_cast<double>(media::AudioRecorder::records()[0].frames), 2.5 * 11025, 2);

    ASSERT_TRUE(voiceOutcome());
    EXPECT_EQ(overlayText(), kSucceeded);
    const auto received = service.requestsFor(kUploadMethod);
    ASSERT_EQ(received.size(), 1u);
    const auto& upload = received[0];
    EXPECT_EQ(upload.path, "/");
    std::vector<std::string> names;
    for (const auto& part : upload.parts)
        names.push_back(part.name);
    EXPECT_EQ(names, (std::vector<std::string>{"json", "file", "json"}));
    // The comparison of names above does not stop the test, so this fatal check guards the
    // indexing below.
    ASSERT_EQ(upload.parts.size(), 3u);
    EXPECT_EQ(upload.parts[1].fileName, "vocie.mp3");
    EXPECT_EQ(upload.parts[1].contentType, "audio/mpeg");
    ASSERT_GT(upload.parts[1].content.size(), 2u);
    // An MP3 frame begins with 0xff, while a WAV file would begin with the "R" of "RIFF": this
    // shows the converted file was sent.
    EXPECT_EQ(static_cast<unsigned char>(upload.parts[1].content[0]), 0xff);
    EXPECT_EQ(upload.parts[0].content, upload.parts[2].content);
    ASSERT_TRUE(upload.parameter);
    EXPECT_FALSE(upload.parameterWasEnciphered);
    // The micode is the video code given to the panel in SetUp, and the userId is that of the
    // stored user.
    EXPECT_EQ(*upload.parameter, (fnd::Value{{"userId", "10001"}, {"micode", "7"}, {"format", "mp3"}}));
}

TEST_F(ViewVoiceTest, AShortPressADragOutOrTheBackgroundSendsNothing)
{
    toVoice();
    // 0.4 s stays below the 0.5 s threshold, so the recorder is never started and no record
    // exists.
    pressSpeak(0.4).up();
    EXPECT_TRUE(media::AudioRecorder::records().empty());

    {
        auto finger = pressSpeak(1.0);
        // A point 20 above the panel's top edge lies outside the button. The drag alone ends the
        // recording; the later lift must not revive it.
        const gfx::Point above{ui::Driver::screenCenter(*panel).x, rect.minY() - 20};
        finger.moveTo(above);
        EXPECT_FALSE(panel->recordingIndicator());
        testing_support::advance(1.0);
        finger.up();
    }
    {
        auto finger = pressSpeak(1.0);
        fnd::NotificationCenter::defaultCenter().post(AppDelegate::kDidEnterBackGround);
        EXPECT_FALSE(panel->recordingIndicator());
        testing_support::advance(1.0);
        finger.up();
    }
    // Longer than the 0.5 s send delay, so a send wrongly scheduled by one of the lifts would have
    // shown itself by now.
    testing_support::advance(1.0);
    // Nothing was put on its way: a send always shows the overlay first.
    EXPECT_FALSE(panel->HUD());
    const auto records = media::AudioRecorder::records();
    // Two records for three presses: the dragged one and the one cut off by the background.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].stopped && records[1].stopped);
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::Category::Playback);
    EXPECT_EQ(uploads(), 0u);
}

TEST_F(ViewVoiceTest, TheTenMinuteMarkCountsDownAndSendsOnce)
{
    toVoice();
    // Exactly the threshold, so the times below count from the start of recording: 591 s leaves 9,
    // 600 s leaves 0, and at 601 s the message is sent by itself.
    auto finger = pressSpeak(0.5);
    ASSERT_TRUE(panel->recordingIndicator());
    // Looks the indicator up afresh on each call and needs it to exist, so it must not be called
    // once recording has ended.
    auto label = [&] {
        auto shown = std::dynamic_pointer_cast<ui::Label>(panel->recordingIndicator()->subviews().back());
        return shown ? shown->text() : std::string();
    };
    testing_support::advance(590);
    EXPECT_EQ(label(), "正在录音...\n上滑取消录音");
    testing_support::advance(1);
    EXPECT_EQ(label(), "录音倒计时9");
    testing_support::advance(9);
    EXPECT_EQ(label(), "录音倒计时0");
    testing_support::advance(1);
    EXPECT_FALSE(panel->recordingIndicator());
    EXPECT_EQ(overlayText(), "正在上传录音");
    ASSERT_TRUE(voiceOutcome());
    EXPECT_EQ(overlayText(), kSucceeded);

    // The finger was still down when the message went out. Its late lift, followed by more than
    // the send delay, must not cause a second upload.
    finger.up();
    testing_support::advance(1.0);
    EXPECT_EQ(overlayText(), kSucceeded);
    EXPECT_EQ(uploads(), 1u);
}

TEST_F(ViewVoiceTest, OnlyASuccessCodeCountsAsSent)
{
    struct Case {
        const char* name;
        std::optional<Reply> reply; // nothing: the service is down
        const char* shown;
    };
    // The stopped service has to stay the last case, since nothing in the loop starts it again.
    const std::vector<Case> cases = {
        {"2000", Reply::success(), kSucceeded},
        {"3001", Reply::envelope(3001, "refused"), kFailed},
        {"not JSON", Reply::raw("<html>busy</html>"), kFailed},
        {"refused connection", std::nullopt, kFailed},
    };
    toVoice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            service.on(kUploadMethod, *c.reply);
        else
            service.stop();
        pressSpeak(1.5).up();
        ASSERT_TRUE(voiceOutcome());
        EXPECT_EQ(overlayText(), c.shown);
        letTheOverlayGo();
    }
}

TEST_F(ViewVoiceTest, AFailedConversionUploadsNothing)
{
    // An MP3 path that cannot be written: a folder with a file in it.
    const auto mp3 = fnd::Sandbox::documents() / "vocie.mp3";
    std::filesystem::create_directories(mp3);
    // The file inside matters: an empty folder could be deleted by a plain remove and then give
    // way to the MP3.
    std::ofstream(mp3 / "keep") << "x";
    toVoice();
    pressSpeak(1.5).up();
    ASSERT_TRUE(voiceOutcome());
    EXPECT_EQ(overlayText(), kFailed);
    // The service would have answered with success, so the failure shown comes from the
    // conversion, before any request.
    EXPECT_EQ(uploads(), 0u);
}

TEST_F(ViewVoiceTest, SignedOutAHoldAsksForTheSignInAndRecordsNothing)
{
    // The user is removed after the panel was created, so the panel has to look at the sign-in
    // state at the time of the hold.
    Common::setObjectToUserDefaultsWithKey(nullptr, UserDataManager::kUserDataKey);
    toVoice();
    pressSpeak(1.0).up();
    EXPECT_EQ(page->signIns, 1);
    EXPECT_TRUE(media::AudioRecorder::records().empty());
    EXPECT_FALSE(panel->HUD());
}

TEST_F(ViewVoiceTest, APanelThatHasGoneSendsNothing)
{
    toVoice();
    pressSpeak(1.5).up();
    ASSERT_EQ(overlayText(), "正在上传录音");
    // Taking the panel out of the window and dropping the fixture's pointer are both needed to let
    // it go, here within the 0.5 s before the send. Its overlay belongs to the window and must
    // vanish too.
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(*window));
    testing_support::advance(1.0);
    EXPECT_EQ(uploads(), 0u);
}

TEST_F(ViewVoiceTest, AnEmptyTextIsNotSent)
{
    ui::Driver::tap(*panel->btnSend());
    const auto alerts = ui::Application::shared().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title() + " / " + alerts[0]->message(), "提示 / 请输入回复内容");
    EXPECT_FALSE(panel->HUD());
}

TEST_F(ViewVoiceTest, ATextIsSentEncipheredAndClearedOnlyOnSuccess)
{
    ASSERT_TRUE(ui::Driver::typeText(*panel->textContent(), "你好"));
    service.on(kTextMethod, Reply::envelope(3001, "busy"));
    ui::Driver::tap(*panel->btnSend());
    EXPECT_EQ(overlayText(), "正在发送");
    ASSERT_TRUE(textOutcome());
    EXPECT_EQ(overlayText(), kFailed);
    // A refused text stays in the field so that it can be sent again.
    EXPECT_EQ(panel->textContent()->text(), "你好");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    letTheOverlayGo();

    // The answer is held back for 0.3 s so that the second send below falls while the first is
    // still in flight.
    service.on(kTextMethod, Reply::success().after(0.3));
    ui::Driver::tap(*panel->btnSend());
    // The overlay takes a person's taps meanwhile; a send that still gets through goes nowhere.
    panel->didSend();
    ASSERT_TRUE(textOutcome());
    EXPECT_EQ(overlayText(), kSucceeded);
    EXPECT_EQ(panel->textContent()->text(), "");
    EXPECT_FALSE(panel->textContent()->viewWithTag(200)->isHidden());

    const auto sent = service.requestsFor(kTextMethod);
    // The refused send and the successful one; a third request would mean the extra didSend call
    // got through.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].parameterWasEnciphered);
    ASSERT_TRUE(sent[1].parameter);
    EXPECT_EQ(*sent[1].parameter, (fnd::Value{{"content", "你好"}, {"micode", "7"}}));
    // Both exchanges count as traffic; the rows are written on the database's own queue.
    EXPECT_TRUE(testing_support::runUntil([] {
        // A query without a result counts as zero rows, so the wait goes on until both rows are
        // written.
        return SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow>{}).size() == 2;
    }));
}

TEST_F(ViewVoiceTest, ATextLostInTransportTakesTheOverlayDown)
{
    ASSERT_TRUE(ui::Driver::typeText(*panel->textContent(), "你好"));
    // With the service gone there is no reply code at all, yet the outcome must match a refusal:
    // the failure text is shown and the typed text is kept.
    service.stop();
    ui::Driver::tap(*panel->btnSend());
    ASSERT_TRUE(textOutcome());
    EXPECT_EQ(overlayText(), kFailed);
    EXPECT_EQ(panel->textContent()->text(), "你好");
}

} // namespace
