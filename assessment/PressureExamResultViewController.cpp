#include "assessment/PressureExamResultViewController.h"

std::shared_ptr<PressureExamResultViewController> PressureExamResultViewController::initUserId(std::string userId,
                                                                                               int examType)
{
    return std::make_shared<PressureExamResultViewController>(std::move(userId), examType);
}

PressureExamResultViewController::PressureExamResultViewController(std::string userId, int examType)
    : ExamReportViewController(std::move(userId), examType, "评测结果")
{
}

void PressureExamResultViewController::initPressureExamResultView()
{
    addShareButton(15);
}

void PressureExamResultViewController::initOptimisticExamResultView()
{
    addShareButton(15);
}
