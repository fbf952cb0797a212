/*
 * Tests the image picker as a screen uses it: presented by a controller, fed a picture or movie in
 * place of a person's choice, and reporting to its delegate. The fixture presents the picker
 * before each test, so the bodies start with it on screen. Results arrive through the run loop,
 * and tests must run it until idle before they look at the delegate or at the presented
 * controller. Available sources and the photo album are static state, reset around each test.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/ViewQuery.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/ControllerTesting.h"
#include "tests/ui/UiTest.h"

using testing_support::runUntilIdle;

namespace {

// Plays the presenting screen and the picker's delegate at once. Both callbacks dismiss the picker
// themselves, as it leaves that to its delegate when there is one.
class ResumeScreen : public LoggingController, public ui::ImagePickerControllerDelegate {
public:
    using LoggingController::LoggingController;

    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
        const ui::PickedMedia& media) override
    {
        // Copied, because the test reads the result after the callback has returned.
        picked = media;
        onMainThread = fnd::isMainThread();
        picker.dismissViewController(false);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override
    {
        ++cancels;
        picker.dismissViewController(false);
    }

    std::optional<ui::PickedMedia> picked;
    bool onMainThread = false;
    int cancels = 0;
};

class ImagePickerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Sources and album outlive a test. Resetting them here and again in TearDown keeps a
        // switched-off camera or a saved picture from reaching other tests.
        ui::ImagePickerController::resetSources();
        ui::PhotoAlbum::reset();
        screen = std::make_shared<ResumeScreen>("resume", std::make_shared<LoggingController::Log>());
        // The screen has to be in the window before it can present the picker.
        ui::ViewController::setRootViewController(*window, screen);
        picker = ui::ImagePickerController::create();
        picker->setPickerDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(screen));
        screen->presentViewController(picker, false);
    }
    void TearDown() override
    {
        ui::ImagePickerController::resetSources();
        ui::PhotoAlbum::reset();
        UiTest::TearDown();
    }

    std::shared_ptr<ResumeScreen> screen;
    std::shared_ptr<ui::ImagePickerController> picker;
};

TEST_F(ImagePickerTest, SourcesAreDeviceFactsTheInputFaceSets)
{
    EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera));
    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, false);
    EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera));
    // A source that is not available offers no media types; the photo library, left alone, still
    // offers two.
    EXPECT_TRUE(ui::ImagePickerController::availableMediaTypesForSourceType(ui::ImagePickerSourceType::Camera).empty());
    EXPECT_EQ(ui::ImagePickerController::availableMediaTypesForSourceType(ui::ImagePickerSourceType::PhotoLibrary).size(), 2u);
}

TEST_F(ImagePickerTest, APickedPictureReachesTheDelegateOnTheMainThreadCroppedWhenEditing)
{
    EXPECT_EQ(ui::ImagePickerController::visiblePicker(), picker);
    picker->setAllowsEditing(true);
    const gfx::Image photo = gfx::Image::filled(gfx::Color::fromRgb255(0, 128, 0), {300, 200}, 1);

    ASSERT_TRUE(picker->finishPickingImage(photo));
    // The call has only accepted the picture. The delegate hears of it when the loop runs, hence
    // the empty result here.
    EXPECT_FALSE(screen->picked);
    runUntilIdle();

    ASSERT_TRUE(screen->picked);
    EXPECT_TRUE(screen->onMainThread);
    EXPECT_EQ(screen->picked->mediaType, ui::ImagePickerController::mediaTypeImage);
    EXPECT_EQ(screen->picked->originalImage->size(), (gfx::Size{300, 200}));
    EXPECT_EQ(screen->picked->editedImage->size(), (gfx::Size{200, 200}));
    // Editing crops to the largest centred square: 300 by 200 gives a side of 200 starting at x =
    // (300 - 200) / 2 = 50. The original keeps its full size beside it.
    EXPECT_EQ(screen->picked->cropRect, (gfx::Rect{50, 0, 200, 200}));
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(ui::ImagePickerController::visiblePicker());
}

TEST_F(ImagePickerTest, MoviesOnlyWhenTheMediaTypesAllowThem)
{
    // Movies are refused until the media types name them, and pictures are refused once only
    // movies are named. A refusal does not use the picker up: the accepted movie below goes
    // through the same one.
    EXPECT_FALSE(picker->finishPickingMovie("/tmp/clip.mov"));
    picker->setMediaTypes({ui::ImagePickerController::mediaTypeMovie});
    EXPECT_FALSE(picker->finishPickingImage(gfx::Image::filled(gfx::Color::white())));
    ASSERT_TRUE(picker->finishPickingMovie("/tmp/clip.mov"));
    runUntilIdle();
    ASSERT_TRUE(screen->picked);
    EXPECT_EQ(screen->picked->mediaType, ui::ImagePickerController::mediaTypeMovie);
    EXPECT_EQ(screen->picked->mediaURL, std::filesystem::path("/tmp/clip.mov"));
    // A movie is handed over by its path, with no picture.
    EXPECT_FALSE(screen->picked->originalImage);
}

TEST_F(ImagePickerTest, ItsCancelButtonTellsTheDelegate)
{
    // Layout gives the button its place on the screen before the query looks for it and the tap
    // aims at it.
    window->layoutIfNeeded();
    auto cancel = ui::ViewQuery::findOnScreenByText("取消");
    ASSERT_TRUE(cancel);
    ui::Driver::tap(*cancel);
    runUntilIdle();
    EXPECT_EQ(screen->cancels, 1);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(ImagePickerTest, WithoutADelegateThePickerDismissesItself)
{
    // With no delegate to dismiss it, cancelling must take the picker off by itself.
    picker->setPickerDelegate({});
    picker->cancel();
    runUntilIdle();
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(ImagePickerTest, SavedPicturesAreRecorded)
{
    bool saved = false;
    ui::PhotoAlbum::saveImage(gfx::Image::filled(gfx::Color::black(), {10, 10}), [&](bool ok) { saved = ok; });
    // The completion writes to a local variable by reference, so it has to run before the test
    // returns.
    runUntilIdle();
    EXPECT_TRUE(saved);
    ASSERT_EQ(ui::PhotoAlbum::savedImages().size(), 1u);
    EXPECT_EQ(ui::PhotoAlbum::savedImages().front().size(), (gfx::Size{10, 10}));
}

} // namespace
