#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fnd {
class Timer;
}

namespace ui {
class AlertView;
class Button;
class Label;
class View;
}

class TaggedRequests;

// The questionnaire of one assessment: its introduction and hint, one question view per entry
// of its sheet, and "提交", which checks that every choice question is answered, codes the
// answers and submits them. After the service's success it shows a message for 3 seconds and
// pops itself. One submission at a time; no reply or timer reaches a questionnaire that has
// left. Main thread only.
class ExamViewController : public BaseViewController {
public:
    static constexpr const char* kSubmitMethod = "/tec/submit";
    static constexpr int kSubmitTag = 0;
    static constexpr double kSuccessSeconds = 3.0;
    static constexpr const char* kSuccessText = "提交成功，请等待结果！";
    static constexpr const char* kOverlayText = "本测验主要用于了解您的个性特征，答案没有正确与错误之分。每道题目都必须作答！"
                                                "请您根据自己的实际情况，以第一反应认真如实地作答即可。本测验无时间限制，"
                                                "但一般可在30分钟完成！";

    static std::shared_ptr<ExamViewController> create();
    ExamViewController();
    ~ExamViewController() override;

    // Set before the screen is shown.
    const std::string& examTitle() const { return examTitle_; }
    void setExamTitle(std::string title) { examTitle_ = std::move(title); }
    int examType() const { return examType_; }
    void setExamType(int type) { examType_ = type; }

    // Loads the sheet of examType() into industyDic(); nothing for an index outside 0 to 5.
    void getExamInfomation();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    // "提交".
    void rightNavItemClicked() override;
    // Submits the answer records as the signed-in user.
    void sendResult(const fnd::Value& answers);
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    // The success timer's target: the message goes and the questionnaire pops.
    void performDismiss();
    // Removes the hint overlay for the rest of the screen's life.
    void closeBottomBtn();
    // A confirmation before giving up; nothing calls it.
    void PopViewController() override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    const fnd::Value& industyDic() const { return industyDic_; }
    // ChoiceQuestion or SortQuestion views, in sheet order.
    const std::vector<std::shared_ptr<ui::View>>& questionList() const { return questionList_; }
    const std::shared_ptr<ui::View>& bottomTip() const { return bottomTip_; }
    const std::shared_ptr<ui::Label>& bottomTitle() const { return bottomTitle_; }
    const std::shared_ptr<ui::Label>& tips() const { return tips_; }
    const std::shared_ptr<ui::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<ui::Label>& hintLabel() const { return hintLabel_; }
    const std::vector<std::shared_ptr<ui::Label>>& paragraphLabels() const { return paragraphLabels_; }
    const std::shared_ptr<ui::AlertView>& successAlert() const { return successAlert_; }
    bool submitting() const;

private:
    std::shared_ptr<ExamViewController> self();
    void buildIntroduction(double width);
    void buildQuestions(double width, double top);
    void buildHintOverlay(double width, double height);

    std::string examTitle_;
    int examType_ = 0;
    fnd::Value industyDic_;
    std::vector<std::shared_ptr<ui::View>> questionList_;
    std::vector<std::shared_ptr<ui::Label>> paragraphLabels_;
    std::shared_ptr<ui::Label> hintLabel_;
    std::shared_ptr<ui::View> hintBox_;
    std::shared_ptr<ui::View> bottomTip_;
    std::shared_ptr<ui::Label> bottomTitle_;
    std::shared_ptr<ui::Label> tips_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::shared_ptr<ui::AlertView> successAlert_;
    std::shared_ptr<ui::AlertView> leaveAlert_;
    std::shared_ptr<fnd::Timer> successTimer_;
    std::unique_ptr<TaggedRequests> requests_;
};
