#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// The resume-section requests: education, work and in-school practice entries and the two
// resume checks. Each call is one blocking exchange on the calling thread, recorded as traffic
// whatever its outcome.
//
// Status calls give 0 on success, the negated respCode after storing respDesc as the session's
// last error text, and -1 when the service could not be reached or sent no readable reply,
// after storing a network error text ("网络访问失败！" for an edit that could not reach the
// service or got no readable reply). List calls give the list or nothing and store no text.
class ResumeRequest {
public:
    static constexpr const char* kEditNetworkErrorText = "网络访问失败！";
    static constexpr const char* kPracticeEditPath = "/resume/practice/edit";

    // Sends "actionType", "userId", "realName", "gender", "eduId", "universityId", "majorId",
    // "graduateId", "enrolDate", "graduateDate", "isDefault", "viewScope" of the entry.
    static long long editEduExperience(const fnd::Value& entry);
    static std::optional<fnd::Value> getEduExerienceList(long long userId);
    static long long setEduDefaultWithEduWithGenderWithName(long long userId, long long eduId, long long gender,
                                                            const std::string& realName);
    static long long deleteEduExerienceWithEdu(long long userId, long long eduId);
    // Sends "actionType", "workId", "userId", "entName", "startDate", "endDate", "position",
    // "industryCode", "workDesc", "viewScope" of the entry.
    static long long editWorkExerience(const fnd::Value& entry);
    static std::optional<fnd::Value> getWorkExerienceList(long long userId);
    static long long deleteWorkExerienceWithWork(long long userId, long long workId);
    // Posts every member of the entry as a form to the service root plus kPracticeEditPath,
    // without an envelope: URL-encoded up to type 3, multipart from type 4 (a "file" or "imgs"
    // member naming a file inside the sandbox travels as a file).
    static long long editSchoolPractice(const fnd::Value& entry);
    // `list` of data; type 0 asks for every kind. Before returning, the picture of every
    // certificate (4) or award (5) entry is stored under "practice_<practiceId>.png" (a
    // picture that cannot be loaded removes that key).
    static std::optional<fnd::Value> getSchoolPracticeListWithType(long long userId, long long type);
    static long long deleteSchoolPracticeWithPractice(long long userId, long long practiceId);
    // data.isExist: 1 when the user has a resume; -1 on every failure.
    static long long checkResumeExist(long long userId);
    // data.result: less than 1 when the resume is not complete enough; 0 on every failure.
    static long long checkResumePerfect(long long resumeId);
    // The same answer (a refusal reads 0); nothing when the service could not be reached or
    // sent no readable reply.
    static std::optional<long long> checkResumePerfectAnswer(long long resumeId);
    // The bytes at `address` (http or https); nothing when they cannot be loaded.
    static std::optional<fnd::Bytes> downloadImage(const std::string& address);

    static std::string practicePictureKey(const std::string& practiceId);
};
