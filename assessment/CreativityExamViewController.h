#pragma once

#include "assessment/ExamReportViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The report of the creativity assessment of one user: a fixed introduction, four dimension
// cards and the total with their bars and descriptions, and the advice.
class CreativityExamViewController : public ExamReportViewController {
public:
    static constexpr int kReportType = 2;

    // A dimension of the report: "a" its score, "b" the score's maximum, "f" the description.
    using Record = std::map<std::string, std::string, std::less<>>;

    static std::shared_ptr<CreativityExamViewController> initWithUserId(std::string userId);
    explicit CreativityExamViewController(std::string userId);

    // Each child of an "f" `data` closes one record with its text; "c" and `data` without a type
    // or a value are skipped; a record left open at the end is dropped.
    static std::vector<Record> dimensionRecords(const fnd::XmlDocument* document);

    // The report's layout, after a successful fetch: the introduction, then the analysis below
    // its rule.
    void initCreativityInfoView();
    void initCreativityAnalysisView(double y);

protected:
    void layoutReport() override { initCreativityInfoView(); }

private:
    // One score card with its description; returns the bottom of its container.
    double addScoreCard(double y, const std::string& title, const Record& record, bool total);
};
