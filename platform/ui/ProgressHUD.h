#pragma once

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class ActivityIndicatorView;
class Label;

enum class ProgressHUDMode { Indeterminate, Text, CustomView };

// A loading overlay over a host view: a dark rounded box in the middle with a spinner (or a
// view of the caller's, or nothing), a label and a detail label. It covers the host and
// takes its touches while shown. A hide waits until the overlay has been up for its minimum
// show time, on the clock; once hidden it can remove itself from its super view, and then
// onHidden runs. Main thread only.
class ProgressHUD : public View {
public:
    // Seconds of the fade in and out.
    static constexpr double fadeDuration = 0.3;

    // The size of the host's bounds; not yet added or shown.
    static std::shared_ptr<ProgressHUD> create(const std::shared_ptr<View>& host);
    // Made, added on top of the host and shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& host, bool animated);
    // The front-most overlay among the host's subviews; nothing when there is none.
    static std::shared_ptr<ProgressHUD> HUDForView(const View& host);
    // Hides (and removes) that overlay; false when there is none.
    static bool hideHUDForView(const View& host, bool animated);

    explicit ProgressHUD(const gfx::Rect& frame = {});
    ~ProgressHUD() override;

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::string text);
    // Shown in the CustomView mode.
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    // Seconds the overlay stays up at least, once shown.
    double minShowTime() const { return minShowTime_; }
    void setMinShowTime(double seconds) { minShowTime_ = seconds; }
    bool removeFromSuperViewOnHide() const { return removesOnHide_; }
    void setRemoveFromSuperViewOnHide(bool removes) { removesOnHide_ = removes; }
    // Darkens the host around the box.
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dims) { dimBackground_ = dims; }
    // Points from the box's edge to its content.
    double margin() const { return margin_; }
    void setMargin(double margin) { margin_ = margin; }
    // Moves the box from the centre of the overlay.
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset) { xOffset_ = offset; }
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset) { yOffset_ = offset; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `seconds` of the clock.
    void hide(bool animated, double afterDelay);
    // True from show until the hide has finished.
    bool isShowing() const { return showing_; }

    // After a hide has finished (and the overlay has left its super view, if it removes
    // itself).
    std::function<void()> onHidden;

    // The box, in the overlay's coordinates.
    gfx::Rect boxFrame() const;

    void layoutSubviews() override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::vector<std::string> describedState() const override;

private:
    void ensureSubviews();
    void hideNow(bool animated);
    void finishHide(std::uint64_t generation);
    gfx::Size contentSize() const;

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::string labelText_;
    std::string detailsText_;
    std::shared_ptr<View> customView_;
    double minShowTime_ = 0;
    bool removesOnHide_ = false;
    bool dimBackground_ = false;
    double margin_ = 20;
    double xOffset_ = 0;
    double yOffset_ = 0;
    bool showing_ = false;
    double shownAt_ = 0;
    // Bumped by every show and hide, so that a late step of an earlier one does nothing.
    std::uint64_t generation_ = 0;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailsLabel_;
};

} // namespace ui
