/*
 * Runs the ResumeRequest calls against a loopback service and checks what is sent, what comes back
 * and which text is kept. Most calls are rows of a table: a Case holds the expected request, the
 * reply data, the call itself and the value expected for each outcome, and runRow plays one row
 * with one outcome. The small builders in front of the table fill in what rows of one kind share.
 * Two tests stand outside the table because they look at several requests together or at pictures
 * kept in the user defaults.
 */
#include "core/Common.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "service/ResumeRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace request_table;
using ResumeRequestService = RequestService;

using loopback::Reply;

constexpr const char* kResumeRequestRefusalText = "学校不存在";

// Starts from a status() row and replaces two of its texts: after an offline or an unreadable
// answer, an edit is expected to leave kEditNetworkErrorText. The text expected for a refusal
// stays as status() set it.
Case edit(std::string name, std::string method, fnd::Value parameter, std::function<fnd::Value()> call)
{
    auto row = status(std::move(name), std::move(method), std::move(parameter), std::move(call));
    row.offlineText = ResumeRequest::kEditNetworkErrorText;
    row.unreadableText = ResumeRequest::kEditNetworkErrorText;
    return row;
}

// A list call gives kNone for a refused, an unreadable and an offline answer alike, and no text is
// expected to be stored, so its caller cannot tell the three apart. data and success are separate
// because some replies wrap the list in an object while the call returns the bare list.
Case list(std::string name, std::string method, fnd::Value parameter, fnd::Value data, fnd::Value success,
          std::function<fnd::Value()> call)
{
    return { .name = std::move(name), .method = std::move(method), .parameter = std::move(parameter),
             .data = std::move(data), .call = std::move(call), .success = std::move(success), .refused = kNone,
             .unreadable = kNone, .offline = kNone, .storesText = false };
}

// Holds 13 keys, of which 12 are expected on the wire: schoolName is there to show that a key the
// request does not know is dropped. The empty eduId of an added entry must still be sent.
const fnd::Value kEduEntry = { { "actionType", "add" },   { "userId", "7" },         { "realName", "张三" },
                               { "gender", "1" },         { "eduId", "" },           { "universityId", "10001" },
                               { "majorId", "080901" },   { "graduateId", "4" },     { "enrolDate", "2010-09-01" },
                               { "graduateDate", "2014-07-01" }, { "isDefault", "1" }, { "viewScope", "1" },
                               { "schoolName", "not sent" } };
// Here extra is the key that must be dropped, leaving 10 of 11. The ampersand and the Chinese text
// in workDesc must arrive unchanged.
const fnd::Value kWorkEntry = { { "actionType", "modify" }, { "workId", "3" },          { "userId", "7" },
                                { "entName", "某公司" },    { "startDate", "2014-07" }, { "endDate", "2016-07" },
                                { "position", "工程师" },   { "industryCode", "12" },   { "workDesc", "写代码 & 测试" },
                                { "viewScope", "0" },       { "extra", "not sent" } };

// Takes the entry by value, so the erase works on a copy and the shared constant keeps the key
// that the call under test has to filter out.
fnd::Value without(fnd::Value entry, const char* key)
{
    entry.erase(key);
    return entry;
}

