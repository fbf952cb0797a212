#pragma once

#include <optional>
#include <string>
#include <utility>

// One career talk as screens hand it to the career-talk detail screen. Makers set what they
// have; every text starts nil and `isCollect` 0. Made and read on the main thread only.
class CareerTalk {
public:
    using Text = std::optional<std::string>;

    const Text& careerTalkId() const { return careerTalkId_; }
    void setCareerTalkId(Text value) { careerTalkId_ = std::move(value); }
    const Text& careerTalkName() const { return careerTalkName_; }
    void setCareerTalkName(Text value) { careerTalkName_ = std::move(value); }
    // As the service gives it.
    const Text& startTime() const { return startTime_; }
    void setStartTime(Text value) { startTime_ = std::move(value); }
    const Text& entName() const { return entName_; }
    void setEntName(Text value) { entName_ = std::move(value); }
    const Text& cityName() const { return cityName_; }
    void setCityName(Text value) { cityName_ = std::move(value); }
    const Text& universityName() const { return universityName_; }
    void setUniversityName(Text value) { universityName_ = std::move(value); }
    const Text& careerTalkAddr() const { return careerTalkAddr_; }
    void setCareerTalkAddr(Text value) { careerTalkAddr_ = std::move(value); }
    const Text& isRemind() const { return isRemind_; }
    void setIsRemind(Text value) { isRemind_ = std::move(value); }
    // The publisher, for talks published by users.
    const Text& authorName() const { return authorName_; }
    void setAuthorName(Text value) { authorName_ = std::move(value); }
    const Text& authorType() const { return authorType_; }
    void setAuthorType(Text value) { authorType_ = std::move(value); }
    const Text& state() const { return state_; }
    void setState(Text value) { state_ = std::move(value); }
    // 0 or 1.
    int isCollect() const { return isCollect_; }
    void setIsCollect(int value) { isCollect_ = value; }

private:
    Text careerTalkId_;
    Text careerTalkName_;
    Text startTime_;
    Text entName_;
    Text cityName_;
    Text universityName_;
    Text careerTalkAddr_;
    Text isRemind_;
    Text authorName_;
    Text authorType_;
    Text state_;
    int isCollect_ = 0;
};
