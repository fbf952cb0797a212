#pragma once

#include "assessment/ExamReport.h"
#include "assessment/ExamReportViewController.h"
#include "platform/ui/LinkLabelDelegate.h"
#include "platform/ui/TextInput.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RadarChart;

namespace ui {
class LinkLabel;
}

// The report of the skills (type 1) or the interest (type 4) assessment of one user: the six
// job types on a radar chart, the type code and its analysis, the advice (skills only) and the
// recommended jobs, whose names open the job search.
class SkillsExamResultViewController : public ExamReportViewController, public ui::LinkLabelDelegate {
public:
    static constexpr int kSkillsType = 1;

    // What the page reads from the whole report.
    struct Scan {
        std::string typeCode;
        // By the chart's axes, from the top counter-clockwise: the integer part of each score.
        std::array<int, 6> values {};
        // Every other child text of every `data`, in document order.
        std::vector<std::string> texts;
    };
    // A line of recommended jobs: the part after its first "：" in the accent, each job name there
    // a link to its first place in the line.
    struct JobLine {
        std::optional<ui::TextRange> accent;
        std::vector<std::pair<std::string, ui::TextRange>> links; // address, range
    };

    static std::shared_ptr<SkillsExamResultViewController> initUserId(std::string userId, int examType);
    SkillsExamResultViewController(std::string userId, int examType);

    static Scan scanReport(const fnd::XmlDocument* document, int examType);
    static std::string analysisSentence(int examType, const std::string& typeCode);
    static JobLine jobLine(const std::string& line);

    void viewDidLoad() override;
    // The report's layout, after a successful fetch; each section calls the next with its end.
    void initRadarChartView();
    void initSkillDataView(double y);
    void initInterestDataView(double y);
    void initRecommendedJobView(double y);
    // One advice block: a paragraph per line that is not empty; returns where the block ends.
    double initAdviceDetailsWithLabelBottom(const std::vector<std::string>& lines, double y);
    // The entries of the report's chapters of that id; line breaks stay in chapter "6" and in
    // every chapter of the interest report.
    std::vector<ExamReport::Entry> searchXmlWithCharpterId(std::string_view chapterId) const;
    // The bar item's and the share button's action.
    void shareButtonDidClicked() { shareBtnDidClicked(); }

    const std::vector<std::string>& charpterList() const { return charpterList_; }
    const std::shared_ptr<RadarChart>& radarChart() const { return radarChart_; }

    // A job name's link: the job search with that name, without the keyboard.
    void linkLabelDidSelectLink(ui::LinkLabel& label, const std::string& address) override;

protected:
    void layoutReport() override { initRadarChartView(); }

private:
    double left() const;
    double width() const;
    std::shared_ptr<ui::LinkLabel> addParagraph(double y, const std::string& text,
                                                const std::vector<ui::TextRange>& accents);

    std::vector<std::string> charpterList_;
    std::shared_ptr<RadarChart> radarChart_;
};