// The rows are built while gtest sets up the parameterised tests, before a fixture exists.
// Whatever needs the running service or the sandbox therefore belongs inside the call lambda,
// which runs in the test body.
std::vector<Case> resumeRequestCases()
{
    std::vector<Case> rows;
    rows.push_back(edit("EditEdu", "/resume/edu/edit", without(kEduEntry, "schoolName"),
                        [] { return result(ResumeRequest::editEduExperience(kEduEntry)); }));
    // The reply data is the list itself, so data and success are equal. The user id is passed as
    // the number 7 and expected as the text "7", as in the other rows that take ids as numbers.
    rows.push_back(list("EduList", "/resume/edu/list", { { "userId", "7" } }, { { { "eduId", "1" } } },
                        { { { "eduId", "1" } } }, [] { return result(ResumeRequest::getEduExerienceList(7)); }));
    rows.push_back(status("SetEduDefault", "/resume/edu/set",
                          { { "userId", "7" }, { "eduId", "3" }, { "gender", "1" }, { "realName", "张三" } },
                          [] { return result(ResumeRequest::setEduDefaultWithEduWithGenderWithName(7, 3, 1, "张三")); }));
    rows.push_back(status("DeleteEdu", "/resume/edu/delete", { { "userId", "7" }, { "eduId", "3" } },
                          [] { return result(ResumeRequest::deleteEduExerienceWithEdu(7, 3)); }));
    rows.push_back(edit("EditWork", "/resume/work/edit", without(kWorkEntry, "extra"),
                        [] { return result(ResumeRequest::editWorkExerience(kWorkEntry)); }));
    rows.push_back(list("WorkList", "/resume/work/list", { { "userId", "7" } }, { { { "workId", "3" } } },
                        { { { "workId", "3" } } }, [] { return result(ResumeRequest::getWorkExerienceList(7)); }));
    rows.push_back(status("DeleteWork", "/resume/work/delete", { { "userId", "7" }, { "workId", "4" } },
                          [] { return result(ResumeRequest::deleteWorkExerienceWithWork(7, 4)); }));
    // Kind 0 asks for every kind and is sent as an empty type, not as "0". The reply keeps the
    // entries under "list" and the call returns only the inner array.
    rows.push_back(list("PracticeListOfEveryKind", "/resume/practice/list", { { "userId", "7" }, { "type", "" } },
                        { { "list", { { { "practiceId", "1" }, { "type", "2" } } } } },
                        { { { "practiceId", "1" }, { "type", "2" } } },
                        [] { return result(ResumeRequest::getSchoolPracticeListWithType(7, 0)); }));
    // A kind other than 0 is sent as its number in text, here "3". An empty list is a success and
    // comes back as an empty array.
    rows.push_back(list("PracticeListOfOneKind", "/resume/practice/list", { { "userId", "7" }, { "type", "3" } },
                        { { "list", fnd::Value::array() } }, fnd::Value::array(),
                        [] { return result(ResumeRequest::getSchoolPracticeListWithType(7, 3)); }));
    rows.push_back(status("DeletePractice", "/resume/practice/delete", { { "userId", "7" }, { "eduId", "9" } },
                          [] { return result(ResumeRequest::deleteSchoolPracticeWithPractice(7, 9)); }));
    // All three failures give -1, which keeps them apart from the flag that a readable reply
    // carries.
    rows.push_back({ .name = "CheckResumeExist", .method = "/resume/existcheck", .parameter = { { "userId", "7" } },
                     .data = { { "isExist", 1 } }, .call = [] { return result(ResumeRequest::checkResumeExist(7)); },
                     .success = 1, .refused = -1, .unreadable = -1, .offline = -1, .storesText = false });
    // A failure gives 0 here, not -1, and the text "1" in the reply is read as the number 1.
    rows.push_back({ .name = "CheckResumePerfect", .method = "/newresume/iscompleted",
                     .parameter = { { "resumeId", "12" } }, .data = { { "result", "1" } },
                     .call = [] { return result(ResumeRequest::checkResumePerfect(12)); },
                     .success = 1, .refused = 0, .unreadable = 0, .offline = 0, .storesText = false });
    // Practice edits are form posts to a path, without an enveloped parameter, so parameter is
    // kNone and the expectation goes into form. An ampersand that was not encoded would split
    // practiceName into two fields.
    auto association = edit("PracticeEditOfAnAssociation", ResumeRequest::kPracticeEditPath, kNone, [] {
        return result(ResumeRequest::editSchoolPractice(
            { { "type", "2" }, { "userId", "7" }, { "practiceName", "吉他社 & 乐队" } }));
    });
    association.form = loopback::Fields { { "type", "2" }, { "userId", "7" }, { "practiceName", "吉他社 & 乐队" } };
    rows.push_back(association);
    // The award's answer is read like the certificate's.
    auto award = edit("PracticeEditOfAnAward", ResumeRequest::kPracticeEditPath, kNone, [] {
        // Written inside the call so that the picture is in the sandbox at the moment the request
        // reads it.
        auto picture = fnd::Sandbox::tmp() / "award.png";
        fnd::FileManager::defaultManager().writeTextAtomically(picture, "PNGDATA");
        return result(ResumeRequest::editSchoolPractice({ { "type", "5" }, { "userId", "7" }, { "imgs", picture.string() } }));
    });
    // The call passes a path in imgs, but the service must see the content of that file, PNGDATA.
    award.form = loopback::Fields { { "type", "5" }, { "userId", "7" }, { "imgs", "PNGDATA" } };
    rows.push_back(award);
    return rows;
}

class ResumeRequestTable : public ResumeRequestService, public testing::WithParamInterface<Param> { };

TEST_P(ResumeRequestTable, GivesTheTableValueStoresItsTextAndRecordsOneExchange)
{
    const auto& [row, outcome] = GetParam();
    // The last argument is a body that parses as JSON and has a data object but carries no
    // mobileRespHeader.
    runRow(service, row, outcome, kResumeRequestRefusalText, R"({"mobileRespBody": {"data": {}}})");
}

