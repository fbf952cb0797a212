#include "assessment/CreativityExamViewController.h"

std::shared_ptr<CreativityExamViewController> CreativityExamViewController::initWithUserId(std::string userId)
{
    return std::make_shared<CreativityExamViewController>(std::move(userId));
}

CreativityExamViewController::CreativityExamViewController(std::string userId)
    : ExamReportViewController(std::move(userId), kReportType, "测评结果")
{
}

void CreativityExamViewController::initCreativityInfoView()
{
    addShareButton(15);
}
