#pragma once

#include "assessment/ExamReportViewController.h"

#include <memory>
#include <string>

// The report of the creativity assessment of one user.
class CreativityExamViewController : public ExamReportViewController {
public:
    static constexpr int kReportType = 2;

    static std::shared_ptr<CreativityExamViewController> initWithUserId(std::string userId);
    explicit CreativityExamViewController(std::string userId);

    // The report's layout, after a successful fetch.
    void initCreativityInfoView();

protected:
    void layoutReport() override { initCreativityInfoView(); }
};
