#pragma once

// Internal to platform/ui.

#include "platform/ui/View.h"

#include <functional>

namespace ui::internal {

// The root view of a container controller: hands its layout pass and the start of its
// own recognizers to the controller.
class ContainerView : public View {
public:
    explicit ContainerView(const gfx::Rect& frame, std::string name)
        : View(frame), name_(std::move(name))
    {
    }

    std::function<void()> onLayout;
    std::function<bool(GestureRecognizer&)> shouldBegin;

    void layoutSubviews() override
    {
        if (onLayout)
            onLayout();
    }

    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override
    {
        if (shouldBegin)
            return shouldBegin(recognizer);
        return View::gestureRecognizerShouldBegin(recognizer);
    }

    std::string className() const override { return name_; }

private:
    std::string name_;
};

} // namespace ui::internal
