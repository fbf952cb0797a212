#include "assessment/SkillsExamResultViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

std::shared_ptr<SkillsExamResultViewController> SkillsExamResultViewController::initUserId(std::string userId, int examType)
{
    return std::make_shared<SkillsExamResultViewController>(std::move(userId), examType);
}

SkillsExamResultViewController::SkillsExamResultViewController(std::string userId, int examType)
    : ExamReportViewController(std::move(userId), examType, "评测结果")
{
}

void SkillsExamResultViewController::viewDidLoad()
{
    ExamReportViewController::viewDidLoad();
    // The job search opened from a job name shows a bare back arrow.
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string()));
}

void SkillsExamResultViewController::initRadarChartView()
{
    addShareButton(15);
}

std::vector<ExamReport::Entry> SkillsExamResultViewController::searchXmlWithCharpterId(std::string_view chapterId) const
{
    return ExamReport::chapterEntries(xmlDoc().get(), chapterId, chapterId == "6" || examType() == 4);
}
