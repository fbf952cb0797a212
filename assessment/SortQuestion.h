#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class TextView;
}

// The ranking question: option rows put in order with up and down arrows, read back as one
// letter per row, top first. Tags name positions, not rows: the row at position p is tagged
// kRowTag + p, its arrows kUpTag + p and kDownTag + p, and a move trades them with the
// positions. Always holds a complete order. Main thread.
class SortQuestion : public ui::View {
public:
    static constexpr int kRowTag = 8000;
    static constexpr int kUpTag = 7000;
    static constexpr int kDownTag = 6000;

    static std::shared_ptr<SortQuestion> create(const gfx::Rect& frame = {});
    using ui::View::View;

    // Fills the view (once) and sets selfViewHeight().
    void initSortQuestionTitleDic(const std::string& number, const std::string& title,
                                  const std::vector<std::string>& options);
    // The arrows' actions: the arrow's row trades places with the row above or below.
    void upBtnClick(ui::Button& button);
    void downBtnClick(ui::Button& button);
    // The letters of the rows from the top; a row text without a letter adds none.
    const std::string& getSortResult();
    // Points: the text in "Helvetica-Bold" of `fontSize`, wrapped by words at `width`, in whole
    // points.
    static float heightForStringFontSizeAndWidth(const std::string& text, double fontSize, double width);

    const std::vector<std::string>& orginalDic() const { return orginalDic_; }
    const std::string& sortResult() const { return sortResult_; }
    double selfViewHeight() const { return selfViewHeight_; }
    const std::shared_ptr<ui::TextView>& titleView() const { return titleView_; }

    std::string className() const override { return "SortQuestion"; }

private:
    int count() const { return static_cast<int>(orginalDic_.size()); }
    std::shared_ptr<ui::Button> arrowIn(const std::shared_ptr<ui::View>& row, int tag) const;
    static void tradePlaces(ui::View& moving, ui::View& other);
    static void tradeTags(ui::View& a, ui::View& b);

    std::vector<std::string> orginalDic_;
    std::string sortResult_;
    double selfViewHeight_ = 0;
    std::shared_ptr<ui::TextView> titleView_;
};
