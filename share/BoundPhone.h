#pragma once

#include <optional>

class BaseViewController;

// What the screens that need a bound phone do around the check: the sign-in first, and the
// answer's consequence. Main thread only.
class BoundPhone {
public:
    // Pushes the sign-in screen with `screen` as its delegate.
    static void pushSignIn(BaseViewController& screen);
    // The check's answer (nothing: it could not be asked): the network alert, or the binding
    // screen pushed when no phone is bound. True only when a phone is bound.
    static bool accept(BaseViewController& screen, std::optional<long long> phone);
};
