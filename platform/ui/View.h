#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Flags.h"
#include "platform/ui/Responder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gfx {
class Painter;
}

namespace ui {

class Animation;
class GestureRecognizer;
class Window;

// Which edges and sizes follow when the super view's size changes.
enum class Autoresizing : unsigned {
    None = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};

template <>
struct IsFlagSet<Autoresizing> : std::true_type { };

// How a view's content (an image above all) fills its bounds.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// A rectangle of the screen and the tree of views inside it. Geometry is in points; a view's
// frame is in its super view's coordinates, its bounds in its own. The view is kept as its
// centre, bounds and transform; the frame is derived from them. Views are shared objects
// made with create() (or std::make_shared); a super view owns its subviews, a subview knows
// its super view weakly. Main thread only.
class View : public Responder {
public:
    static std::shared_ptr<View> create(const gfx::Rect& frame = {});
    explicit View(const gfx::Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Views alive in the process now, of every class: what a screen that has gone still holds
    // shows here. Any thread.
    static std::size_t liveCount();

    std::shared_ptr<View> sharedView() { return std::static_pointer_cast<View>(shared_from_this()); }
    std::shared_ptr<const View> sharedView() const
    {
        return std::static_pointer_cast<const View>(shared_from_this());
    }
    // weak_from_this() gives the Responder; this gives the view.
    std::weak_ptr<View> weakView() { return sharedView(); }

    // Geometry. A frame with a negative size is kept as given.
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    const gfx::Rect& bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return center_; }
    void setCenter(gfx::Point center);
    const gfx::AffineTransform& transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& transform);

