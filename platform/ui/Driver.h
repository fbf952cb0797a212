#pragma once

#include "platform/graphics/Point.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class Touch;
class View;
class Window;

// Plays a person at the screen, for tests and the jobclient program: touches go through
// real hit testing on the application's windows, typing through the keyboard's owner and
// its delegate, alert buttons through the alert. Points are in screen coordinates. Touches
// do not run the main loop; held touches move the clock with the run loop's advance().
// Main thread only.
class Driver {
public:
    // A finger the caller moves itself.
    class Finger {
    public:
        // Touches down on the front-most window that takes a touch at the point.
        static Finger down(gfx::Point screenPoint, int tapCount = 1);
        ~Finger();
        Finger(Finger&&) noexcept;
        Finger& operator=(Finger&&) noexcept;

        void moveTo(gfx::Point screenPoint);
        void up();
        void cancel();
        // The view the finger hit when it touched down; nothing when no view took it.
        std::shared_ptr<View> hitView() const;

    private:
        Finger() = default;
        void send(int phase, gfx::Point screenPoint);

        std::shared_ptr<Window> window_;
        std::shared_ptr<Touch> touch_;
        bool down_ = false;
    };

    // A tap at the point. Returns the view the touch hit, nothing when none took it.
    static std::shared_ptr<View> tapAt(gfx::Point screenPoint, int tapCount = 1);
    // A tap at the view's centre (wherever hit testing sends it).
    static std::shared_ptr<View> tap(const View& view);

    // What a touch at the point would reach, found without touching; nothing when none takes it.
    static std::shared_ptr<View> viewAt(gfx::Point screenPoint);
    // Where a finger must go to land on the view. `point` is its centre when a touch there
    // reaches the view, a view inside it or a view that holds it, or goes through the view to
    // one drawn under it (a label over its row or button), else the first such point of the part
    // a person sees; without one, `cover` is what the centre (or the seen part) hits: a view
    // drawn over it; nothing when the view shows nowhere on the screen or nothing takes a touch.
    struct Landing {
        std::optional<gfx::Point> point;
        std::shared_ptr<View> cover;
        // The point reaches a view drawn under this one, which lets the touch through.
        bool through = false;
    };
    static Landing landingOn(const View& view);
    // Whether `front` is drawn over `back`: in a later window, else later in drawing order.
    static bool isDrawnOver(const View& front, const View& back);
    // A tap that lands on the view or does not happen: nothing is touched when no point of the
    // view takes it. The landing says where it went or what covered the view.
    static Landing tapLanding(const View& view);
    static gfx::Point screenCenter(const View& view);
    // Touches down, moves the clock by `seconds`, lifts.
    static std::shared_ptr<View> longPressAt(gfx::Point screenPoint, double seconds);
    static std::shared_ptr<View> longPress(const View& view, double seconds);
    // Touches down at `from`, moves to `to` in even steps over `seconds`, lifts.
    static std::shared_ptr<View> drag(gfx::Point from, gfx::Point to, double seconds = 0.3, int steps = 10);

    // Typing goes to the text input that owns the keyboard; false when the keyboard is down.
    // Each character as a person sees it (a joined emoji, a flag, a letter with its accents) is
    // one key press, as a keyboard sends it.
    static bool typeText(std::string_view text);
    // Makes the view first responder (as a tap on it would), then types. False when it is not
    // a text input or will not take the keyboard.
    static bool typeText(View& input, std::string_view text);
    static bool compose(std::string_view markedText);
    static bool commitComposition();
    static bool deleteBackward(int count = 1);
    // False when the keyboard is down or its return key is disabled.
    static bool pressReturn();
    // The keyboard's owner as a text input; nothing when the keyboard is down.
    static TextInput* keyboardInput();

    // Presses the button of that title on the front-most alert or action sheet that has one.
    static bool pressAlertButton(std::string_view title);
};

} // namespace ui
