/*
 * Plays a person's finger and keyboard against the running application. A Finger carries one touch
 * from down() to up() or cancel(), sending each change as an event to the window found under its
 * first point; taps, long presses and drags are built from it, with the main run loop advanced
 * where time must pass. landingOn() looks for a screen point where a touch would get to a view,
 * and tapLanding() taps there. Typing goes to whatever input owns the visible keyboard at that
 * moment, and alert buttons are found by title.
 */
#include "platform/ui/Driver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

double now()
{
    return fnd::Clock::current().monotonic();
}

} // namespace

Driver::Finger Driver::Finger::down(gfx::Point screenPoint, int tapCount)
{
    Finger finger;
    finger.window_ = Application::shared().windowAtPoint(screenPoint);
    // With no window under the point the finger stays empty: later moves and lifts do nothing and
    // hitView() is null.
    if (!finger.window_)
        return finger;
    const gfx::Point local = finger.window_->convertPointFromSuperview(screenPoint);
    finger.touch_ = std::make_shared<Touch>(finger.window_, local, now(), tapCount);
    finger.down_ = true;
    finger.window_->sendEvent(Event({finger.touch_}, now()));
    return finger;
}

// A finger dropped without up() cancels its touch, so the window is not left with one that never
// ends.
Driver::Finger::~Finger()
{
    if (down_)
        cancel();
}

Driver::Finger::Finger(Finger&& other) noexcept
    : window_(std::move(other.window_)), touch_(std::move(other.touch_)), down_(other.down_)
{
    // Leaves a single object in charge of ending the touch.
    other.down_ = false;
}

Driver::Finger& Driver::Finger::operator=(Finger&& other) noexcept
{
    if (this != &other) {
        // The touch held so far must end before it is replaced, or its window would never hear of
        // its end. The self check above keeps a finger from cancelling itself.
        if (down_)
            cancel();
        window_ = std::move(other.window_);
        touch_ = std::move(other.touch_);
        down_ = other.down_;
        other.down_ = false;
    }
    return *this;
}

void Driver::Finger::send(int phase, gfx::Point screenPoint)
{
    if (!down_ || !window_)
        return;
    // The window is the one chosen in down(), even when the finger has since moved over another.
    const gfx::Point local = window_->convertPointFromSuperview(screenPoint);
    touch_->update(static_cast<TouchPhase>(phase), local, now());
    // Cleared before the event goes out: from here a second up(), a cancel() or the destructor
    // sends nothing.
    if (phase == static_cast<int>(TouchPhase::Ended) || phase == static_cast<int>(TouchPhase::Cancelled))
        down_ = false;
    window_->sendEvent(Event({touch_}, now()));
}

void Driver::Finger::moveTo(gfx::Point screenPoint)
{
    send(static_cast<int>(TouchPhase::Moved), screenPoint);
}

void Driver::Finger::up()
{
    // Also guards window_, as down() makes a touch only once it has a window. The finger lifts
    // where it last was: send() takes a screen point, so the touch's window position is converted
    // out and back.
    if (!touch_)
        return;
    send(static_cast<int>(TouchPhase::Ended), window_->convertPointToSuperview(touch_->locationInView(nullptr)));
}

void Driver::Finger::cancel()
{
    if (!touch_)
        return;
    send(static_cast<int>(TouchPhase::Cancelled), window_->convertPointToSuperview(touch_->locationInView(nullptr)));
}

std::shared_ptr<View> Driver::Finger::hitView() const
{
    return touch_ ? touch_->view() : nullptr;
}

std::shared_ptr<View> Driver::tapAt(gfx::Point screenPoint, int tapCount)
{
    Finger finger = Finger::down(screenPoint, tapCount);
    // Read before the lift, whose actions may take the view off the screen; the shared pointer
    // keeps it for the caller.
    auto hit = finger.hitView();
    finger.up();
    return hit;
}

gfx::Point Driver::screenCenter(const View& view)
{
    const gfx::Rect bounds = view.bounds();
    const gfx::Point center{bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2};
    gfx::Point point = view.convertPointToView(center, nullptr);
    if (auto window = view.window())
        point = window->convertPointToSuperview(point);
    return point;
}

// Touches whatever lies at the centre, a cover included, and returns that view. tapLanding() looks
// for an open spot instead.
std::shared_ptr<View> Driver::tap(const View& view)
{
    return tapAt(screenCenter(view));
}

std::shared_ptr<View> Driver::viewAt(gfx::Point screenPoint)
{
    auto window = Application::shared().windowAtPoint(screenPoint);
    if (!window)
        return nullptr;
    return window->hitTest(window->convertPointFromSuperview(screenPoint));
}

