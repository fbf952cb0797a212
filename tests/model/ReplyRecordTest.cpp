/*
 * Fills record objects from JSON replies and checks their properties, descriptions and archives. A
 * reply member reaches a property through a setter name built from the member's name, or through
 * an attribute map where the class has one. Filling on the main thread takes effect at once, while
 * on another thread the setters are queued to the main loop. A property that was never set is nil,
 * which valueForKey() gives as a null pointer and which differs from a stored JSON null.
 */
#include "model/CampusTalk.h"
#include "model/CareerTalk.h"
#include "model/EntDetails.h"
#include "model/EntPic.h"
#include "model/FitManJob.h"
#include "model/HotJobLectureList.h"
#include "model/IndustryJob.h"
#include "model/Intern.h"
#include "model/JobComment.h"
#include "model/JobDetail.h"
#include "model/JobDetails.h"
#include "model/PartTime.h"
#include "model/SearchJob.h"
#include "model/WXRecord.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Value.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A record whose reply calls its job name "positionName": the attribute map at work, as a
// record class of another area would override it.
#define RENAMED_JOB_PROPERTIES(P) \
    P(jobId, JobId)               \
    P(jobName, JobName)

class RenamedJob final : public WXRecord<RenamedJob> {
public:
    WX_RECORD(RenamedJob, RENAMED_JOB_PROPERTIES);

    // Maps property names to reply members: jobName is filled from "positionName", and a "jobName"
    // in the reply is not used.
    std::optional<fnd::Value> attributeMapDictionary() const override
    {
        return fnd::Value { { "jobId", "jobId" }, { "jobName", "positionName" } };
    }
    // This text goes between the braces of description(), which stay empty for the classes without
    // an override.
    std::optional<std::string> customDescription() const override { return textForKey("jobName"); }
};

#undef RENAMED_JOB_PROPERTIES

// Text that doesn't parse is reported as a failure with the text itself, and the test goes on with
// an empty value.
fnd::Value json(std::string_view text)
{
    auto value = fnd::parseJson(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(fnd::Value());
}

// Compares the pointer and not the value, because an unset property reads as null through its
// typed getter, just as a stored null does.
void expectAllNil(const WXBaseModel& record)
{
    for (auto name : record.propertyNames())
        EXPECT_EQ(record.valueForKey(name), nullptr) << record.className() << "." << name;
}

class ReplyRecord : public testing::Test { };

} // namespace

TEST_F(ReplyRecord, FillingKeepsANumberAndIgnoresMembersWithoutAProperty)
{
    auto job = SearchJob::create(json(R"({"jobId": 12, "unknownKey": []})"));

    // The number must stay an integer in the record, and only textForKey() turns it into "12".
    ASSERT_TRUE(job->jobId().is_number_integer());
    EXPECT_EQ(job->jobId(), 12);
    EXPECT_EQ(job->textForKey("jobId"), "12");
    EXPECT_EQ(job->valueForKey("unknownKey"), nullptr);
    EXPECT_FALSE(job->respondsToSetter("setUnknownKey:"));
    for (auto name : job->propertyNames()) {
        if (name != "jobId") {
            EXPECT_EQ(job->valueForKey(name), nullptr) << name;
        }
    }

    auto talk = WXBaseModel::make<CampusTalk>(json(R"({"cityName": "北京", "cityList": ["北京", "上海"], "cityCode": "1101"})"));
    EXPECT_EQ(talk->cityName(), "北京");
    EXPECT_EQ(talk->cityCode(), "1101");
    // The reply has the member but the class has no such property, so the array is dropped while
    // its neighbours are filled.
    EXPECT_EQ(talk->valueForKey("cityList"), nullptr);
}

TEST_F(ReplyRecord, ValuesKeepTheirJsonTypesAndNullDiffersFromNil)
{
    // The members cover a string, an integer, a fraction, a boolean, a null, an object and an
    // array, so a conversion of any of these types would be noticed.
    auto reply = json(R"({
        "title": "校园招聘季",
        "viewCnt": 1024,
        "type": 2.5,
        "isCollect": true,
        "html5": null,
        "group": {"id": "7", "names": ["a", "b"]},
        "withinGroupSort": [3, "4", null]
    })");
    auto article = EntPic::create(reply);

    for (const auto& [member, value] : reply.items()) {
        const fnd::Value* stored = article->valueForKey(member);
        // Has to be an assertion that ends the test, as the pointer is read in the lines after it.
        ASSERT_NE(stored, nullptr) << member;
        EXPECT_EQ(stored->type(), value.type()) << member;
        EXPECT_EQ(*stored, value) << member;
    }
    EXPECT_TRUE(article->html5().is_null());
    EXPECT_EQ(article->valueForKey("groupSort"), nullptr); // never set: nil, although it reads as null
    EXPECT_TRUE(article->groupSort().is_null());
    EXPECT_EQ(article->textForKey("viewCnt"), "1024");
    EXPECT_EQ(article->textForKey("html5"), "");
}

