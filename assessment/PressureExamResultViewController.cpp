/*
 * Lays out the optimism or stress-resistance report of one user as stacked text. layoutReport()
 * picks a layout by assessment type, and each layout first hands the parsed document to a static
 * reader that needs no view. The readers report absent data as empty optionals, which the layouts
 * turn into the no-report text; otherwise the share button goes 50 below the last paragraph.
 */
#include "assessment/PressureExamResultViewController.h"

#include "assessment/ExamReport.h"
#include "assessment/ReportParts.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace {

constexpr double kPressureFontSize = 16;

} // namespace

std::shared_ptr<PressureExamResultViewController> PressureExamResultViewController::initUserId(std::string userId,
                                                                                               int examType)
{
    return std::make_shared<PressureExamResultViewController>(std::move(userId), examType);
}

PressureExamResultViewController::PressureExamResultViewController(std::string userId, int examType)
    : ExamReportViewController(std::move(userId), examType, "评测结果")
{
}

PressureExamResultViewController::StressValues PressureExamResultViewController::stressValues(
    const fnd::XmlDocument* document)
{
    StressValues values;
    if (!document)
        return values;
    // Later elements overwrite earlier ones, so the last match in document order wins.
    for (const auto& data : document->nodesForXPath(ExamReport::kDataPath)) {
        const auto type = data.attribute("dataType");
        if (type == "a") {
            // An "a" element without a "value" still counts as a score, an empty one, so the page
            // is laid out with nothing after the colon.
            values.score = data.attribute("value").value_or("");
        } else if (type == "f") {
            const auto children = data.children();
            // An "f" without children is passed over and keeps the description found before it.
            if (!children.empty())
                values.description = children.back().stringValue();
        }
    }
    return values;
}

std::optional<std::string> PressureExamResultViewController::optimismText(const fnd::XmlDocument* document)
{
    if (!document)
        return std::nullopt;
    const auto values = document->nodesForXPath(ExamReport::kValuePath);
    if (values.empty())
        return std::nullopt;
    return values.back().stringValue();
}

void PressureExamResultViewController::initPressureExamResultView()
{
    auto& page = *scrollView();
    const StressValues values = stressValues(xmlDoc().get());
    // One of the two is enough for a page. With a score alone, the empty paragraph has no height:
    // the heading ends at 36, the paragraph at 56, and the button goes to 106.
    if (!values.score && !values.description) {
        ReportParts::showNoReport(page);
        return;
    }
    const double width = ui::Screen::main().bounds().width() - 20;
    auto score = ReportParts::heading(page, { 10, 15, width, 21 }, "你的心理抗压能力得分：" + values.score.value_or(""),
                                      true, 17);
    const double bottom = ReportParts::addParagraph(page, 10, score->frame().maxY() + 20, width,
                                                    values.description.value_or(""), {}, kPressureFontSize);
    addShareButton(bottom + 50);
}

void PressureExamResultViewController::initOptimisticExamResultView()
{
    auto& page = *scrollView();
    const auto text = optimismText(xmlDoc().get());
    if (!text) {
        ReportParts::showNoReport(page);
        return;
    }
    const double width = ui::Screen::main().bounds().width() - 20;
    addShareButton(ReportParts::addParagraph(page, 10, 15, width, *text, {}, kPressureFontSize) + 50);
}
