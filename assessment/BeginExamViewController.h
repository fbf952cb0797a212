#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <utility>

// The introduction of one assessment, titled with its name, before its questions.
class BeginExamViewController : public BaseViewController {
public:
    static std::shared_ptr<BeginExamViewController> create();

    const std::string& examTitle() const { return examTitle_; }
    void setExamTitle(std::string title) { examTitle_ = std::move(title); }
    int examType() const { return examType_; }
    void setExamType(int type) { examType_ = type; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string examTitle_;
    int examType_ = 0;
};
