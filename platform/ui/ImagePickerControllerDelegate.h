#pragma once

#include "platform/graphics/Image.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ui {

class ImagePickerController;

// What a person picked: a picture (as taken, and as cropped when editing is allowed) or a
// movie file.
struct PickedMedia {
    // ImagePickerController::mediaTypeImage or mediaTypeMovie.
    std::string mediaType;
    std::optional<gfx::Image> originalImage;
    std::optional<gfx::Image> editedImage;
    // Points of the original that the edited picture shows.
    std::optional<gfx::Rect> cropRect;
    std::optional<std::filesystem::path> mediaURL;
};

// Told, on the main thread, what the person did with the picker. The defaults dismiss the
// picker, as the platform does for a delegate that does not answer.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;

    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMedia& media);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

} // namespace ui
