/*
 * Reads and changes a user's resume entries, one blocking exchange per call to the service. Most
 * methods only name a path and parameters and let RequestCall send and interpret them: changes
 * return a status, lists return data or nothing, and checks return one integer field. Practice
 * edits differ, posting a form through ProtocolBase and borrowing only the judging from
 * RequestCall. Listing practices has a side effect: it downloads pictures and leaves them in the
 * shared user defaults under the keys practicePictureKey builds.
 */
#include "service/ResumeRequest.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/DataLoader.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"

namespace {

using ResumeRow = RequestCall::StatusRow;

// An edit that was not plainly accepted must not read as saved: an unreadable reply fails
// like a lost connection.
const ResumeRow kEditRow { .unreadableText = ResumeRequest::kEditNetworkErrorText,
                     .transportText = ResumeRequest::kEditNetworkErrorText };

// Ids built here travel as JSON text, 42 as "42"; members picked from an entry keep the type the
// caller gave them.
std::string decimal(long long value)
{
    return std::to_string(value);
}

} // namespace

// kEditRow changes only the stored texts. The result follows the usual rule: 0 when accepted,
// -respCode when refused, -1 when no usable reply came.
long long ResumeRequest::editEduExperience(const fnd::Value& entry)
{
    return RequestCall::status("/resume/edu/edit",
                               RequestCall::pick(entry, { "actionType", "userId", "realName", "gender", "eduId",
                                                          "universityId", "majorId", "graduateId", "enrolDate",
                                                          "graduateDate", "isDefault", "viewScope" }),
                               kEditRow);
}

std::optional<fnd::Value> ResumeRequest::getEduExerienceList(long long userId)
{
    return RequestCall::record("/resume/edu/list", { { "userId", decimal(userId) } });
}

// Uses the default row, so a lost connection stores RequestCall's general network text, not the
// one for edits.
long long ResumeRequest::setEduDefaultWithEduWithGenderWithName(long long userId, long long eduId, long long gender,
                                                                const std::string& realName)
{
    return RequestCall::status("/resume/edu/set", { { "userId", decimal(userId) },
                                                    { "eduId", decimal(eduId) },
                                                    { "gender", decimal(gender) },
                                                    { "realName", realName } });
}

long long ResumeRequest::deleteEduExerienceWithEdu(long long userId, long long eduId)
{
    return RequestCall::status("/resume/edu/delete", { { "userId", decimal(userId) }, { "eduId", decimal(eduId) } });
}

long long ResumeRequest::editWorkExerience(const fnd::Value& entry)
{
    return RequestCall::status("/resume/work/edit",
                               RequestCall::pick(entry, { "actionType", "workId", "userId", "entName", "startDate",
                                                          "endDate", "position", "industryCode", "workDesc",
                                                          "viewScope" }),
                               kEditRow);
}

std::optional<fnd::Value> ResumeRequest::getWorkExerienceList(long long userId)
{
    return RequestCall::record("/resume/work/list", { { "userId", decimal(userId) } });
}

long long ResumeRequest::deleteWorkExerienceWithWork(long long userId, long long workId)
{
    return RequestCall::status("/resume/work/delete",
                               { { "userId", decimal(userId) }, { "workId", decimal(workId) } });
}

long long ResumeRequest::editSchoolPractice(const fnd::Value& entry)
{
    // The entry is given as the body because recordTraffic measures that body; the form itself is
    // built from `entry` below. Nothing is picked out or enciphered, so every member the caller
    // puts in takes part in the post.
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), entry);
    // An entry without a type goes as plain fields, as does type 3; type 4 takes the file variant.
    const fnd::Value* type = fnd::member(entry, "type");
    auto address = AppConfig::serviceRoot() + kPracticeEditPath;
    // Certificates and awards carry a picture; the rest are plain fields.
    if (type && fnd::intValue(*type) >= 4)
        protocol->commonPostRequestWithFileWithFileData(address, entry);
    else
        protocol->commonPostRequestWith(address, entry);
    // judge does not record traffic as send does, so a form post has to do it here.
    protocol->recordTraffic();
    return RequestCall::status(RequestCall::judge(*protocol), kEditRow);
}

