#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ImagePickerControllerDelegate;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// The platform's picture chooser, presented modally. There is no camera or album here: the
// person at the jobclient program, or a test, plays them through the input face below
// (finishPickingImage, finishPickingMovie, cancel); the delegate hears the outcome at the
// main run loop's next turn. Which sources exist is a device fact the input face sets.
// Main thread only.
class ImagePickerController : public NavigationController {
public:
    static constexpr const char* mediaTypeImage = "public.image";
    static constexpr const char* mediaTypeMovie = "public.movie";

    // Pickers are made here: the constructor leaves the stack empty.
    static std::shared_ptr<ImagePickerController> create();
    ImagePickerController();
    ~ImagePickerController() override;

    // The photo library and the saved album exist; the camera too, unless switched off.
    static bool isSourceTypeAvailable(ImagePickerSourceType source);
    static void setSourceTypeAvailable(ImagePickerSourceType source, bool available);
    static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerSourceType source);
    // Back to every source (between tests).
    static void resetSources();

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType source);
    // Pictures only by default.
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    // With editing, a picked picture is also handed over cropped to a centred square.
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // Seconds.
    double videoMaximumDuration() const { return videoMaximumDuration_; }
    void setVideoMaximumDuration(double seconds) { videoMaximumDuration_ = seconds; }

    std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
    void setPickerDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { pickerDelegate_ = std::move(delegate); }

    // The input face: what the person picked, or that they gave up. False when the picker
    // does not take that medium.
    bool finishPickingImage(gfx::Image original, std::optional<gfx::Image> edited = std::nullopt);
    bool finishPickingMovie(std::filesystem::path file);
    void cancel();

    // The picker on the screen now (presented by any window's controllers); nothing when
    // none shows.
    static std::shared_ptr<ImagePickerController> visiblePicker();

private:
    void deliver(std::function<void(ImagePickerControllerDelegate&, ImagePickerController&)> call);
    void updateTitle();

    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes_{mediaTypeImage};
    bool allowsEditing_ = false;
    double videoMaximumDuration_ = 600;
    std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate_;
    std::shared_ptr<ViewController> chooser_;
};

} // namespace ui
