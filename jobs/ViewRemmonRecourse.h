#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

#include <memory>

class ViewRemDeleget;

// The "推荐课程" strip of a posting: up to four courses as square buttons, two to a row, each
// with its picture and name. Main thread only.
class ViewRemmonRecourse : public ui::View {
public:
    static constexpr int kButtonTagBase = 300;
    static constexpr int kPictureTagBase = 100;

    static std::shared_ptr<ViewRemmonRecourse> create(const gfx::Rect& frame);
    explicit ViewRemmonRecourse(const gfx::Rect& frame);

    std::shared_ptr<ViewRemDeleget> viewRemDeleget() const { return viewRemDeleget_.lock(); }
    void setViewRemDeleget(std::weak_ptr<ViewRemDeleget> delegate) { viewRemDeleget_ = std::move(delegate); }
    // Kept for the owner; the drawing reads the list handed to setMainView().
    const fnd::Value& arrRemmonRecourse() const { return arrRemmonRecourse_; }
    void setArrRemmonRecourse(fnd::Value courses) { arrRemmonRecourse_ = std::move(courses); }

    // Draws the title and one button per course of `courses` (each {id, name, pichorizontal}),
    // replacing what an earlier call drew. Pictures load only from http or https addresses or
    // paths on the web root.
    void setMainView(const fnd::Value& courses);
    // A course button's action: tells the delegate the button's tag.
    void didSelectBtn(int tag);

private:
    std::weak_ptr<ViewRemDeleget> viewRemDeleget_;
    fnd::Value arrRemmonRecourse_ = fnd::Value::array();
    std::vector<std::shared_ptr<ui::View>> drawn_;
};
