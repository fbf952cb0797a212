#pragma once

#include "assessment/ExamReportViewController.h"

#include <memory>
#include <string>

// The report of the emotional-intelligence assessment of one user.
class EQExamViewController : public ExamReportViewController {
public:
    static constexpr int kReportType = 3;

    static std::shared_ptr<EQExamViewController> initWithUserId(std::string userId);
    explicit EQExamViewController(std::string userId);

    // The report's layout, after a successful fetch.
    void initEQInfoView();

protected:
    void layoutReport() override { initEQInfoView(); }
};