std::optional<fnd::Value> ResumeRequest::getSchoolPracticeListWithType(long long userId, long long type)
{
    // Type 0 is sent as the empty text, type 4 as "4".
    auto data = RequestCall::record("/resume/practice/list",
                                    { { "userId", decimal(userId) }, { "type", type == 0 ? "" : decimal(type) } });
    const fnd::Value* list = data ? fnd::member(*data, "list") : nullptr;
    // A null or absent list gives nothing, just like a failed call; an empty array is returned as
    // an empty list.
    if (!list || list->is_null())
        return std::nullopt;
    if (list->is_array()) {
        // The pictures are saved together: a write per picture rewrites the whole settings file
        // each time, which a long list turns into thousands of writes.
        auto& defaults = fnd::UserDefaults::standard();
        bool stored = false;
        for (const auto& entry : *list) {
            const fnd::Value* kind = fnd::member(entry, "type");
            // Only types 4 and 5 have their pictures fetched; an entry of type 6, or one without a
            // type, is still returned in the list.
            if (!kind || fnd::intValue(*kind) < 4 || fnd::intValue(*kind) > 5)
                continue;
            const fnd::Value* practiceId = fnd::member(entry, "practiceId");
            const fnd::Value* imageUrl = fnd::member(entry, "imageUrl");
            // Pictures load one after another on this thread, so the caller gets the list only
            // after the last one.
            auto bytes = downloadImage(imageUrl ? fnd::stringValue(*imageUrl) : std::string());
            // A failed download is not skipped: a null value is set under the picture's key.
            defaults.setObject(practicePictureKey(practiceId ? fnd::stringValue(*practiceId) : ""),
                               bytes ? fnd::makeData(std::move(*bytes)) : fnd::Value());
            stored = true;
        }
        if (stored)
            defaults.synchronize();
    }
    // `list` points into the local `data`, so the result has to be a copy.
    return *list;
}

long long ResumeRequest::deleteSchoolPracticeWithPractice(long long userId, long long practiceId)
{
    // The service takes the practice entry's id under "eduId".
    return RequestCall::status("/resume/practice/delete",
                               { { "userId", decimal(userId) }, { "eduId", decimal(practiceId) } });
}

// Gives isExist as the service sent it, 0 when the data lacks it, and -1 on any failure, so test
// for the exact value rather than for non-zero.
long long ResumeRequest::checkResumeExist(long long userId)
{
    return RequestCall::value("/resume/existcheck", { { "userId", decimal(userId) } },
                              { .success = RequestCall::int64Field("isExist") });
}

// Folds a missing answer into 0, the value a refusal also gives; callers that must tell them apart
// use checkResumePerfectAnswer.
long long ResumeRequest::checkResumePerfect(long long resumeId)
{
    return checkResumePerfectAnswer(resumeId).value_or(0);
}

std::optional<long long> ResumeRequest::checkResumePerfectAnswer(long long resumeId)
{
    // A refusal counts as an answer and gives 0; only a lost connection or an unusable reply gives
    // nothing.
    return RequestCall::answeredValue(
        RequestCall::send("/newresume/iscompleted", { { "resumeId", decimal(resumeId) } }),
        { .success = RequestCall::int64Field("result"), .refused = 0 });
}

std::optional<fnd::Bytes> ResumeRequest::downloadImage(const std::string& address)
{
    return net::DataLoader::load(address);
}

// Id 17 gives "practice_17.png". Code that reads a saved picture must build the same key.
std::string ResumeRequest::practicePictureKey(const std::string& practiceId)
{
    return "practice_" + practiceId + ".png";
}