    // Appearance. No background colour draws nothing behind the content.
    const std::optional<gfx::Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<gfx::Color> color) { backgroundColor_ = color; }
    // 0 to 1; below 0.01 the view neither draws nor takes touches.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    // Rounds the background and border; the content too when the view clips to its bounds.
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    // Drawn inside the bounds, above the content and the subviews.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    const gfx::Color& borderColor() const { return borderColor_; }
    void setBorderColor(gfx::Color color) { borderColor_ = color; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    // The view's own tint, else its super view's, else the platform's blue.
    gfx::Color tintColor() const;
    void setTintColor(std::optional<gfx::Color> color) { tintColor_ = color; }
    static gfx::Color defaultTintColor() { return gfx::Color::fromRgb255(0, 122, 255); }

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    Autoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(Autoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

    // The tree. Subviews are kept back to front.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window at the root of the tree; nothing when the tree has none.
    std::shared_ptr<Window> window() const;
    // Adding a view that has another super view moves it.
    void addSubview(std::shared_ptr<View> view);
    // An index past the end appends.
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t first, std::size_t second);
    bool isDescendantOfView(const View* view) const;
    // Depth first, the view itself first; nothing when no view has the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // Told around changes of the tree, for subclasses.
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(Window* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View& subview);
    virtual void willRemoveSubview(View& subview);

    // Layout. setNeedsLayout marks the view; the main run loop lays out every window's marked
    // views at its next turn, and rendering, hit testing and layoutIfNeeded do so at once.
    virtual void layoutSubviews();
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    // The size the view would like within `size`; the current size unless a subclass knows
    // better.
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();

    // Conversions between coordinate systems; nullptr means the window's (or, without a
    // window, the root view's) coordinates. Views in different windows convert through the
    // screen.
    gfx::Point convertPointToView(gfx::Point point, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point point, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& rect, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& rect, const View* view) const;
    // Between this view's bounds and its super view's coordinates.
    gfx::Point convertPointToSuperview(gfx::Point point) const;
    gfx::Point convertPointFromSuperview(gfx::Point point) const;

    // The deepest, front-most view under the point (in this view's bounds coordinates) that
    // takes touches: hidden views, views below 0.01 alpha, views with user interaction off
    // and points outside are skipped. Subclasses may widen or narrow it.
    virtual std::shared_ptr<View> hitTest(gfx::Point point);
    virtual bool pointInside(gfx::Point point) const;
    // Visible, opaque enough and interactive.
    bool receivesTouches() const;

    // The view's own drawing in its bounds coordinates, between its background and its
    // subviews.
    virtual void drawRect(gfx::Painter& painter, const gfx::Rect& rect);
    // Draws the view and its subtree in the view's bounds coordinates, honouring hidden,
    // alpha, clipping and the transforms of subviews.
    void renderInPainter(gfx::Painter& painter);
    // Draws the view as its super view would: its centre, transform and bounds applied.
    void renderInSuperview(gfx::Painter& painter);
    // A picture of the view's bounds at the scale (pixels per point).
    gfx::Image snapshot(double scale = gfx::ImageContext::screenScale);

    // Resigns the first responder inside this subtree. With `force` it resigns even when the
    // responder would refuse. True when none is left.
    bool endEditing(bool force);

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Asked before a recognizer that would take a touch on this view begins.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

    // First responder: a view holds the role within its window.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // The owning responder (a view controller whose root view this is), else the super view.
    std::shared_ptr<Responder> nextResponder() const override;
    // A view controller puts itself here for its root view.
    void setOwningResponder(std::weak_ptr<Responder> responder) { owningResponder_ = std::move(responder); }
    std::shared_ptr<Responder> owningResponder() const { return owningResponder_.lock(); }

    // Animations apply `changes` at once and call `completion` (finished = true) when the
    // animation would end, by AnimationTiming's rule. A repeating animation never completes.
    static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& changes,
        std::function<void(bool finished)> completion = {});
    // Inside `changes`, addKeyframe adds the keyframes, each applied at once.
    static void animateKeyframes(double duration, double delay, AnimationOptions options,
        const std::function<void()>& changes, std::function<void(bool finished)> completion = {});
    static void addKeyframe(double relativeStartTime, double relativeDuration, const std::function<void()>& changes);
    static void transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
        const std::function<void()>& changes, std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    // True while the changes of an animation are being applied.
    static bool isInsideAnimation();

    // Drawn animations (Animation.h); adding under a key replaces the animation there.
    void addAnimation(std::shared_ptr<Animation> animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // The values drawn now: the view's own unless a drawn animation shows.
    double presentationAlpha() const;
    gfx::Point presentationCenter() const;

    // For tools and tests: the class's name ("Button", or an application class's own), the
    // text the view shows (empty when none) and words for its state ("selected", ...).
    virtual std::string className() const;
    virtual std::string displayedText() const;
    virtual std::vector<std::string> describedState() const;
    // What a screen reader says for a view that shows no text of its own (an icon button).
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

protected:
    // Draws the background and the border; subclasses with their own shapes override.
    virtual void drawBackground(gfx::Painter& painter);
    virtual void drawBorder(gfx::Painter& painter);

private:
    struct RunningAnimation {
        std::shared_ptr<Animation> animation;
        double startTime;
        std::uint64_t serial;
    };

    void attachSubview(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview(bool notify);
    // The window calls reach the whole subtree, the view first.
    void sendWillMoveToWindow(Window* newWindow);
    void sendDidMoveToWindow();
    void boundsSizeDidChange(gfx::Size oldSize);
    void autoresize(gfx::Size oldSuperSize, gfx::Size newSuperSize);
    void scheduleLayoutPass();
    std::size_t indexOfSubview(const View* view) const;
    void finishAnimation(const std::string& key, std::uint64_t serial);

    gfx::Point center_;
    gfx::Rect bounds_;
    gfx::AffineTransform transform_;
    std::optional<gfx::Color> backgroundColor_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool opaque_ = true;
    int tag_ = 0;
    bool clipsToBounds_ = false;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::black();
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::optional<gfx::Color> tintColor_;
    std::string accessibilityLabel_;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    Autoresizing autoresizingMask_ = Autoresizing::None;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;

    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::weak_ptr<Responder> owningResponder_;
    std::map<std::string, RunningAnimation> animations_;
};

} // namespace ui
