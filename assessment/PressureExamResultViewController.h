#pragma once

#include "assessment/ExamReportViewController.h"

#include <memory>
#include <optional>
#include <string>

// The report of the optimism (type 5) or the stress-resistance (type 6) assessment of one user:
// the service's text, after the score for stress resistance, and the share button.
class PressureExamResultViewController : public ExamReportViewController {
public:
    static constexpr int kStressType = 6;

    // Stress resistance: the last "a" score and the last child text of the last "f" that has
    // children.
    struct StressValues {
        std::optional<std::string> score;
        std::optional<std::string> description;
    };

    static std::shared_ptr<PressureExamResultViewController> initUserId(std::string userId, int examType);
    PressureExamResultViewController(std::string userId, int examType);

    static StressValues stressValues(const fnd::XmlDocument* document);
    // Optimism: the text of the last `value` element under a `data`.
    static std::optional<std::string> optimismText(const fnd::XmlDocument* document);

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
