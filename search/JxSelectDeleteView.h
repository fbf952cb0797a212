#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

// The confirmation of a deletion of recommended jobs, shown as the shared pop-up window's
// content: the question and "取消" / "确定". `complete` gets true for "确定", false for "取消".
// Main thread only.
class JxSelectDeleteView : public ui::View {
public:
    static constexpr double kWidth = 270;
    static constexpr const char* kQuestion = "是否确定删除这些职位";

    // The frame's width is kept; its height becomes the buttons' bottom plus 13.
    static std::shared_ptr<JxSelectDeleteView> initWithFrameComplete(const gfx::Rect& frame,
                                                                     std::function<void(bool)> complete);
    explicit JxSelectDeleteView(const gfx::Rect& frame);

    std::function<void(bool)> complete;

    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::Button>& sureBtn() const { return sureBtn_; }

private:
    void build();
    void finish(bool sure);

    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::shared_ptr<ui::Button> sureBtn_;
};
