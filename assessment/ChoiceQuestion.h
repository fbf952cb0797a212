#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
}

// One choice question of a questionnaire: a numbered title over rows of options, one picked
// with a radio button. Unanswered until the first pick, then answered for good. Main thread.
class ChoiceQuestion : public ui::View {
public:
    static constexpr int kRadioTag = 1111;
    // "Type" 3: the first and last rows are end captions that cannot be picked.
    static constexpr int kEndCaptionsType = 3;

    static std::shared_ptr<ChoiceQuestion> create(const gfx::Rect& frame = {});
    using ui::View::View;

    // Fills the view (once) and sets selfViewHeight().
    void initQuestionNumTitleQuestionQuestionType(const std::string& number, const std::string& title,
                                                  const std::vector<std::string>& options, int questionType);
    // The action of every radio button: picks its row.
    void selectBtnClick(ui::Button& button);
    // Points: the text in "Helvetica-Bold" of `fontSize`, wrapped by words at `width`.
    static float heightForStringFontSizeAndWidth(const std::string& text, double fontSize, double width);

    int numOfDic() const { return numOfDic_; }
    bool isSelect() const { return isSelect_; }
    // The picked row's index as decimal text (0 the top row); nothing before a pick.
    const std::optional<std::string>& selectNum() const { return selectNum_; }
    double selfViewHeight() const { return selfViewHeight_; }
    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    std::shared_ptr<ui::Button> radio(int row);

    std::string className() const override { return "ChoiceQuestion"; }

private:
    int numOfDic_ = 0;
    bool isSelect_ = false;
    std::optional<std::string> selectNum_;
    double selfViewHeight_ = 0;
    std::shared_ptr<ui::Label> titleLab_;
};