namespace {

bool reaches(const std::shared_ptr<View>& hit, const View& view)
{
    // A hit on a view that holds this one counts as well: touching a label that takes no touches
    // lands on the row around it.
    return hit && (hit.get() == &view || hit->isDescendantOfView(&view) || view.isDescendantOfView(hit.get()));
}

// The part of the view inside every clipping super view and its window, in its own coordinates.
std::optional<gfx::Rect> seenPart(const View& view)
{
    // Starts from the whole bounds and cuts at each clipping ancestor; the outermost one cuts
    // whether it clips or not. A view 100 high, placed 60 down in a clipping parent 100 high,
    // keeps its rows 0 to 40.
    std::optional<gfx::Rect> seen = view.bounds();
    for (auto outer = view.superview(); outer && seen; outer = outer->superview()) {
        if (outer->clipsToBounds() || !outer->superview())
            seen = seen->intersection(view.convertRectFromView(outer->bounds(), outer.get()));
    }
    // Areas that merely share an edge may leave a rectangle without size, which no finger can
    // touch.
    if (seen && (seen->width() <= 0 || seen->height() <= 0))
        return std::nullopt;
    return seen;
}

// Whether `front` is drawn over `back`: later among the windows, else later in its window's
// drawing order (a view is drawn before what it holds).
bool drawnOver(const View& front, const View& back)
{
    auto frontWindow = front.window();
    auto backWindow = back.window();
    if (frontWindow != backWindow) {
        const auto windows = Application::shared().windows();
        const auto rank = [&](const std::shared_ptr<Window>& window) {
            return std::find(windows.begin(), windows.end(), window) - windows.begin();
        };
        return rank(frontWindow) > rank(backWindow);
    }
    if (front.isDescendantOfView(&back))
        return true;
    if (back.isDescendantOfView(&front) || &front == &back)
        return false;
    // The two branches of the nearest view holding both: the later subview is drawn over.
    std::vector<const View*> backChain;
    // Runs from `back` itself up to the root, so the entry before a shared ancestor is that
    // ancestor's child on the side of `back`.
    for (const View* view = &back; view; view = view->superview().get())
        backChain.push_back(view);
    const View* frontBranch = &front;
    // frontBranch trails `outer` by one level, so it must be set before `outer` moves up. The
    // first ancestor also found in backChain is the nearest shared one.
    for (auto outer = front.superview(); outer; frontBranch = outer.get(), outer = outer->superview()) {
        auto found = std::find(backChain.begin(), backChain.end(), outer.get());
        if (found == backChain.end())
            continue;
        // There is an entry before `found`: it could be the first only if `back` held `front`,
        // which was answered above.
        const View* backBranch = *(found - 1);
        // Whichever branch comes first in the list lies underneath. With subviews {list, bar},
        // something in the bar is drawn over something in the list.
        for (const auto& subview : outer->subviews()) {
            if (subview.get() == frontBranch)
                return false;
            if (subview.get() == backBranch)
                return true;
        }
        return false;
    }
    // The two views share no ancestor, as with separate trees in no window, so neither covers the
    // other.
    return false;
}

// Whether a finger put on the view at a point that reaches `hit` does what a person means: it
// reaches the view, or the view lets the touch through to what lies under it (a label over its
// row or button). A view drawn over it is a cover.
bool landsThrough(const std::shared_ptr<View>& hit, const View& view)
{
    return reaches(hit, view) || (hit && !drawnOver(*hit, view));
}

gfx::Point toScreen(const View& view, gfx::Point local)
{
    gfx::Point point = view.convertPointToView(local, nullptr);
    if (auto window = view.window())
        point = window->convertPointToSuperview(point);
    return point;
}

} // namespace

bool Driver::isDrawnOver(const View& front, const View& back)
{
    return drawnOver(front, back);
}

Driver::Landing Driver::landingOn(const View& view)
{
    Landing landing;
    if (!view.window())
        return landing;
    // The centre of the full bounds is tried first, even if part of the view is clipped. `through`
    // tells that the touch goes to something beneath the view.
    const gfx::Point centre = screenCenter(view);
    auto hit = viewAt(centre);
    if (landsThrough(hit, view)) {
        landing.point = centre;
        landing.through = !reaches(hit, view);
        return landing;
    }
    // A view clipped away entirely gives neither a point nor a cover.
    const auto seen = seenPart(view);
    if (!seen)
        return landing;
    // May be null when the centre lies outside any window; the search below then names the first
    // view it meets.
    landing.cover = hit;
    // The seen part's centre, then a grid over it, rows from the top: a finger goes to the part
    // left uncovered.
    constexpr int kSteps = 6;
    // Up to 37 points are tried. A seen part 60 wide is sampled at 5, 15, and so on to 55, so an
    // open gap narrower than that spacing can be missed.
    std::vector<gfx::Point> points { seen->center() };
    for (int row = 0; row < kSteps; ++row) {
        for (int column = 0; column < kSteps; ++column)
            points.push_back({ seen->x() + seen->width() * (column + 0.5) / kSteps, seen->y() + seen->height() * (row + 0.5) / kSteps });
    }
    for (const auto& local : points) {
        const gfx::Point point = toScreen(view, local);
        auto there = viewAt(point);
        if (landsThrough(there, view)) {
            landing.point = point;
            // A landing with a point carries no cover, so the one noted from the centre is
            // dropped.
            landing.cover = nullptr;
            landing.through = !reaches(there, view);
            return landing;
        }
        if (!landing.cover)
            landing.cover = there;
    }
    return landing;
}

