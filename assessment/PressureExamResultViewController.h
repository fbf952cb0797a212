#pragma once

#include "assessment/ExamReportViewController.h"

#include <memory>
#include <string>

// The report of the optimism (type 5) or the stress-resistance (type 6) assessment of one user.
class PressureExamResultViewController : public ExamReportViewController {
public:
    static constexpr int kStressType = 6;

    static std::shared_ptr<PressureExamResultViewController> initUserId(std::string userId, int examType);
    PressureExamResultViewController(std::string userId, int examType);

    // The layouts after a successful fetch: stress resistance, and optimism for any other type.
    void initPressureExamResultView();
    void initOptimisticExamResultView();

protected:
    void layoutReport() override
    {
        if (examType() == kStressType)
            initPressureExamResultView();
        else
            initOptimisticExamResultView();
    }
};
