/*
 * Implements the tree of views: geometry, parent and child links, layout, hit testing, drawing,
 * focus and animation. A view stores a centre, bounds and a transform, and its frame is worked out
 * from them; point conversion and drawing use the same mapping. A size change resizes the subviews
 * and marks the view, and layoutIfNeeded later carries the layout down the tree. Parents hold
 * their subviews by shared reference, and many methods take a shared reference to the view itself,
 * so views must be owned by a shared_ptr. Running animations leave the stored values alone and
 * only affect what is drawn.
 */
#include "platform/ui/View.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace ui {

namespace {

// How many animate() blocks are running inside each other, shared by all views. It has no locking,
// so the blocks must run on one thread.
int animationDepth = 0;
// Numbers each added animation, so a timer set for an earlier one under the same key can be told
// from the current one.
std::uint64_t animationSerial = 0;

gfx::Point boundsCenter(const gfx::Rect& bounds)
{
    return {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
}

// Distributes a change of the super view's length over the flexible parts of one axis, in
// proportion to their current lengths (evenly when they have none).
void resizeAxis(double& position, double& length, double oldSuper, double newSuper, bool flexibleLead,
    bool flexibleLength, bool flexibleTrail)
{
    const double delta = newSuper - oldSuper;
    const int count = int(flexibleLead) + int(flexibleLength) + int(flexibleTrail);
    // With no flexible part the view keeps its leading distance and length, and the trailing gap
    // takes up the change. Returning here also keeps count from being zero in the division below.
    if (delta == 0 || count == 0)
        return;
    const double lead = position;
    const double trail = oldSuper - (position + length);
    // The trailing gap is negative when the view sticks out past its super view, so the sum can be
    // zero or less even for a view that has a length.
    const double sum = (flexibleLead ? lead : 0) + (flexibleLength ? length : 0) + (flexibleTrail ? trail : 0);
    double leadChange = 0;
    double lengthChange = 0;
    if (sum > 0) {
        // Example: the super view grows from 100 to 190, the view is at 10 with length 40, which
        // leaves a trailing gap of 50. With flexible length and trail the sum is 90, so the length
        // grows by 90 * 40 / 90 = 40 and the gap takes the other 50.
        leadChange = flexibleLead ? delta * lead / sum : 0;
        lengthChange = flexibleLength ? delta * length / sum : 0;
    } else {
        // Example: a change of 90 with only the two margins flexible moves the position by 45.
        leadChange = flexibleLead ? delta / count : 0;
        lengthChange = flexibleLength ? delta / count : 0;
    }
    // The trailing share is never applied: it is what remains once the other two have changed.
    position += leadChange;
    length += lengthChange;
}

gfx::Rect boundingBox(const gfx::Point (&corners)[4])
{
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const gfx::Point& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Lists the view first and the root last. The pointers do not own the views, so the list must be
// used before anything changes the tree.
std::vector<const View*> chainToRoot(const View* view)
{
    std::vector<const View*> chain;
    for (auto current = view; current;) {
        chain.push_back(current);
        auto parent = current->superview();
        current = parent.get();
    }
    return chain;
}

// The point in the coordinates that hold the root of the view's tree: the screen for a window.
gfx::Point toRootSpace(const View* view, gfx::Point point)
{
    // The root's own conversion is included, so a window's position counts and points can pass
    // between separate trees.
    for (const View* current : chainToRoot(view))
        point = current->convertPointToSuperview(point);
    return point;
}

gfx::Point fromRootSpace(const View* view, gfx::Point point)
{
    auto chain = chainToRoot(view);
    // Runs from the root down, undoing the steps of toRootSpace in the opposite order.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->convertPointFromSuperview(point);
    return point;
}

// Asked twice for every view added, so it walks without making the chain.
const View* rootOf(const View* view)
{
    for (auto parent = view->superview(); parent; parent = parent->superview())
        view = parent.get();
    return view;
}

// Relaxed ordering is enough, since the count guards no other data.
std::atomic<std::size_t> liveViews{0};

} // namespace

std::size_t View::liveCount()
{
    return liveViews.load(std::memory_order_relaxed);
}

std::shared_ptr<View> View::create(const gfx::Rect& frame)
{
    return std::make_shared<View>(frame);
}

// Splits the frame into a centre and bounds that start at zero: a frame at 10, 20 of size 100 by
// 50 gives the centre 60, 45 and bounds 0, 0, 100, 50.
View::View(const gfx::Rect& frame)
    : center_{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2}
    , bounds_{0, 0, frame.size.width, frame.size.height}
{
    liveViews.fetch_add(1, std::memory_order_relaxed);
}

View::~View()
{
    liveViews.fetch_sub(1, std::memory_order_relaxed);
    // A subview that someone else still holds outlives this view and becomes the root of its own
    // tree.
    for (auto& subview : subviews_)
        subview->superview_.reset();
}

gfx::Rect View::frame() const
{
    const gfx::Size size = bounds_.size;
    if (transform_.isIdentity())
        return {center_.x - size.width / 2, center_.y - size.height / 2, size.width, size.height};
    // The rectangle is placed around zero so that the transform turns and scales it about its
    // centre; the result is then moved to where the centre is.
    const gfx::Rect transformed = transform_.apply(gfx::Rect{-size.width / 2, -size.height / 2, size.width, size.height});
    return transformed.offsetBy(center_.x, center_.y);
}

void View::setFrame(const gfx::Rect& frame)
{
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    // A pure move skips autoresizing and layout, since subviews are placed relative to the bounds.
    // The bounds origin is kept either way.
    if (frame.size != bounds_.size) {
        const gfx::Size old = bounds_.size;
        bounds_.size = frame.size;
        boundsSizeDidChange(old);
    }
}

void View::setBounds(const gfx::Rect& bounds)
{
    const gfx::Size old = bounds_.size;
    bounds_ = bounds;
    // Moving only the bounds origin shifts where the subviews appear, but leaves their frames
    // alone and needs no layout.
    if (old != bounds.size)
        boundsSizeDidChange(old);
}

void View::setCenter(gfx::Point center)
{
    center_ = center;
}

void View::setTransform(const gfx::AffineTransform& transform)
{
    transform_ = transform;
}

void View::setAlpha(double alpha)
{
    // Comparisons with NaN are false, so clamp would let it through; it is turned into 0 first.
    alpha_ = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}

void View::setHidden(bool hidden)
{
    hidden_ = hidden;
}

gfx::Color View::tintColor() const
{
    // The nearest view with a colour of its own decides, beginning with this one. Nothing is
    // copied down the tree, so a new colour on an ancestor counts the next time a descendant is
    // asked.
    for (auto view = this; view;) {
        if (view->tintColor_)
            return *view->tintColor_;
        auto parent = view->superview();
        view = parent.get();
    }
    return defaultTintColor();
}

void View::boundsSizeDidChange(gfx::Size oldSize)
{
    // Autoresizing runs before layout is requested, so layoutSubviews has the last word on where
    // subviews go. The bounds already have the new size here.
    if (autoresizesSubviews_) {
        // A copy keeps the loop valid if resizing a subview changes the list.
        auto subviews = subviews_;
        for (auto& subview : subviews)
            subview->autoresize(oldSize, bounds_.size);
    }
    setNeedsLayout();
}

void View::autoresize(gfx::Size oldSuperSize, gfx::Size newSuperSize)
{
    if (autoresizingMask_ == Autoresizing::None)
        return;
    // Works on the frame, which is in the super view's coordinates, one axis at a time; the left
    // and top margins are the leading parts.
    gfx::Rect rect = frame();
    const auto has = [this](Autoresizing flag) { return hasAny(autoresizingMask_, flag); };
    resizeAxis(rect.origin.x, rect.size.width, oldSuperSize.width, newSuperSize.width,
        has(Autoresizing::FlexibleLeftMargin), has(Autoresizing::FlexibleWidth), has(Autoresizing::FlexibleRightMargin));
    resizeAxis(rect.origin.y, rect.size.height, oldSuperSize.height, newSuperSize.height,
        has(Autoresizing::FlexibleTopMargin), has(Autoresizing::FlexibleHeight), has(Autoresizing::FlexibleBottomMargin));
    setFrame(rect);
}

// MARK: the tree

std::shared_ptr<Window> View::window() const
{
    // A view is in a window only when the root of its tree is one, so a detached subtree gives
    // null and a window gives itself.
    auto root = rootOf(this);
    auto window = dynamic_cast<const Window*>(root);
    if (!window)
        return nullptr;
    return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(window->sharedView()));
}

// Returns the number of subviews when the view is not among them; callers test for that value.
std::size_t View::indexOfSubview(const View* view) const
{
    for (std::size_t index = 0; index < subviews_.size(); ++index) {
        if (subviews_[index].get() == view)
            return index;
    }
    return subviews_.size();
}

void View::addSubview(std::shared_ptr<View> view)
{
    insertSubview(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    attachSubview(std::move(view), index);
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling)
{
    const std::size_t index = indexOfSubview(sibling);
    // An unknown sibling puts the view at the end of the list, which is the front.
    attachSubview(std::move(view), index == subviews_.size() ? index : index + 1);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    const std::size_t index = indexOfSubview(sibling);
    // An unknown sibling puts the view at the start of the list, which is the back.
    attachSubview(std::move(view), index == subviews_.size() ? 0 : index);
}

void View::attachSubview(std::shared_ptr<View> view, std::size_t index)
{
    // Adding a view to itself or to one of its own descendants would close the tree into a loop,
    // and the walks up to the root would never end.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    auto oldWindow = view->window();
    auto newWindow = window();
    if (view->superview().get() == this) {
        // Only the position among the siblings changes.
        const std::size_t current = indexOfSubview(view.get());
        subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(current));
        // The index was counted with the view still in the list. Moving A in A, B, C, D to index 3
        // becomes index 2 after A is taken out, which gives B, C, A, D: still just before D.
        index = std::min(index > current ? index - 1 : index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
        return;
    }
    const bool windowChanges = oldWindow != newWindow;
    // The "will" hooks run while the view is still in its old place, the "did" hooks once the new
    // links are set.
    view->willMoveToSuperview(this);
    if (windowChanges)
        view->sendWillMoveToWindow(newWindow.get());
    if (view->superview())
        view->detachFromSuperview(true);
    // Clamped only now, because the hooks and the detaching above may have changed the list.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = sharedView();
    view->setNeedsLayout();
    setNeedsLayout();
    // Views that were marked before they came into a window are laid out by the next pass too.
    if (newWindow)
        Application::shared().setNeedsLayoutPass();
    view->didMoveToSuperview();
    if (windowChanges)
        view->sendDidMoveToWindow();
    didAddSubview(*view);
}

void View::detachFromSuperview(bool notify)
{
    auto parent = superview();
    if (!parent)
        return;
    // Focus must leave the subtree before the link is cut, since afterwards the window can no
    // longer be reached from here. A responder that refuses to resign is cleared anyway, so the
    // window does not keep a first responder that is outside its tree.
    if (auto window = this->window()) {
        auto responder = window->firstResponder();
        auto responderView = std::dynamic_pointer_cast<View>(responder);
        if (responderView && (responderView.get() == this || responderView->isDescendantOfView(this))) {
            if (!responderView->resignFirstResponder())
                window->clearFirstResponder();
        }
    }
    // Called while the view is still in the parent's list, so the parent can look it up there.
    if (notify)
        parent->willRemoveSubview(*this);
    auto self = sharedView(); // the super view's reference may be the last one
    const std::size_t index = parent->indexOfSubview(this);
    if (index < parent->subviews_.size())
        parent->subviews_.erase(parent->subviews_.begin() + static_cast<std::ptrdiff_t>(index));
    superview_.reset();
    parent->setNeedsLayout();
}

void View::removeFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    // Keeps the view alive for the hooks that run after the parent has let go of it.
    auto self = sharedView();
    // Read before detaching, when the view can still find its window. The window hooks run only if
    // there was one.
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow)
        sendWillMoveToWindow(nullptr);
    detachFromSuperview(true);
    didMoveToSuperview();
    if (oldWindow)
        sendDidMoveToWindow();
}

