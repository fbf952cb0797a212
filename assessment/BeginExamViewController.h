#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <utility>

namespace ui {
class Button;
}

// The introduction of one assessment, titled with its name, before its questions. Its start
// button opens the questionnaire for a signed-in user and the sign-in screen otherwise.
class BeginExamViewController : public BaseViewController {
public:
    static std::shared_ptr<BeginExamViewController> create();

    const std::string& examTitle() const { return examTitle_; }
    void setExamTitle(std::string title) { examTitle_ = std::move(title); }
    int examType() const { return examType_; }
    void setExamType(int type) { examType_ = type; }

    void viewDidLoad() override;
    // The start button's action.
    void enterBtnClick();
    const std::shared_ptr<ui::Button>& startButton() const { return startButton_; }
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string examTitle_;
    int examType_ = 0;
    std::shared_ptr<ui::Button> startButton_;
};
