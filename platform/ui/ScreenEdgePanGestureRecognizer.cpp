/*
 * Narrows a pan to drags from the left: after the base class sees the touch, it fails when the
 * finger is farther in than the edge width.
 */
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<ScreenEdgePanGestureRecognizer> ScreenEdgePanGestureRecognizer::create()
{
    return std::make_shared<ScreenEdgePanGestureRecognizer>();
}

void ScreenEdgePanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    PanGestureRecognizer::touchesBegan(touches, event);
    // The base class may have settled the state already.
    if (state() != GestureRecognizerState::Possible)
        return;
    auto view = this->view();
    if (!view || locationInView(view.get()).x > edgeWidth_)
        setState(GestureRecognizerState::Failed);
}

} // namespace ui
