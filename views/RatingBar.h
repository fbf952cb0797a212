#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class GestureRecognizer;
}

// Five stars and a grade word. A tap or a drag at x colours the stars up to x: the star cell
// under the finger is x / starWidth, whole cells only, starWidth being the bar's width / 7.
// The coloured stars are those of the signed-in user's skin, read once at creation.
// Main thread only.
class RatingBar : public ui::View {
public:
    static constexpr int kMaxStars = 5;

    static std::shared_ptr<RatingBar> initWithFrame(const gfx::Rect& frame);
    explicit RatingBar(const gfx::Rect& frame);

    int starNumber() const { return starNumber_; }
    // Moves the coloured layer; the grade word stays as it was.
    void setStarNumber(int number);
    // The grade word's label; it reaches 35 points past the bar's right edge.
    const std::shared_ptr<ui::Label>& desc() const { return desc_; }
    bool enable() const { return enable_; }
    void setEnable(bool enable) { enable_ = enable; }
    void setViewColor(gfx::Color color);
    // The stars are labelled "1星" to "5星", after the name when there is one ("界面美观 3星"),
    // so that a form with several bars names each star once.
    void setName(const std::string& name);

    double starWidth() const { return starWidth_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    // 0 when nobody signed in or the record has no skin.
    int skinIndex() const { return skinIndex_; }

    // "" for 0, "很差" to "很好" for 1 to 5; "" out of range.
    static std::string gradeWord(int starNumber);

    std::string className() const override { return "RatingBar"; }

private:
    // The tree is made once the bar is shared.
    void build();
    void attachRecognizers();
    void handleTap(ui::GestureRecognizer& recognizer);
    void handlePan(ui::GestureRecognizer& recognizer);
    int cellAt(const ui::GestureRecognizer& recognizer) const;
    void showStars(int cells);

    int starNumber_ = 0;
    std::shared_ptr<ui::Label> desc_;
    bool enable_ = true;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::View> topView_;
    double starWidth_ = 0;
    int skinIndex_ = 0;
};
