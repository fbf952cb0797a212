#pragma once

#include "platform/ui/ScrollView.h"

#include <memory>

// A scroll view that hands every touch it receives on: to its delegate when the delegate is a
// view controller, else to its super view, so that the view holding it sees touches that land
// on the scrolling area. Main thread only.
class CustomScrollView : public ui::ScrollView {
public:
    static std::shared_ptr<CustomScrollView> create(const gfx::Rect& frame = {});
    explicit CustomScrollView(const gfx::Rect& frame = {});

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

    std::string className() const override { return "CustomScrollView"; }

private:
    // The delegate when it is a view controller, else the super view; nothing without either.
    std::shared_ptr<ui::Responder> touchReceiver() const;
};