// Pairs every row with every outcome. gtest needs distinct test names, so two rows must not share
// a name.
INSTANTIATE_TEST_SUITE_P(Rows, ResumeRequestTable, testing::Combine(testing::ValuesIn(resumeRequestCases()), allOutcomes()), paramName);

// The type decides the form: "3" goes url-encoded with the path as plain text, 4 goes as multipart
// with the file attached.
TEST_F(ResumeRequestService, PracticeEditsGoUrlEncodedUpToClassPostsAndMultipartFromCertificates)
{
    service.onPath(ResumeRequest::kPracticeEditPath, Reply::success());
    auto picture = fnd::Sandbox::documents() / "certificate.png";
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeTextAtomically(picture, "PNGDATA"));
    EXPECT_EQ(ResumeRequest::editSchoolPractice({ { "type", "3" }, { "file", picture.string() } }), 0);
    // The type is a number here and a text in the call above; both must be understood.
    EXPECT_EQ(ResumeRequest::editSchoolPractice({ { "type", 4 }, { "file", picture.string() } }), 0);
    // A work-style entry without a type is a plain form.
    EXPECT_EQ(ResumeRequest::editSchoolPractice({ { "entName", "某公司" } }), 0);

    auto received = service.requests();
    // Must be fatal, since the checks below index the three requests in the order they were made.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_TRUE(received[0].parts.empty());
    EXPECT_EQ(received[0].formFields, (loopback::Fields { { "type", "3" }, { "file", picture.string() } }));
    ASSERT_TRUE(received[1].part("file"));
    EXPECT_EQ(received[1].part("file")->fileName, "certificate.png");
    EXPECT_EQ(received[2].formFields, (loopback::Fields { { "entName", "某公司" } }));
    EXPECT_EQ(trafficRows().size(), 3u);
}

// The four entries cover a picture type given as text, the same type as a number, a type without
// stored pictures and a picture that answers 404. Pictures are kept under
// practice_<practiceId>.png.
TEST_F(ResumeRequestService, PracticeListStoresThePicturesOfCertificatesAndAwardsBeforeReturning)
{
    service.onPath("/pictures/11.png", Reply::raw("picture eleven", "image/png"));
    service.onPath("/pictures/12.png", Reply::raw("picture twelve", "image/png"));
    service.onPath("/pictures/gone.png", Reply::raw("gone", "text/plain", 404));
    fnd::Value entries = {
        { { "practiceId", "11" }, { "type", "5" }, { "imageUrl", service.url("/pictures/11.png") } },
        { { "practiceId", "12" }, { "type", 5 }, { "imageUrl", service.url("/pictures/12.png") } },
        { { "practiceId", "13" }, { "type", "2" }, { "imageUrl", service.url("/pictures/11.png") } },
        { { "practiceId", "14" }, { "type", "4" }, { "imageUrl", service.url("/pictures/gone.png") } },
    };
    service.on("/resume/practice/list", Reply::success({ { "list", entries } }));
    // Puts an old picture in place first. Without it, the null expected below would only show that
    // nothing was stored, not that the old one was removed.
    Common::setObjectToUserDefaultsWithKey(fnd::makeData({ 1, 2, 3 }), "practice_14.png");

    // Screens fetch it on a worker, where a save is written at once.
    std::optional<fnd::Value> list;
    // The join makes the result written on the worker visible here, and the checks below rely on
    // the pictures being stored by the time the call returns.
    std::thread([&] { list = ResumeRequest::getSchoolPracticeListWithType(7, 0); }).join();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, entries);
    auto stored = [](const char* key) {
        auto bytes = fnd::dataBytes(Common::objectFromUserDefaults(key));
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(stored("practice_11.png"), "picture eleven");
    EXPECT_EQ(stored("practice_12.png"), "picture twelve");
    // Entry 13 points at a picture that loads well for entry 11, so its absence comes from its
    // type and not from a failed load.
    EXPECT_TRUE(Common::objectFromUserDefaults("practice_13.png").is_null());
    // A picture that cannot be loaded leaves no stale picture behind.
    EXPECT_TRUE(Common::objectFromUserDefaults("practice_14.png").is_null());
    // Reads the settings file itself, past the values held in memory, to show that the save
    // reached the disk.
    auto file = fnd::FileManager::defaultManager().contents(fnd::UserDefaults::standard().filePath());
    auto saved = file ? fnd::readPropertyList(*file) : std::nullopt;
    ASSERT_TRUE(saved) << "the pictures are saved to the settings file";
    EXPECT_TRUE(saved->contains("practice_11.png"));
    EXPECT_TRUE(saved->contains("practice_12.png"));
    EXPECT_FALSE(saved->contains("practice_14.png"));
    // The pictures are plain loads, not service exchanges.
    EXPECT_EQ(trafficRows().size(), 1u);
}

} // namespace