// Tells the view first and then its subviews, in list order, down the whole subtree.
void View::sendWillMoveToWindow(Window* newWindow)
{
    willMoveToWindow(newWindow);
    const auto children = subviews_; // a call may change the tree
    for (const auto& child : children)
        child->sendWillMoveToWindow(newWindow);
}

void View::sendDidMoveToWindow()
{
    didMoveToWindow();
    const auto children = subviews_;
    for (const auto& child : children)
        child->sendDidMoveToWindow();
}

// The front is the end of the list: subviews are drawn in list order and hit tested in reverse. A
// view that is not a subview is ignored.
void View::bringSubviewToFront(const View* view)
{
    const std::size_t index = indexOfSubview(view);
    if (index >= subviews_.size())
        return;
    auto moved = subviews_[index];
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(index));
    subviews_.push_back(std::move(moved));
}

void View::sendSubviewToBack(const View* view)
{
    const std::size_t index = indexOfSubview(view);
    if (index >= subviews_.size())
        return;
    auto moved = subviews_[index];
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(index));
    subviews_.insert(subviews_.begin(), std::move(moved));
}

void View::exchangeSubviews(std::size_t first, std::size_t second)
{
    if (first < subviews_.size() && second < subviews_.size())
        std::swap(subviews_[first], subviews_[second]);
}

