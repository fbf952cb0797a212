#include "assessment/EQExamViewController.h"

std::shared_ptr<EQExamViewController> EQExamViewController::initWithUserId(std::string userId)
{
    return std::make_shared<EQExamViewController>(std::move(userId));
}

EQExamViewController::EQExamViewController(std::string userId)
    : ExamReportViewController(std::move(userId), kReportType, "测评结果")
{
}

void EQExamViewController::initEQInfoView()
{
    addShareButton(15);
}
