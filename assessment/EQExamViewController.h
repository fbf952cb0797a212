#pragma once

#include "assessment/ExamReportViewController.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The report of the emotional-intelligence assessment of one user: a fixed introduction, the
// score out of 174, the percentile on a bar, the features and the advice.
class EQExamViewController : public ExamReportViewController {
public:
    static constexpr int kReportType = 3;

    // What the page reads: the first "a" is the score, the last of two or more the percentile,
    // the last "b" the maximum, and the texts of every "f" child (features, then advice).
    struct Values {
        std::string score;
        std::optional<std::string> percentile;
        std::string maximum;
        std::vector<std::string> texts;
    };

    static std::shared_ptr<EQExamViewController> initWithUserId(std::string userId);
    explicit EQExamViewController(std::string userId);

    static Values reportValues(const fnd::XmlDocument* document);
    // The two ranges of the percentile sentence in the accent: the first number with the spaces
    // around it, the second with the space before it and the "％" after it.
    static std::vector<ui::TextRange> percentileRanges(const std::string& sentence, const std::string& percentile);

    // The report's layout, after a successful fetch: the introduction, then the analysis below
    // its rule.
    void initEQInfoView();
    void initEQAnalysisView(double y);

protected:
    void layoutReport() override { initEQInfoView(); }
};