// A view counts as a descendant of itself, which the focus checks rely on.
bool View::isDescendantOfView(const View* view) const
{
    for (auto current = this; current;) {
        if (current == view)
            return true;
        auto parent = current->superview();
        current = parent.get();
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Searches depth first, the view itself before its subviews, so of several equal tags the
    // first one met in that order wins.
    if (tag_ == tag)
        return sharedView();
    for (auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// Empty hooks for subclasses. When a view is attached to a new parent they run in this order:
// willMoveToSuperview, willMoveToWindow, the old parent's willRemoveSubview, didMoveToSuperview,
// didMoveToWindow, and the new parent's didAddSubview. The window hooks are left out when the
// window stays the same.
void View::willMoveToSuperview(View*) { }
void View::didMoveToSuperview() { }
void View::willMoveToWindow(Window*) { }
void View::didMoveToWindow() { }
void View::didAddSubview(View&) { }
void View::willRemoveSubview(View&) { }

// MARK: layout

void View::layoutSubviews() { }

void View::setNeedsLayout()
{
    if (needsLayout_)
        return;
    needsLayout_ = true;
    scheduleLayoutPass();
}

void View::scheduleLayoutPass()
{
    // Outside a window only the flag is set; attachSubview requests the pass when the view comes
    // into one.
    if (window())
        Application::shared().setNeedsLayoutPass();
}

void View::layoutIfNeeded()
{
    auto self = sharedView();
    if (needsLayout_) {
        // Cleared before the call, so a request made during layoutSubviews is kept for another
        // pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copied after layoutSubviews, so subviews added there are laid out too. The walk goes on even
    // when this view was not marked, because a view deeper down may be.
    auto subviews = subviews_;
    for (auto& subview : subviews)
        subview->layoutIfNeeded();
}

gfx::Size View::sizeThatFits(gfx::Size) const
{
    // By default a view is content with its current size, so sizeToFit changes nothing until a
    // subclass overrides this.
    return bounds_.size;
}

void View::sizeToFit()
{
    const gfx::Size size = sizeThatFits(bounds_.size);
    // The frame's origin is kept and its size replaced, so an untransformed view grows or shrinks
    // from its top left corner and its centre moves.
    gfx::Rect rect = frame();
    rect.size = size;
    setFrame(rect);
}

// MARK: coordinates

gfx::Point View::convertPointToSuperview(gfx::Point point) const
{
    // The middle of the bounds lands on the centre. With bounds 0, 0, 100, 50 and the centre at
    // 60, 45, the point 0, 0 becomes -50, -25 and then 10, 20.
    const gfx::Point origin = boundsCenter(bounds_);
    const gfx::Point local{point.x - origin.x, point.y - origin.y};
    const gfx::Point moved = transform_.isIdentity() ? local : transform_.apply(local);
    return {moved.x + center_.x, moved.y + center_.y};
}

gfx::Point View::convertPointFromSuperview(gfx::Point point) const
{
    gfx::Point local{point.x - center_.x, point.y - center_.y};
    if (!transform_.isIdentity()) {
        auto inverse = transform_.inverted();
        // A transform that flattens the view, such as a scale of zero, cannot be undone, so each
        // point maps to the middle of the bounds.
        if (!inverse)
            return boundsCenter(bounds_);
        local = inverse->apply(local);
    }
    const gfx::Point origin = boundsCenter(bounds_);
    return {local.x + origin.x, local.y + origin.y};
}

gfx::Point View::convertPointToView(gfx::Point point, const View* view) const
{
    if (view == this)
        return point;
    const gfx::Point root = toRootSpace(this, point);
    // A null view means the coordinates of the tree's root. The root space lies one step outside
    // the root, so that step is taken back here.
    if (!view) {
        const View* top = rootOf(this);
        return top->convertPointFromSuperview(root);
    }
    return fromRootSpace(view, root);
}

gfx::Point View::convertPointFromView(gfx::Point point, const View* view) const
{
    if (view == this)
        return point;
    gfx::Point root;
    // The counterpart of the null case in convertPointToView: the point is taken to be in the
    // root's own coordinates.
    if (!view)
        root = rootOf(this)->convertPointToSuperview(point);
    else
        root = toRootSpace(view, point);
    return fromRootSpace(this, root);
}

gfx::Rect View::convertRectToView(const gfx::Rect& rect, const View* view) const
{
    const gfx::Rect r = rect.standardized();
    // A transform on the way may rotate, so all four corners are converted and the upright box
    // around them is returned. It can be larger than the converted rectangle itself.
    const gfx::Point corners[4] = {convertPointToView({r.minX(), r.minY()}, view),
        convertPointToView({r.maxX(), r.minY()}, view), convertPointToView({r.minX(), r.maxY()}, view),
        convertPointToView({r.maxX(), r.maxY()}, view)};
    return boundingBox(corners);
}

gfx::Rect View::convertRectFromView(const gfx::Rect& rect, const View* view) const
{
    const gfx::Rect r = rect.standardized();
    const gfx::Point corners[4] = {convertPointFromView({r.minX(), r.minY()}, view),
        convertPointFromView({r.maxX(), r.minY()}, view), convertPointFromView({r.minX(), r.maxY()}, view),
        convertPointFromView({r.maxX(), r.maxY()}, view)};
    return boundingBox(corners);
}

// MARK: hit testing

bool View::receivesTouches() const
{
    // Uses the same 0.01 limit as drawing, but with the stored alpha: a view being faded by an
    // animation takes touches according to its stored value, not the one on screen.
    return !hidden_ && userInteractionEnabled_ && alpha_ >= 0.01;
}

std::shared_ptr<View> View::hitTest(gfx::Point point)
{
    // A point outside the bounds ends the search here, so the part of a subview that sticks out
    // cannot be hit even where it is drawn.
    if (!receivesTouches() || !pointInside(point))
        return nullptr;
    // Goes from the last subview to the first, so the one drawn on top gets the touch.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& subview = *it;
        if (auto hit = subview->hitTest(subview->convertPointFromSuperview(point)))
            return hit;
    }
    return sharedView();
}

bool View::pointInside(gfx::Point point) const
{
    return bounds_.standardized().contains(point);
}

// MARK: drawing

void View::drawRect(gfx::Painter&, const gfx::Rect&) { }

void View::drawBackground(gfx::Painter& painter)
{
    if (!backgroundColor_ || backgroundColor_->alpha <= 0)
        return;
    painter.setFillColor(*backgroundColor_);
    if (cornerRadius_ > 0)
        painter.fillRoundedRect(bounds_, cornerRadius_);
    else
        painter.fillRect(bounds_);
}

void View::drawBorder(gfx::Painter& painter)
{
    if (borderWidth_ <= 0)
        return;
    painter.setStrokeColor(borderColor_);
    painter.setLineWidth(borderWidth_);
    // A stroke lies half on each side of its path, so the path is moved in by half the width to
    // keep the border within the bounds. With a width of 4 and a corner radius of 10, the path is
    // inset by 2 and its radius is 8.
    const gfx::Rect inner = bounds_.standardized().insetBy(borderWidth_ / 2, borderWidth_ / 2);
    if (cornerRadius_ > 0)
        painter.strokeRoundedRect(inner, std::max(0.0, cornerRadius_ - borderWidth_ / 2));
    else
        painter.strokeRect(inner);
}

void View::renderInPainter(gfx::Painter& painter)
{
    const double alpha = presentationAlpha();
    if (hidden_ || alpha < 0.01)
        return;
    auto self = sharedView();
    // Drawing into a layer fades the view and its subviews as one picture. Fading each part
    // separately would let the background show through the subviews.
    const bool layered = alpha < 1;
    painter.save();
    if (layered)
        painter.beginLayer();
    drawBackground(painter);
    // Set after the background, so it limits the view's own drawing, the subviews and the border.
    if (clipsToBounds_) {
        if (cornerRadius_ > 0) {
            painter.beginPath();
            painter.addRoundedRect(bounds_, cornerRadius_);
            painter.clipToPath();
        } else {
            painter.clipToRect(bounds_);
        }
    }
    // Confines whatever drawRect does to the painter's state, so it does not leak into the
    // subviews.
    painter.save();
    drawRect(painter, bounds_);
    painter.restore();
    auto subviews = subviews_;
    for (auto& subview : subviews)
        subview->renderInSuperview(painter);
    // Comes after the subviews, so the border lies on top of them.
    drawBorder(painter);
    if (layered)
        painter.endLayer(alpha);
    painter.restore();
}

void View::renderInSuperview(gfx::Painter& painter)
{
    if (hidden_ || presentationAlpha() < 0.01)
        return;
    painter.save();
    const gfx::Point center = presentationCenter();
    // The same mapping as convertPointToSuperview, written as painter steps, which act on a point
    // in reverse: the bounds' middle goes to zero, then the transform applies, then the move to
    // the centre. The centre is the animated one, so a moving view is drawn where it currently
    // appears.
    painter.translate(center.x, center.y);
    if (!transform_.isIdentity())
        painter.concat(transform_);
    const gfx::Point origin = boundsCenter(bounds_);
    painter.translate(-origin.x, -origin.y);
    renderInPainter(painter);
    painter.restore();
}

gfx::Image View::snapshot(double scale)
{
    // Pending layout is carried out first, so the picture does not show old positions.
    layoutIfNeeded();
    const gfx::Rect area = bounds_.standardized();
    gfx::ImageContext context(area.size, false, scale);
    gfx::Painter& painter = context.painter();
    // Brings the bounds' origin to the corner of the image. The view's own centre and transform
    // play no part, because renderInSuperview is bypassed.
    painter.translate(-area.origin.x, -area.origin.y);
    renderInPainter(painter);
    return context.takeImage();
}

// MARK: editing and responders

bool View::endEditing(bool force)
{
    auto window = this->window();
    if (!window)
        return true;
    auto responderView = std::dynamic_pointer_cast<View>(window->firstResponder());
    // Focus elsewhere in the window is left alone and counts as success, since there is nothing to
    // end here.
    if (!responderView || !responderView->isDescendantOfView(this))
        return true;
    if (responderView->resignFirstResponder())
        return true;
    if (!force)
        return false;
    // Takes the focus away without the responder's consent, after it has refused.
    window->clearFirstResponder();
    return true;
}

bool View::becomeFirstResponder()
{
    auto window = this->window();
    if (!window || !canBecomeFirstResponder())
        return false;
    auto current = window->firstResponder();
    // Checked before anything resigns, so a tap on the view that has the focus does not end and
    // restart its editing.
    if (current.get() == this)
        return true;
    // The current responder may refuse, and then the focus stays with it.
    if (current && !current->resignFirstResponder())
        return false;
    window->setFirstResponder(shared_from_this());
    return true;
}

bool View::resignFirstResponder()
{
    // False means only that the view refused. A view that was not first responder gets true and
    // the window is left alone.
    if (!canResignFirstResponder())
        return false;
    if (auto window = this->window(); window && window->firstResponder().get() == this)
        window->clearFirstResponder();
    return true;
}

bool View::isFirstResponder() const
{
    auto window = this->window();
    return window && window->firstResponder().get() == this;
}

std::shared_ptr<Responder> View::nextResponder() const
{
    // An owner that is still alive comes before the super view in the responder chain.
    if (auto owner = owningResponder_.lock())
        return owner;
    return superview();
}

// MARK: gesture recognizers

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A recognizer belongs to one view at a time, so it leaves its old view first. Adding it twice
    // to the same view does nothing.
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end())
        return;
    recognizer->attachToView(sharedView());
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
        [recognizer](const auto& candidate) { return candidate.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    // Keeps the recognizer alive past the erase, so it can still be told that it has no view.
    auto removed = *it;
    recognizers_.erase(it);
    removed->attachToView(nullptr);
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&)
{
    return true;
}

// MARK: animations

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
    std::function<void(bool finished)> completion)
{
    // The changes take effect at once. The raised depth only lets code called from the block find
    // out, through isInsideAnimation, that it runs within an animation.
    ++animationDepth;
    if (changes)
        changes();
    --animationDepth;
    // A repeating animation has no end, so its completion is dropped and never called.
    if (hasAny(options, AnimationOptions::Repeat) || !completion)
        return;
    // Negative times count as zero: a delay of 0.5 and a duration of 0.3 call the completion after
    // 0.8 seconds, a delay of -1 with the same duration after 0.3.
    AnimationTiming::schedule(std::max(0.0, delay) + std::max(0.0, duration),
        [completion = std::move(completion)] { completion(true); });
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool finished)> completion)
{
    animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void View::animateKeyframes(double duration, double delay, AnimationOptions options,
    const std::function<void()>& changes, std::function<void(bool finished)> completion)
{
    animate(duration, delay, options, changes, std::move(completion));
}

// The start time and duration are ignored: the changes run at once, in the order the keyframes are
// added.
void View::addKeyframe(double, double, const std::function<void()>& changes)
{
    if (changes)
        changes();
}

void View::transition(const std::shared_ptr<View>&, double duration, AnimationOptions options,
    const std::function<void()>& changes, std::function<void(bool finished)> completion)
{
    animate(duration, 0, options, changes, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    const int saved = animationDepth;
    // Set to zero rather than lowered by one, so the block counts as outside however deeply it is
    // nested; the saved depth is put back afterwards.
    animationDepth = 0;
    if (changes)
        changes();
    animationDepth = saved;
}

bool View::isInsideAnimation()
{
    return animationDepth > 0;
}

void View::addAnimation(std::shared_ptr<Animation> animation, const std::string& key)
{
    if (!animation)
        return;
    // An animation under the same key is ended first, so its onFinished has run before the new one
    // is stored.
    removeAnimation(key);
    const std::uint64_t serial = ++animationSerial;
    animations_[key] = RunningAnimation{animation, fnd::Clock::current().monotonic(), serial};
    const double total = animation->totalDuration();
    // An endless animation gets no timer and stays until it is removed.
    if (std::isfinite(total)) {
        // Weak, so a waiting timer does not keep the view alive.
        std::weak_ptr<View> weak = sharedView();
        AnimationTiming::schedule(total, [weak, key, serial] {
            if (auto view = weak.lock())
                view->finishAnimation(key, serial);
        });
    }
}

void View::finishAnimation(const std::string& key, std::uint64_t serial)
{
    auto it = animations_.find(key);
    // The animation may have been removed, or replaced under the same key, since the timer was
    // set. The serial tells the two apart, so an old timer cannot end a newer animation.
    if (it == animations_.end() || it->second.serial != serial)
        return;
    // Holds the animation past the erase and through its callback, which may itself remove or
    // replace entries.
    auto animation = it->second.animation;
    if (animation->isRemovedOnCompletion())
        animations_.erase(it);
    if (animation->onFinished)
        animation->onFinished(true);
}

void View::removeAnimation(const std::string& key)
{
    auto it = animations_.find(key);
    if (it == animations_.end())
        return;
    auto animation = it->second.animation;
    const bool ended = fnd::Clock::current().monotonic() - it->second.startTime >= animation->totalDuration();
    // Erased before the callback, so onFinished may add a new animation under the same key.
    animations_.erase(it);
    if (!ended && animation->onFinished)
        animation->onFinished(false);
}

void View::removeAllAnimations()
{
    // The keys are a separate list, so removing entries does not disturb the loop.
    for (const auto& key : animationKeys())
        removeAnimation(key);
}

std::shared_ptr<Animation> View::animationForKey(const std::string& key) const
{
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : it->second.animation;
}

std::vector<std::string> View::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : animations_)
        keys.push_back(entry.first);
    return keys;
}

