#pragma once

namespace ui {

class GestureRecognizer;
class Touch;

// Asked by a recognizer before it acts. Every method is optional.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;

    // False keeps the recognizer from beginning: it fails instead.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    // False hides the touch from the recognizer.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    // True lets both recognize from the same touches.
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
        GestureRecognizer& /*other*/)
    {
        return false;
    }
};

} // namespace ui
