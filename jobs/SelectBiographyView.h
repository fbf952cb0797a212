#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
}

class SelBioViewDeleget;

// The choose-resume pop-up: a title, one radio option per resume (its "name"), "取消" and
// "投递". At most one option is selected; "投递" with none does nothing. Main thread only.
class SelectBiographyView : public ui::View {
public:
    static constexpr double kWidth = 240;
    static constexpr double kOptionHeight = 28;
    // An option's tag is this plus its position.
    static constexpr int kOptionTagBase = 100;

    // Built for `resumes` (resume entries; anything but an array gives no option) and centred
    // in `frame`.
    static std::shared_ptr<SelectBiographyView> initWithFrameArrBiography(const gfx::Rect& frame,
                                                                          const fnd::Value& resumes);

    const std::vector<std::shared_ptr<ui::Button>>& arrSelectBiography() const { return arrSelectBiography_; }
    std::shared_ptr<SelBioViewDeleget> selBioDeleget() const { return selBioDeleget_.lock(); }
    void setSelBioDeleget(std::weak_ptr<SelBioViewDeleget> delegate) { selBioDeleget_ = std::move(delegate); }
    // The selected option's position; -1 when none is.
    int selectedIndex() const;

    // Deselects every other option and toggles `option`.
    void didSelectBiograhp(ui::Button& option);
    void btnEnter();
    // Dismisses the pop-up window.
    void cancel();

    std::string className() const override { return "SelectBiographyView"; }

private:
    std::vector<std::shared_ptr<ui::Button>> arrSelectBiography_;
    std::weak_ptr<SelBioViewDeleget> selBioDeleget_;
};