double View::presentationAlpha() const
{
    if (animations_.empty())
        return alpha_;
    const double now = fnd::Clock::current().monotonic();
    double value = alpha_;
    for (const auto& entry : animations_) {
        const auto& running = entry.second;
        if (running.animation->property() != AnimatedProperty::Opacity)
            continue;
        // Several opacity animations do not add up: the last one in the map's order that has a
        // value replaces the others, and with none the stored alpha is used. The value must hold a
        // double, or std::get throws.
        if (auto shown = running.animation->valueAt(now - running.startTime))
            value = std::clamp(std::get<double>(*shown), 0.0, 1.0);
    }
    return value;
}

gfx::Point View::presentationCenter() const
{
    if (animations_.empty())
        return center_;
    const double now = fnd::Clock::current().monotonic();
    gfx::Point value = center_;
    for (const auto& entry : animations_) {
        const auto& running = entry.second;
        if (running.animation->property() != AnimatedProperty::Position)
            continue;
        if (auto shown = running.animation->valueAt(now - running.startTime))
            value = std::get<gfx::Point>(*shown);
    }
    return value;
}

// MARK: description

std::string View::className() const
{
    // Takes the type of the actual object, so a subclass reports its own name without overriding
    // this.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the raw type name if demangling fails.
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangled name is allocated with malloc and belongs to the caller; free accepts null
    // after a failure.
    std::free(demangled);
    constexpr std::string_view platformPrefix = "ui::";
    // "ui::TextField" becomes "TextField", while names from other namespaces stay whole.
    if (name.starts_with(platformPrefix))
        name.erase(0, platformPrefix.size());
    return name;
}

std::string View::displayedText() const
{
    return {};
}

std::vector<std::string> View::describedState() const
{
    return {};
}

} // namespace ui