TEST_F(ReplyRecord, OnlyTheFirstCharacterIsUpperCasedToFindTheSetter)
{
    struct Case {
        std::string_view member;
        std::string_view setter;
        std::string_view filledProperty; // empty: the member fills nothing
    };
    // A member fills a property when both lead to the same setter name. "JobId" and the property
    // jobId both give setJobId:, whereas "jobid" gives setJobid:, which differs in the case of the
    // later letter and matches nothing. A first character without an upper case form stays as it
    // is.
    const Case cases[] = {
        { "JobResponsibilities", "setJobResponsibilities:", "JobResponsibilities" },
        { "jobResponsibilities", "setJobResponsibilities:", "JobResponsibilities" },
        { "JobId", "setJobId:", "jobId" },
        { "jobid", "setJobid:", "" },
        { "JOBID", "setJOBID:", "" },
        { "isPraise", "setIsPraise:", "isPraise" },
        { "职位", "set职位:", "" },
        { "", "set:", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(WXBaseModel::getSetterSelWithAttibuteName(c.member), c.setter);

        fnd::Value reply = fnd::Value::object();
        reply[std::string(c.member)] = "value";
        auto lecture = JobDetail::create(reply);
        // Checks both directions at once: the expected property is set and all others are nil.
        // With an empty filledProperty no name compares equal, so every property must be nil.
        for (auto name : lecture->propertyNames())
            EXPECT_EQ(lecture->valueForKey(name) != nullptr, name == c.filledProperty) << name;
    }
    EXPECT_EQ(WXBaseModel::getSetterSelWithAttibuteName("entName"), "setEntName:");
    EXPECT_EQ(WXBaseModel::getSetterSelWithAttibuteName("isapplied"), "setIsapplied:");
}

TEST_F(ReplyRecord, EveryPropertyOfEveryRecordIsFilledByItsOwnMember)
{
    const std::shared_ptr<WXBaseModel> records[] = {
        HotJobLectureList::create(), FitManJob::create(), IndustryJob::create(), JobDetail::create(),
        JobComment::create(),        SearchJob::create(), CampusTalk::create(),  Intern::create(),
        PartTime::create(),          JobDetails::create(), EntDetails::create(), EntPic::create(),
    };
    for (const auto& record : records) {
        fnd::Value reply = fnd::Value::object();
        // The value holds the class and the property name, such as "SearchJob.jobId", so two
        // properties with crossed setters would be told apart.
        for (auto name : record->propertyNames())
            reply[std::string(name)] = std::string(record->className()) + "." + std::string(name);
        record->setAttributes(reply);
        for (auto name : record->propertyNames())
            EXPECT_EQ(record->textForKey(name), reply[std::string(name)]) << record->className() << "." << name;
    }
}

TEST_F(ReplyRecord, AReplyItemThatIsNoObjectFillsNothing)
{
    // The array holds the name of a real property and a value, yet without an object there are no
    // members to match.
    for (const auto& item : { json(R"(["jobId", 12])"), json("null"), json(R"("jobId")"), json("12") }) {
        auto job = SearchJob::create(item);
        expectAllNil(*job);
    }
}

TEST_F(ReplyRecord, FillingOnAnotherThreadTakesEffectOnTheMainLoopBeforeTheHandOver)
{
    std::shared_ptr<SearchJob> made;
    std::shared_ptr<SearchJob> handedOver;
    std::weak_ptr<SearchJob> dropped;
    std::thread maker([&] {
        made = SearchJob::create(json(R"({"jobId": 12, "jobName": "Java开发工程师", "unknownKey": []})"));
        // The record's setters were queued by create() before this block, and the main queue runs
        // its blocks in order, so the record is filled when it is handed over. The pointer is
        // captured by value and doesn't depend on made.
        fnd::DispatchQueue::main().async([&, record = made] { handedOver = record; });

        auto unreferenced = SearchJob::create(json(R"({"jobId": 13})"));
        // The local pointer ends with the thread's function, which leaves the queued setters as
        // the record's only owners.
        dropped = unreferenced;
    });
    // After the join made and dropped can be read from here. The main loop hasn't run yet, so
    // nothing queued has taken effect.
    maker.join();

    expectAllNil(*made);
    EXPECT_EQ(handedOver, nullptr);
    EXPECT_FALSE(dropped.expired()) << "the queued setters keep the record alive";

    testing_support::runUntilIdle();

    ASSERT_EQ(handedOver, made);
    EXPECT_EQ(handedOver->jobId(), 12);
    EXPECT_EQ(handedOver->jobName(), "Java开发工程师");
    // Running the setters released the last references, so the record is gone once the loop is
    // idle.
    EXPECT_TRUE(dropped.expired());
}

TEST_F(ReplyRecord, DescriptionIsTheClassNameWithEmptyBracesWhateverTheValues)
{
    auto posting = JobDetails::create(json(R"({"jobId": "8100230", "jobName": "产品经理", "otherJobNum": 3})"));
    // Without a map there are no values to describe. The archive of such a record is empty for the
    // same reason.
    EXPECT_FALSE(posting->attributeMapDictionary().has_value());
    EXPECT_EQ(posting->description(), "JobDetails:{}");
    EXPECT_EQ(SearchJob::create()->description(), "SearchJob:{}");
}

TEST_F(ReplyRecord, ArchivingWritesNoValuesAndUnarchivingGivesAnEmptyRecord)
{
    auto posting = JobDetails::create(json(R"({"jobId": "8100230", "entName": "北京星河软件", "minSalary": 4000})"));
    ASSERT_NE(posting->valueForKey("entName"), nullptr);

    auto data = posting->getArchivedData();
    // The archive is a valid one that holds an empty object, so unarchiving gives a record and not
    // a null pointer.
    EXPECT_EQ(fnd::KeyedArchiver::unarchive(data), fnd::Value::object());

    auto restored = JobDetails::unarchive(data);
    ASSERT_NE(restored, nullptr);
    expectAllNil(*restored);

    // Two ways to fail: bytes that are no archive at all, and a proper archive whose content is an
    // array instead of an object.
    EXPECT_EQ(JobDetails::unarchive(fnd::Bytes { 'n', 'o', 't' }), nullptr);
    EXPECT_EQ(JobDetails::unarchive(fnd::KeyedArchiver::archivedData(fnd::Value::array({ 1 }))), nullptr);
}

TEST_F(ReplyRecord, ASubclassWithAnAttributeMapFillsAndArchivesThroughIt)
{
    auto job = RenamedJob::create(json(R"({"jobId": 7, "positionName": "销售代表", "jobName": "ignored"})"));
    EXPECT_EQ(job->jobId(), 7);
    EXPECT_EQ(job->jobName(), "销售代表");
    EXPECT_EQ(job->description(), "RenamedJob:{销售代表}");

    // The map is used for writing and for reading, so the values survive here, unlike in a record
    // without one.
    auto restored = RenamedJob::unarchive(job->getArchivedData());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->jobId(), 7);
    EXPECT_EQ(restored->jobName(), "销售代表");

    // A mapped member the reply lacks sets nil.
    job->setAttributes(json(R"({"jobId": 8})"));
    EXPECT_EQ(job->jobId(), 8);
    EXPECT_EQ(job->valueForKey("jobName"), nullptr);
}

