/*
 * Stands in for a system picture chooser: outside code reports a picked image, a movie or a
 * cancel, and the delegate hears of it later. The three outcomes meet in one delivery step, which
 * posts to the main run loop and looks up picker and delegate when that turn comes. A placeholder
 * controller fills the navigation stack, carrying the source's title and the cancel button. Source
 * availability is shared by all pickers.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <map>

namespace ui {

namespace {

// Holds overrides only: a source with no entry counts as available, so clearing the map makes all
// of them available again.
std::map<ImagePickerSourceType, bool>& sources()
{
    static std::map<ImagePickerSourceType, bool> available;
    return available;
}

const char* titleFor(ImagePickerSourceType source)
{
    switch (source) {
    case ImagePickerSourceType::Camera:
        return "拍照";
    case ImagePickerSourceType::SavedPhotosAlbum:
        return "相机胶卷";
    case ImagePickerSourceType::PhotoLibrary:
        break;
    }
    // Reached by the photo library, and also by a value outside the enumeration.
    return "照片";
}

bool takes(const std::vector<std::string>& types, const char* type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

// Also runs when there is no delegate, through the fallback object in deliver.
void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
    const PickedMedia&)
{
    picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

std::shared_ptr<ImagePickerController> ImagePickerController::create()
{
    auto picker = std::make_shared<ImagePickerController>();
    // Done here rather than in the constructor because the weak pointer below needs a picker
    // already owned by a shared_ptr.
    picker->pushViewController(picker->chooser_, false);
    std::weak_ptr<ViewController> weak = picker;
    picker->chooser_->navigationItem().setRightBarButtonItem(
        BarButtonItem::create("取消", BarButtonItemStyle::Plain, weak, [weak](BarButtonItem&) {
            // The picker owns the chooser, which holds this button, so a strong capture would keep
            // the picker alive in a cycle. The cast holds because the pointer was made from a
            // picker.
            if (auto alive = std::static_pointer_cast<ImagePickerController>(weak.lock()))
                alive->cancel();
        }));
    return picker;
}

ImagePickerController::ImagePickerController()
{
    // Must come before updateTitle, which dereferences the chooser.
    chooser_ = ViewController::create();
    updateTitle();
}

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType source)
{
    auto found = sources().find(source);
    return found == sources().end() || found->second;
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType source, bool available)
{
    sources()[source] = available;
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType source)
{
    if (!isSourceTypeAvailable(source))
        return {};
    return {mediaTypeImage, mediaTypeMovie};
}

void ImagePickerController::resetSources()
{
    sources().clear();
}

void ImagePickerController::setSourceType(ImagePickerSourceType source)
{
    sourceType_ = source;
    updateTitle();
}

void ImagePickerController::updateTitle()
{
    chooser_->setTitle(std::string(titleFor(sourceType_)));
}

bool ImagePickerController::finishPickingImage(gfx::Image original, std::optional<gfx::Image> edited)
{
    // Refusing here means false comes with no delegate call. True means the outcome has been
    // queued, not yet delivered.
    if (!takes(mediaTypes_, mediaTypeImage))
        return false;
    PickedMedia media;
    media.mediaType = mediaTypeImage;
    if (allowsEditing_) {
        // The largest centred square, in pixels. For 640 by 480 at scale 2, the side is 480 and
        // the origin (80, 0); the crop rectangle in points is then (40, 0, 240, 240). Halving is
        // in int, so an odd margin of 161 starts at 80.
        const int side = std::min(original.pixelWidth(), original.pixelHeight());
        const gfx::Rect pixels{static_cast<double>((original.pixelWidth() - side) / 2),
            static_cast<double>((original.pixelHeight() - side) / 2), static_cast<double>(side), static_cast<double>(side)};
        const double scale = original.scale();
        media.cropRect = gfx::Rect{pixels.x() / scale, pixels.y() / scale, pixels.width() / scale, pixels.height() / scale};
        // A supplied edit wins over the automatic crop, yet the crop rectangle still describes the
        // centred square.
        media.editedImage = edited ? edited : original.cropped(pixels, scale);
    } else {
        media.editedImage = std::move(edited);
    }
    // Moved last, since the crop above still reads the original.
    media.originalImage = std::move(original);
    deliver([media = std::move(media)](ImagePickerControllerDelegate& delegate, ImagePickerController& picker) {
        delegate.imagePickerControllerDidFinishPickingMediaWithInfo(picker, media);
    });
    return true;
}

bool ImagePickerController::finishPickingMovie(std::filesystem::path file)
{
    // The default media types hold images only, so movies are refused until setMediaTypes adds
    // them.
    if (!takes(mediaTypes_, mediaTypeMovie))
        return false;
    PickedMedia media;
    media.mediaType = mediaTypeMovie;
    media.mediaURL = std::move(file);
    deliver([media = std::move(media)](ImagePickerControllerDelegate& delegate, ImagePickerController& picker) {
        delegate.imagePickerControllerDidFinishPickingMediaWithInfo(picker, media);
    });
    return true;
}

void ImagePickerController::cancel()
{
    deliver([](ImagePickerControllerDelegate& delegate, ImagePickerController& picker) {
        delegate.imagePickerControllerDidCancel(picker);
    });
}

void ImagePickerController::deliver(std::function<void(ImagePickerControllerDelegate&, ImagePickerController&)> call)
{
    // Weak, so a queued outcome doesn't keep the picker alive; if it has gone by then, nothing is
    // delivered.
    std::weak_ptr<ViewController> weak = sharedController();
    fnd::RunLoop::main().post([weak, call = std::move(call)] {
        auto picker = std::static_pointer_cast<ImagePickerController>(weak.lock());
        if (!picker)
            return;
        // Looked up at delivery, so a delegate set or lost after the pick is what counts. The
        // locked pointers keep both objects alive during the call.
        if (auto delegate = picker->pickerDelegate_.lock()) {
            call(*delegate, *picker);
            return;
        }
        // The base class's methods dismiss the picker, so it closes even with nobody listening.
        ImagePickerControllerDelegate fallback;
        call(fallback, *picker);
    });
}

std::shared_ptr<ImagePickerController> ImagePickerController::visiblePicker()
{
    auto windows = Application::shared().windows();
    // Starts from the last window in the list and skips hidden ones; the first window with a
    // picker decides.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden())
            continue;
        std::shared_ptr<ImagePickerController> found;
        for (auto controller = (*it)->rootViewController(); controller; controller = controller->presentedViewController()) {
            // Keeps going after a match, so the picker presented deepest in the chain wins. A
            // window without a root controller ends the loop at once.
            if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(controller))
                found = picker;
        }
        if (found)
            return found;
    }
    return nullptr;
}

} // namespace ui