Driver::Landing Driver::tapLanding(const View& view)
{
    auto landing = landingOn(view);
    if (landing.point)
        tapAt(*landing.point);
    return landing;
}

std::shared_ptr<View> Driver::longPressAt(gfx::Point screenPoint, double seconds)
{
    Finger finger = Finger::down(screenPoint);
    auto hit = finger.hitView();
    // Time passes with the finger still down, so timers that wait for a long press can fire before
    // the lift.
    fnd::RunLoop::main().advance(seconds);
    finger.up();
    return hit;
}

std::shared_ptr<View> Driver::longPress(const View& view, double seconds)
{
    return longPressAt(screenCenter(view), seconds);
}

std::shared_ptr<View> Driver::drag(gfx::Point from, gfx::Point to, double seconds, int steps)
{
    Finger finger = Finger::down(from);
    auto hit = finger.hitView();
    // At least one step, which also avoids dividing by zero. From x = 0 to 100 in 0.2 seconds and
    // 4 steps, the finger moves to 25, 50, 75 and 100, each 0.05 seconds apart, and lifts at once
    // without resting.
    const int count = std::max(1, steps);
    for (int step = 1; step <= count; ++step) {
        fnd::RunLoop::main().advance(seconds / count);
        const double t = static_cast<double>(step) / count;
        finger.moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    finger.up();
    return hit;
}

// Null when the keyboard is hidden or its owner takes no text. The pointer owns nothing, so
// callers fetch it again after anything that may change the owner.
TextInput* Driver::keyboardInput()
{
    if (!Keyboard::shared().isVisible())
        return nullptr;
    return dynamic_cast<TextInput*>(Keyboard::shared().owner().get());
}

bool Driver::typeText(std::string_view text)
{
    TextInput* input = keyboardInput();
    if (!input)
        return false;
    // Holds the first owner while its text handlers run.
    auto owner = Keyboard::shared().owner();
    for (const auto& character : fnd::wholeCharacters(text)) {
        // Inserting a character may move the focus or hide the keyboard. The rest then goes to the
        // new owner, or the result is false with the earlier characters already typed.
        input = keyboardInput();
        if (!input)
            return false;
        input->insertText(character);
    }
    return true;
}

bool Driver::typeText(View& input, std::string_view text)
{
    // The focus has to move first, since the text goes through the keyboard's owner and not
    // straight to `input`.
    if (!dynamic_cast<TextInput*>(&input) || !input.becomeFirstResponder())
        return false;
    return typeText(text);
}

bool Driver::compose(std::string_view markedText)
{
    TextInput* input = keyboardInput();
    if (!input)
        return false;
    // An empty selection at the end of the marked text, counted in UTF-16 units: 你好 gives 2, not
    // its 6 bytes in UTF-8.
    input->setMarkedText(markedText, TextRange{fnd::utf16Length(markedText), 0});
    return true;
}

bool Driver::commitComposition()
{
    TextInput* input = keyboardInput();
    if (!input)
        return false;
    input->unmarkText();
    return true;
}

bool Driver::deleteBackward(int count)
{
    for (int index = 0; index < count; ++index) {
        // Looked up for every deletion, as one may change the owner; false can mean that some were
        // already done. A count of zero or less succeeds without a keyboard.
        TextInput* input = keyboardInput();
        if (!input)
            return false;
        input->deleteBackward();
    }
    return true;
}

bool Driver::pressReturn()
{
    TextInput* input = keyboardInput();
    if (!input || !input->isReturnKeyEnabled())
        return false;
    input->pressReturnKey();
    return true;
}

bool Driver::pressAlertButton(std::string_view title)
{
    auto& application = Application::shared();
    const auto alerts = application.alerts();
    // Goes from the last alert back, and takes the first button with exactly this title. Action
    // sheets are searched only when no alert has it.
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        auto alert = *it;
        for (int index = 0; index < alert->numberOfButtons(); ++index) {
            if (alert->buttonTitleAtIndex(index) == title) {
                alert->pressButtonAtIndex(index);
                // Stops after one press, so a title found twice is pressed once.
                return true;
            }
        }
    }
    const auto sheets = application.actionSheets();
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
        auto sheet = *it;
        for (int index = 0; index < sheet->numberOfButtons(); ++index) {
            if (sheet->buttonTitleAtIndex(index) == title) {
                sheet->pressButtonAtIndex(index);
                return true;
            }
        }
    }
    return false;
}

} // namespace ui
