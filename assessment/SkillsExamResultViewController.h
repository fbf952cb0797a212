#pragma once

#include "assessment/ExamReport.h"
#include "assessment/ExamReportViewController.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The report of the skills (type 1) or the interest (type 4) assessment of one user.
class SkillsExamResultViewController : public ExamReportViewController {
public:
    static std::shared_ptr<SkillsExamResultViewController> initUserId(std::string userId, int examType);
    SkillsExamResultViewController(std::string userId, int examType);

    void viewDidLoad() override;
    // The report's layout, after a successful fetch.
    void initRadarChartView();
    // The entries of the report's chapters of that id; line breaks stay in chapter "6" and in
    // every chapter of the interest report.
    std::vector<ExamReport::Entry> searchXmlWithCharpterId(std::string_view chapterId) const;
    // The bar item's and the share button's action.
    void shareButtonDidClicked() { shareBtnDidClicked(); }

protected:
    void layoutReport() override { initRadarChartView(); }
};
