#pragma once

#include "jobs/CreatBioGraphyDeleget.h"
#include "jobs/PerfectResumeDeleget.h"
#include "jobs/SelBioViewDeleget.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class BaseViewController;
class ServiceCall;

namespace ui {
class View;
}

// The resume steps of applying, single or batch: whether the student has a resume, the list
// and the choose-resume pop-up (or the no-resume pop-up), then the completeness of the chosen
// resume (or the complete-your-resume pop-up). "创建简历" and "完善简历" open the web resume
// pages; coming back from the second asks the completeness of the same resume again.
//
// Every wait shows the screen's overlay; results are applied on the main thread and dropped
// once the screen has gone or cancel() was called. A transport failure or an unreadable reply
// shows "提示"/"请检查网络连接！"/"确定" and ends the steps. Main thread only.
class ResumeChoice : public SelBioViewDeleget,
                     public CreatBioGraphyDeleget,
                     public PerfectResumeDeleget,
                     public std::enable_shared_from_this<ResumeChoice> {
public:
    // `screen` opens the pages and shows the overlay; held weakly.
    static std::shared_ptr<ResumeChoice> create(BaseViewController& screen);
    explicit ResumeChoice(BaseViewController& screen);
    ~ResumeChoice() override;

    // A complete resume was chosen: the entry, and its id as text.
    std::function<void(const fnd::Value& resume, const std::string& resumeId)> onChosen;
    // The steps ended without a resume (a pop-up closed, a page opened, a failure).
    std::function<void()> onEnded;
    // The student came back from "完善简历"'s page and the steps run again.
    std::function<void()> onResumed;

    // Asks whether a resume exists, and goes on from there.
    void start();
    // The completeness of the resume at currentResumeIndex; `incomplete` (when given) instead
    // of the complete-your-resume pop-up. REQUIRES: a resume was chosen.
    void checkChosen(std::function<void()> incomplete = {});
    // Drops every pending reply and closes a pop-up of these steps.
    void cancel();
    // The screen came on top again: after "完善简历" the completeness is asked again.
    void screenDidAppear();

    const fnd::Value& arrBiography() const { return arrBiography_; }
    int currentResumeIndex() const { return currentResumeIndex_; }
    bool hasChosen() const;
    std::string chosenResumeId() const;

    void getUserOfBiographyList();
    void popBiographyView(const fnd::Value& resumes);
    void creatBiographyView();
    void enterSelBioBtn(int index) override;
    void enterCreatBioBtn() override;
    void enterPerfectResumeBtn() override;

    static constexpr const char* kCreatePath = "/resume/mynewresume";
    static constexpr const char* kResumePath = "/resume/index/";
    // The web root address of a resume's page; the id is one percent-encoded path segment.
    static std::string resumePageAddress(const std::string& webRoot, const std::string& resumeId);

private:
    void showPopup(std::shared_ptr<ui::View> popup);
    void end();
    void networkFailure();
    void beginWait();
    void endWait();
    // A new request under the overlay: the reply and failure handlers to hand the service. They
    // act only while it is the latest request and the screen lives; the reply's data (null when
    // it has none) goes to onData once the overlay is down, a failure ends the choice (or tells
    // of the network when nothing answered).
    std::pair<std::function<void(const fnd::Value&)>, std::function<void(bool answered)>> newRequest(
        void (ResumeChoice::*onData)(const fnd::Value& data));
    void existenceCame(const fnd::Value& data);
    void resumeListCame(const fnd::Value& data);
    void pushPage(const std::string& address, bool recheckOnReturn);

    std::weak_ptr<BaseViewController> screen_;
    std::unique_ptr<ServiceCall> calls_;
    fnd::Value arrBiography_ = fnd::Value::array();
    int currentResumeIndex_ = -1;
    // Counts pop-ups and asynchronous requests, so that a stale one changes nothing.
    std::uint64_t popupSerial_ = 0;
    std::uint64_t requestSerial_ = 0;
    bool waiting_ = false;
    bool recheckOnReturn_ = false;
};