TEST_F(ReplyRecord, TypedAndKeyedAccessReachTheSameProperty)
{
    auto job = SearchJob::create();
    job->setDistance(1.35);
    EXPECT_EQ(*job->valueForKey("distance"), 1.35);

    EXPECT_TRUE(job->setValueForKey("isapplied", fnd::Value("1")));
    EXPECT_EQ(job->isapplied(), "1");
    // An empty optional puts the property back to nil, which storing a JSON null would not do.
    EXPECT_TRUE(job->setValueForKey("isapplied", std::nullopt));
    EXPECT_EQ(job->valueForKey("isapplied"), nullptr);

    // Keyed access doesn't change the first letter, so a key can miss here although a reply member
    // of the same name would find the setter.
    EXPECT_FALSE(job->setValueForKey("Isapplied", fnd::Value("1"))) << "keys are exact property names";
    EXPECT_FALSE(job->setValueForKey("cityList", fnd::Value::array()));
}

TEST_F(ReplyRecord, CleanStringRemovesLineBreaksOnly)
{
    // Line breaks are removed without a space in their place, so the text on both sides runs
    // together. Tabs and outer spaces stay, and nil becomes an empty text.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        { std::nullopt, "" },
        { "", "" },
        { "\r\n", "" },
        { "北京\r\n海淀区\n中关村\r", "北京海淀区中关村" },
        { " a\tb ", " a\tb " },
    };
    for (const auto& [text, cleaned] : cases)
        EXPECT_EQ(WXBaseModel::cleanString(text), cleaned) << text.value_or("(nil)");
}

TEST_F(ReplyRecord, CareerTalkStartsWithNilTextsAndTellsEmptyFromNil)
{
    // The texts are optionals and start without a value, while isCollect is a plain number that
    // starts at 0.
    CareerTalk talk;
    EXPECT_FALSE(talk.careerTalkId().has_value());
    EXPECT_FALSE(talk.state().has_value());
    EXPECT_EQ(talk.isCollect(), 0);

    talk.setCareerTalkId("901");
    talk.setCareerTalkName("");
    EXPECT_EQ(talk.careerTalkId(), "901");
    ASSERT_TRUE(talk.careerTalkName().has_value());
    EXPECT_EQ(*talk.careerTalkName(), "");
}
