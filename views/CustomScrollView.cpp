#include "views/CustomScrollView.h"

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<CustomScrollView> CustomScrollView::create(const gfx::Rect& frame)
{
    return std::make_shared<CustomScrollView>(frame);
}

CustomScrollView::CustomScrollView(const gfx::Rect& frame)
    : ui::ScrollView(frame)
{
}

// The scroll view's own handling of a drag lives in its pan recogniser, which has seen the
// touch already; the responder chain's default would hand the touch on a second time, so each
// event goes to exactly one receiver here.
void CustomScrollView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    if (auto receiver = touchReceiver())
        receiver->touchesBegan(touches, event);
}

void CustomScrollView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)
{
    if (auto receiver = touchReceiver())
        receiver->touchesMoved(touches, event);
}

void CustomScrollView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    if (auto receiver = touchReceiver())
        receiver->touchesEnded(touches, event);
}

void CustomScrollView::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)
{
    if (auto receiver = touchReceiver())
        receiver->touchesCancelled(touches, event);
}

std::shared_ptr<ui::Responder> CustomScrollView::touchReceiver() const
{
    if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(delegate()))
        return controller;
    return superview();
}
