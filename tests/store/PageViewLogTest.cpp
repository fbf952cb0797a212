/*
 * Drives page-view logging from a logged code to the bytes a loopback service receives, then tests
 * the log file by itself, and lastly the behaviour, statistics and share reports. A code logged
 * without a stored location waits in the user defaults; with one it becomes an entry in "log.txt",
 * which an upload sends and an accepted reply clears of what was sent. The tests share
 * process-wide state, namely the standard defaults, the sandbox files, the carrier and the clock,
 * so the order of the set-up lines often decides the outcome. File work runs on a queue and
 * replies need the main thread to run, hence the many waits before a check.
 */
#include "core/UserDataManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/CellularRadio.h"
#include "store/BehaviorRecord.h"
#include "store/PageViewLog.h"
#include "store/PageViewLogManager.h"
#include "store/ShareStatic.h"
#include "store/StatRequest.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/HeldBytes.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>

using namespace store_testing;

namespace {

// Inside this namespace the plain name PageViewLog means this fixture. Tests that need the store's
// class write ::PageViewLog, which finds the global declaration first.
class PageViewLog : public StoreServiceTest {
protected:
    // Call this before logging when a test expects entries in the file, since without a location
    // the codes are only held. The coordinates 116.25 and 39.5 have exact binary forms, so their
    // text can be compared without rounding.
    static void storeLocation()
    {
        auto& defaults = fnd::UserDefaults::standard();
        defaults.setString("geoprovince", "北京市");
        defaults.setString("area", "北京市");
        defaults.setString("geolocation", "北京市海淀区中关村大街1号");
        defaults.setString("level1", "北京市");
        defaults.setString("level2", "海淀区");
        defaults.setDouble("LOCATION_Longitude", 116.25);
        defaults.setDouble("LOCATION_Latitude", 39.5);
    }

    // The entries of "log.txt", each parsed from its text.
    static std::vector<fnd::Value> loggedEntries()
    {
        std::vector<fnd::Value> entries;
        // The log's text is JSON whose "logs" array holds strings that are JSON again, so two
        // parses are needed. Text that doesn't parse gives an empty list, the same result as an
        // empty log, so a test that must tell them apart has to look at the file itself.
        auto log = fnd::parseJson(PageViewLogManager::fileString());
        if (!log)
            return entries;
        for (const auto& text : (*log)["logs"]) {
            auto entry = fnd::parseJson(text.get<std::string>());
            // An entry that doesn't parse still takes a place as a default value, so counts and
            // positions match those in the log.
            entries.push_back(entry ? *entry : fnd::Value());
        }
        return entries;
    }

    static std::vector<std::string> loggedCodes()
    {
        std::vector<std::string> codes;
        // An entry without a type shows as "?" and is not skipped, so a comparison with the
        // expected codes fails visibly.
        for (const auto& entry : loggedEntries())
            codes.push_back(entry.value("type", "?"));
        return codes;
    }

    bool waitForUploads(std::size_t count)
    {
        // Requests are picked by the method name they carry, not by the URL path, which is "/" for
        // an upload. The count is a minimum; reaching it says only that the request arrived, not
        // that its reply has been handled.
        return testing_support::runUntil([&] { return service.requestsFor("/logs/adds").size() >= count; });
    }

    // Lets a reply that is on its way reach the main thread.
    static void settle() { testing_support::runUntilQuiet(0.3); }
};

TEST_F(PageViewLog, WithoutALocationCodesWaitWithTheirTimes)
{
    auto manager = PageViewLogManager::create();
    // No location is stored here, so both codes must go to the held list. The clock moves between
    // them to show that each keeps the time at which it was logged, in the form code|time.
    setNow(localTime(2024, 3, 10, 13, 5, 0));
    manager->userPVLog("3");
    setNow(localTime(2024, 3, 10, 13, 6, 30));
    manager->userPVLog("137");

    auto held = fnd::UserDefaults::standard().arrayForKey(PageViewLogManager::kDelayLogListKey);
    EXPECT_EQ(held, fnd::Value({ "3|2024-03-10 13:05:00", "137|2024-03-10 13:06:30" }));
    EXPECT_FALSE(fnd::FileManager::defaultManager().fileExists(PageViewLogManager::saveFilePath()));
}

// A fuzzer found the held list growing without end, each code rewriting all of it.
TEST_F(PageViewLog, HeldCodesKeepNoMoreThanTheLogWouldTheOldestGoingFirst)
{
    // the fixture takes the log's name
    constexpr std::size_t maximum = ::PageViewLog::kMaximumEntries;
    // The list is filled exactly to the bound, numbered from 0, so one more code must push out one
    // entry: "0|..." goes, "1|..." becomes the front and the new code the back, with the size
    // unchanged.
    auto held = fnd::Value::array();
    for (std::size_t i = 0; i < maximum; ++i)
        held.push_back(std::to_string(i) + "|2024-03-10 13:00:00");
    fnd::UserDefaults::standard().setObject(PageViewLogManager::kDelayLogListKey, held);
    setNow(localTime(2024, 3, 10, 13, 6, 30));
    PageViewLogManager::create()->userPVLog("137");

    auto kept = fnd::UserDefaults::standard().arrayForKey(PageViewLogManager::kDelayLogListKey);
    ASSERT_EQ(kept.size(), maximum);
    EXPECT_EQ(kept.front(), "1|2024-03-10 13:00:00");
    EXPECT_EQ(kept.back(), "137|2024-03-10 13:06:30");
}

TEST_F(PageViewLog, TheLocationReleasesTheHeldCodesInOrderAndUploadsThem)
{
    service.on("/logs/adds", loopback::Reply::success());
    auto manager = PageViewLogManager::create();
    const char* codes[] = { "3", "137", "30" };
    for (int i = 0; i < 3; ++i) {
        setNow(localTime(2024, 3, 10, 13, i, 0));
        manager->userPVLog(codes[i]);
    }
    // Two items that don't have the form code|time are added behind the three good ones: one has
    // no separator, the other has two. They must be dropped without stopping the replay, and must
    // not stay behind in the list.
    fnd::UserDefaults::standard().setObject(PageViewLogManager::kDelayLogListKey,
                                            [] {
                                                auto held = fnd::UserDefaults::standard().arrayForKey(
                                                    PageViewLogManager::kDelayLogListKey);
                                                held.push_back("malformed");
                                                held.push_back("a|b|c");
                                                return held;
                                            }());
    // The clock is moved past the logging times, so an entry stamped at replay would show 14:00:00
    // and fail the checks on createtime. The location has to be stored before the notification is
    // posted, since the replayed codes need it to become entries.
    setNow(localTime(2024, 3, 10, 14, 0, 0));
    storeLocation();
    fnd::NotificationCenter::defaultCenter().post(PageViewLogManager::kFinishPositioningNotification);

    EXPECT_EQ(loggedCodes(), (std::vector<std::string> { "3", "137", "30" }));
    auto entries = loggedEntries();
    EXPECT_EQ(entries[0]["createtime"], "2024-03-10 13:00:00");
    EXPECT_EQ(entries[2]["createtime"], "2024-03-10 13:02:00");
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(PageViewLogManager::kDelayLogListKey));

    ASSERT_TRUE(waitForUploads(1));
    // The log must be empty before the second notification is posted; otherwise entries left from
    // the first replay could not be told from new ones.
    ASSERT_TRUE(testing_support::runUntil([] { return PageViewLogManager::fileString().empty(); }));

    // Observed once only: a second notification replays nothing more.
    fnd::NotificationCenter::defaultCenter().post(PageViewLogManager::kFinishPositioningNotification);
    EXPECT_TRUE(PageViewLogManager::fileString().empty());
}

TEST_F(PageViewLog, AnEntryCarriesPlaceDeviceUserAndCarrier)
{
    storeLocation();
    auto manager = PageViewLogManager::create();
    setNow(localTime(2024, 3, 10, 13, 5, 0));
    // The first code is logged before the user and the carrier are set, the second after. The pair
    // shows that both are read at the moment of logging: "0" and an empty carrier first, then "42"
    // and the carrier's name.
    manager->userPVLog("3");
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" } });
    svc::CellularRadio::shared().setCarrier(svc::Carrier { "中国联通", "460", "01" });
    manager->userPVLog("137");

    auto entries = loggedEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The whole object is compared, so an added, missing or renamed key fails too. The coordinate
    // text puts longitude before latitude, and numbers such as "num" and "platform" are texts.
    fnd::Value first = {
        { "createtime", "2024-03-10 13:05:00" }, { "platform", "0" }, { "geoprovince", "北京市" },
        { "geocoord", "116.25,39.5" }, { "num", "1" }, { "area", "北京市" }, { "geolocation", "北京市海淀区中关村大街1号" },
        { "imei", "" }, { "machinekey", fnd::Device::current().identifierForVendor() }, { "userid", "0" },
        { "phonemodel", fnd::Device::current().machineName() }, { "type", "3" }, { "carrier", "" },
        { "level1", "北京市" }, { "level2", "海淀区" },
    };
    EXPECT_EQ(entries[0], first);
    EXPECT_EQ(entries[1]["userid"], "42");
    EXPECT_EQ(entries[1]["carrier"], "中国联通");

    // A missing default leaves its key out of the entry instead of giving an empty text. The
    // coordinate needs both halves: with only the latitude removed, "geocoord" must disappear as a
    // whole. buildLog returns the text without logging it.
    fnd::UserDefaults::standard().removeObjectForKey("area");
    fnd::UserDefaults::standard().removeObjectForKey("LOCATION_Latitude");
    auto sparse = fnd::parseJson(manager->buildLog("5"));
    ASSERT_TRUE(sparse);
    EXPECT_FALSE(sparse->contains("area"));
    EXPECT_FALSE(sparse->contains("geocoord"));
    EXPECT_EQ((*sparse)["geoprovince"], "北京市");
}

TEST_F(PageViewLog, TheCarrierIsNamedOnlyForTheHomeCountrysNetworks)
{
    struct Case {
        std::optional<svc::Carrier> sim;
        const char* name;
    };
    // The SIM's own name is "x" throughout, so a result can come only from the country and network
    // codes. Code 01 gives a name under 460 but none under 310; under 460, a code outside the
    // known ones, an empty code or a text in its place gives an empty name, as does having no SIM.
    const Case cases[] = {
        { std::nullopt, "" },
        { svc::Carrier { "x", "460", "00" }, "Telvaro" },
        { svc::Carrier { "x", "460", "07" }, "Telvaro" },
        { svc::Carrier { "x", "460", "06" }, "中国联通" },
        { svc::Carrier { "x", "460", "03" }, "中国电信" },
        { svc::Carrier { "x", "460", "05" }, "中国电信" },
        { svc::Carrier { "x", "460", "20" }, "中国铁通" },
        { svc::Carrier { "x", "460", "11" }, "" },
        { svc::Carrier { "x", "310", "01" }, "" },
        { svc::Carrier { "x", "460", "" }, "" },
        { svc::Carrier { "x", "460", "SIM Not Inserted" }, "" },
    };
    auto manager = PageViewLogManager::create();
    for (const auto& c : cases) {
        svc::CellularRadio::shared().setCarrier(c.sim);
        EXPECT_EQ(manager->getCarrier(), c.name) << (c.sim ? c.sim->mobileNetworkCode : "no SIM");
    }
}

TEST_F(PageViewLog, TheTimerUploadsTheLogAsAMultipartPost)
{
    service.on("/logs/adds", loopback::Reply::success());
    storeLocation();
    auto& defaults = fnd::UserDefaults::standard();
    // A value that a character clean-up of the log text would break.
    const std::string awkward = "路\"}口 C:\\temp\\new {\"x\"}\nzweite Zeile";
    defaults.setString("geolocation", awkward);
    auto manager = PageViewLogManager::create();
    manager->userPVLog("3");
    manager->userPVLog("137");

    // The timer's period is pinned from both sides: nothing has been sent after 599 seconds, and
    // one second more brings the upload. Settling in between gives an upload sent too early time
    // to arrive and be counted.
    testing_support::advance(599);
    settle();
    EXPECT_EQ(service.requestCount(), 0u);
    testing_support::advance(1);
    ASSERT_TRUE(waitForUploads(1));

    auto upload = service.requestsFor("/logs/adds").front();
    EXPECT_EQ(upload.path, "/");
    // The form carries the same envelope twice under the name "json", followed by the file. The
    // order matters here, because the checks go by index.
    ASSERT_EQ(upload.parts.size(), 3u);
    EXPECT_EQ(upload.parts[0].name, "json");
    EXPECT_FALSE(upload.parts[0].fileName);
    EXPECT_EQ(upload.parts[1].name, "json");
    EXPECT_EQ(upload.parts[1].content, upload.parts[0].content);
    auto envelope = fnd::parseJson(upload.parts[0].content);
    ASSERT_TRUE(envelope);
    EXPECT_EQ((*envelope)["mobileReqBody"]["parameter"], fnd::Value({ { "anything", "anything" } }));
    EXPECT_EQ((*envelope)["mobileReqBody"]["servReqInfo"]["method"], "/logs/adds");

    const auto& file = upload.parts[2];
    EXPECT_EQ(file.name, "file");
    EXPECT_EQ(file.fileName, "log.txt");
    // The stored log has one entry a line, but the text sent is a single JSON value on one line.
    // The line break inside the awkward location must therefore travel as an escape and come back
    // unchanged after parsing.
    EXPECT_EQ(file.content.find('\n'), std::string::npos);
    auto sent = fnd::parseJson(file.content);
    ASSERT_TRUE(sent);
    ASSERT_EQ((*sent)["logs"].size(), 2u);
    // Entries are stored as texts but sent as nested objects, so the receiver needs no second
    // parse.
    EXPECT_TRUE((*sent)["logs"][0].is_object());
    EXPECT_EQ((*sent)["logs"][0]["type"], "3");
    EXPECT_EQ((*sent)["logs"][1]["type"], "137");
    EXPECT_EQ((*sent)["logs"][1]["geolocation"], awkward);
    // The upload file keeps a copy of exactly what was sent, separate from the log that goes on
    // growing.
    EXPECT_EQ(fnd::FileManager::defaultManager().textContents(PageViewLogManager::updataFilePath()), file.content);
}

TEST_F(PageViewLog, AnAcceptedUploadRemovesOnlyTheEntriesItSent)
{
    service.on("/logs/adds", loopback::Reply::envelope(2000, "ok"));
    storeLocation();
    auto manager = PageViewLogManager::create();
    manager->userPVLog("3");
    manager->userPVLog("137");
    // The entries to send are fixed by this call. The code logged next is in neither the upload
    // nor the removal, so one entry must remain; a reply that emptied the whole file would leave
    // none, and the wait below would fail.
    manager->updatePVlog();
    manager->userPVLog("30"); // logged before the reply arrives
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(testing_support::runUntil([] { return loggedCodes().size() == 1; }));
    EXPECT_EQ(loggedCodes(), std::vector<std::string> { "30" });
}

TEST_F(PageViewLog, ARefusedUploadKeepsTheLog)
{
    // The reply arrives intact but carries a code other than 2000, so delivery alone must not
    // count as acceptance.
    service.on("/logs/adds", [](const loopback::ReceivedRequest&) {
        return loopback::Reply::raw(R"({"mobileRespHeader": {"respCode": "2001"}})", "application/json");
    });
    storeLocation();
    auto manager = PageViewLogManager::create();
    manager->userPVLog("3");
    auto before = PageViewLogManager::fileString();
    manager->updatePVlog();
    ASSERT_TRUE(waitForUploads(1));
    // An unchanged log gives nothing to wait for. Without this pause the comparison could pass
    // before the reply had been handled.
    settle();
    EXPECT_EQ(PageViewLogManager::fileString(), before);
}

TEST_F(PageViewLog, AnAcceptedCodeGivenAsTextEmptiesTheLog)
{
    // The code comes as the text "2000" where other replies give a number; both must be taken as
    // acceptance.
    service.on("/logs/adds", [](const loopback::ReceivedRequest&) {
        return loopback::Reply::raw(R"({"mobileRespHeader": {"respCode": "2000"}})", "application/json");
    });
    storeLocation();
    auto manager = PageViewLogManager::create();
    manager->userPVLog("3");
    manager->updatePVlog();
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(testing_support::runUntil([] { return PageViewLogManager::fileString().empty(); }));
}

TEST_F(PageViewLog, AnEmptyLogSendsNothing)
{
    storeLocation();
    auto manager = PageViewLogManager::create();
    // This passes the timer's full period, so the upload is really attempted and finds nothing. It
    // must then neither send a request nor leave an upload file behind.
    testing_support::advance(600);
    settle();
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_FALSE(fnd::FileManager::defaultManager().fileExists(PageViewLogManager::updataFilePath()));
}

TEST_F(PageViewLog, AnUnreadableLogIsSetAsideAndLoggingGoesOn)
{
    storeLocation();
    // The broken file must be in place before the manager is created, so that the manager's first
    // upload meets it.
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeTextAtomically(PageViewLogManager::saveFilePath(), "{\"logs\": [\"cut"));
    auto manager = PageViewLogManager::create(); // uploads at once: nothing readable to send
    EXPECT_EQ(service.requestCount(), 0u);
    manager->userPVLog("3");

    EXPECT_EQ(loggedCodes(), std::vector<std::string> { "3" });
    auto aside = fnd::Sandbox::documents() / "log-unreadable-1.txt";
    EXPECT_EQ(fnd::FileManager::defaultManager().textContents(aside), "{\"logs\": [\"cut");

    // This text is valid JSON but not a log, so it has to be set aside as well. It takes the next
    // free number, 2, so the text saved first is not overwritten.
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeTextAtomically(PageViewLogManager::saveFilePath(), "[]"));
    manager->userPVLog("5");
    // The set-aside file is looked up directly on disk, so the queued write has to be finished
    // first.
    PageViewLogManager::waitForWrites();
    EXPECT_TRUE(fnd::FileManager::defaultManager().fileExists(fnd::Sandbox::documents() / "log-unreadable-2.txt"));
    EXPECT_EQ(loggedCodes(), std::vector<std::string> { "5" });
}

TEST_F(PageViewLog, ALogStoredWholeInTheEarlierFormatIsReadAndAppendedTo)
{
    storeLocation();
    auto manager = PageViewLogManager::create();
    fnd::Value earlier = fnd::Value::object();
    // The earlier format is one object whose "logs" array holds the entries as texts. The next
    // append must carry both entries over before adding its own, giving codes 1, 2, 3 and three
    // line ends in the file.
    earlier["logs"] = fnd::Value::array({ manager->buildLog("1"), manager->buildLog("2") });
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeTextAtomically(PageViewLogManager::saveFilePath(),
                                                                       fnd::jsonText(earlier, true)));
    manager->userPVLog("3");

    EXPECT_EQ(loggedCodes(), (std::vector<std::string> { "1", "2", "3" }));
    auto text = fnd::FileManager::defaultManager().textContents(PageViewLogManager::saveFilePath()).value_or("");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "taken over as one entry a line";
}

// The upload is written an entry at a time: its text must be the one the whole log's value gives,
// for entries of every kind (objects with awkward texts, numbers and repeated keys, texts that
// are no object), and an accepted upload takes exactly those entries.
TEST_F(PageViewLog, AnUploadOfManyEntriesSendsTheTextOfTheWholeLogsValue)
{
    service.on("/logs/adds", loopback::Reply::envelope(2000, "ok"));
    storeLocation();
    fnd::UserDefaults::standard().setString("geolocation", "路\"}口 C:\\temp\n{\"x\"} \u00e9\U0001F600");
    auto manager = PageViewLogManager::create();
    // Work started by creating the manager has to end here, or it could run after the file is
    // replaced below and mix with the prepared log.
    PageViewLogManager::waitForWrites();
    // Of these seven texts only the one with a repeated key and "{}" are objects. The others
    // either don't parse or parse to something else, and must be sent as plain strings.
    const std::vector<std::string> odd {
        "plain|2015-06-01 10:00:00", "[1, 2]", "{\"n\": 1.5e3, \"n\": -0.25, \"u\": \"\\u00e9\", \"z\": null}",
        "{\"cut\": ", "", "\"text\"", "{}",
    };
    std::vector<std::string> texts;
    std::string file;
    for (std::size_t i = 0; i < 3000; ++i) {
        // In each run of 500 the first seven places take the odd texts and the rest ordinary
        // entries: six runs, so 42 odd ones among 3000. With "last" the log holds 3001, so the
        // bound on entries must not be below that, or the oldest would be missing from the upload.
        texts.push_back(i % 500 < odd.size() ? odd[i % 500] : manager->buildLog(std::to_string(i)));
        file += fnd::jsonText(fnd::Value(texts.back())) + "\n";
    }
    PageViewLogManager::setFileString(file);
    manager->userPVLog("last");
    PageViewLogManager::waitForWrites();
    // Building the entry a second time gives the logged text only while the clock, location, user
    // and carrier are unchanged since the call above.
    texts.push_back(manager->buildLog("last"));

    fnd::Value logs = fnd::Value::array();
    for (const auto& text : texts) {
        auto value = fnd::parseJson(text);
        // This is the rule the upload must follow: a text that parses to an object goes in as that
        // object, and anything else keeps its original text, even valid JSON such as "[1, 2]".
        logs.push_back(value && value->is_object() ? *value : fnd::Value(text));
    }
    fnd::Value whole = fnd::Value::object();
    whole["logs"] = std::move(logs);
    const auto expected = fnd::jsonText(whole);

    manager->updatePVlog();
    ASSERT_TRUE(waitForUploads(1));
    const auto upload = service.requestsFor("/logs/adds").front();
    ASSERT_EQ(upload.parts.size(), 3u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of thousands of
    // entries.
    EXPECT_TRUE(upload.parts[2].content == expected) << "the upload's text differs from the whole log's";
    EXPECT_EQ(fnd::FileManager::defaultManager().textContents(PageViewLogManager::updataFilePath()), expected);
    ASSERT_TRUE(testing_support::runUntil([] { return PageViewLogManager::fileString().empty(); }));
}

// An upload of a full log holds at once the text it sends and the entries it takes, each no
// larger than the log's file, and little besides: never every entry as a value.
TEST_F(PageViewLog, AnUploadOfAFullLogHoldsLittleMoreThanTheTextSentAndTheEntriesTaken)
{
    service.on("/logs/adds", loopback::Reply::envelope(2000, "ok"));
    storeLocation();
    auto manager = PageViewLogManager::create();
    PageViewLogManager::waitForWrites();
    std::int64_t fileBytes = 0;
    {
        std::string file;
        // The codes run from 100 to 399, so they all have three digits and then repeat. The block
        // ends before the measurement starts, so the test's own copy of the file text is freed by
        // then.
        for (std::size_t i = 0; i < ::PageViewLog::kMaximumEntries; ++i)
            file += fnd::jsonText(fnd::Value(manager->buildLog(std::to_string(100 + i % 300)))) + "\n";
        fileBytes = static_cast<std::int64_t>(file.size());
        PageViewLogManager::setFileString(file);
    }

    markHeapPeaks();
    manager->updatePVlog();
    // The upload's reading and writing are done on the log's queue; the post waits on the main
    // thread, which has not run yet.
    PageViewLogManager::waitForWrites();
    const std::int64_t peak = heapPeakOfOneThread();
    // The allowance is twice the file plus 1 MiB: a file of 10,000,000 bytes permits a peak of
    // 21,048,576. The peak is read before the main thread runs again, so memory used for posting
    // is not part of it.
    EXPECT_LE(peak, 2 * fileBytes + (1 << 20)) << "the log's file: " << fileBytes << " bytes";

    ASSERT_TRUE(waitForUploads(1));
    const auto sent = fnd::parseJson(service.requestsFor("/logs/adds").front().parts.at(2).content);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["logs"].size(), ::PageViewLog::kMaximumEntries);
    EXPECT_TRUE(testing_support::runUntil([] { return PageViewLogManager::fileString().empty(); }));
}

// The log file itself: bounded, and a line cut short by a crash costs only that line.
TEST(PageViewLogFile, PastItsBoundTheOldestEntriesGoFirst)
{
    const auto file = testing_support::tempDir() / "log.txt";
    ::PageViewLog log(file, 5);
    std::vector<fnd::Value> expected;
    // Twelve entries against a bound of five leave e7 to e11, which is why the expected list
    // starts at 7.
    for (int i = 0; i < 12; ++i) {
        log.append("e" + std::to_string(i));
        if (i >= 7)
            expected.emplace_back("e" + std::to_string(i));
    }
    EXPECT_EQ(log.entries(), expected);
    auto text = fnd::FileManager::defaultManager().textContents(file).value_or("");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << "the file is cut back too";

    ::PageViewLog reopened(file, 5);
    // A newly opened log must count the lines already in the file. If it started from zero, e12
    // would make six entries; instead e7 goes and e8 to e12 remain.
    reopened.append("e12");
    expected.erase(expected.begin());
    expected.emplace_back("e12");
    EXPECT_EQ(reopened.entries(), expected);
}

TEST(PageViewLogFile, ALastLineCutShortIsDroppedAndTheRestKept)
{
    const auto file = testing_support::tempDir() / "log.txt";
    auto& files = fnd::FileManager::defaultManager();
    // The third line lacks both its closing quote and its line end. Only that line may be lost,
    // and "c" must start a line of its own instead of joining the fragment. The file as a whole
    // still counts as readable, so nothing is set aside.
    ASSERT_TRUE(files.writeTextAtomically(file, "\"a\"\n\"b\"\n\"{\\\"crea"));
    ::PageViewLog log(file);
    log.append("c");
    EXPECT_EQ(log.entries(), (std::vector<fnd::Value> { "a", "b", "c" }));
    EXPECT_FALSE(files.fileExists(testing_support::tempDir() / "log-unreadable-1.txt"));
}

TEST(PageViewLogFile, RemovingSentEntriesTakesOneStoredEntryForEachAndKeepsTheRest)
{
    const auto file = testing_support::tempDir() / "log.txt";
    ::PageViewLog log(file);
    for (const char* entry : { "a", "b", "a", "c", "a", "b" })
        log.append(entry);
    ::PageViewLog::Taken sent;
    // The sent entries count as a twice, b three times and d once. Going through the stored a, b,
    // a, c, a, b from the oldest: the first two a's and both b's are taken, c was not sent, and
    // the third a stays because its count is used up. The unmatched d and b change nothing,
    // leaving c, a.
    for (const char* entry : { "a", "b", "a", "d", "b", "b" })
        sent.add(fnd::Value(entry));
    log.removeEntries(sent);
    EXPECT_EQ(log.entries(), (std::vector<fnd::Value> { "c", "a" }));
    // A second log opened on the same file shows that the removal reached the disk and not just
    // the first object's memory.
    EXPECT_EQ(::PageViewLog(file).entries(), (std::vector<fnd::Value> { "c", "a" }));
}

TEST_F(PageViewLog, ABehaviourRecordGoesAtOnceEnciphered)
{
    service.on("/behavior/record", loopback::Reply::success());
    // With the whole country as the located city, the record must carry no region name; the
    // comparison below would fail on the extra key. The user's number 42 has to come out as the
    // text "42".
    fnd::UserDefaults::standard().setObject("LOCATION_CITY_KEY", { { "cityCode", "100000" }, { "cityName", "全国" } });
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", 42 } });
    svc::CellularRadio::shared().setCarrier(svc::Carrier { "中国电信", "460", "03" });
    setNow(localTime(2024, 3, 10, 13, 5, 0));

    BehaviorRecord::logAdds("147");
    // No location is stored and the clock is not advanced, so the record must be sent without
    // waiting for a position or a timer.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/behavior/record").size() == 1; }));

    auto received = service.requestsFor("/behavior/record").front();
    EXPECT_TRUE(received.parameterWasEnciphered);
    ASSERT_TRUE(received.parameter);
    fnd::Value expected = {
        { "userId", "42" }, { "operateTime", "2024-03-10 13:05:00" }, { "times", "1" },
        { "deviceModel", fnd::Device::current().machineName() }, { "carrier", "中国电信" }, { "chnlCode", "aas" },
        { "type", "147" },
    };
    EXPECT_EQ((*received.parameter)["logs"], expected);
    EXPECT_EQ(received.header("Content-Type"), "application/json; encoding=utf-8");
}

TEST_F(PageViewLog, ABehaviourRecordNamesTheLocatedCity)
{
    fnd::UserDefaults::standard().setObject("LOCATION_CITY_KEY", { { "cityCode", "110000" }, { "cityName", "北京" } });
    // The time comes from the argument, not the clock. Without a signed-in user the id falls back
    // to "0", while a missing carrier drops its key, unlike a page-view entry, which keeps an
    // empty text.
    auto record = BehaviorRecord::build("146", localTime(2024, 3, 10, 0, 0, 1));
    EXPECT_EQ(record["regionName"], "北京");
    EXPECT_EQ(record["operateTime"], "2024-03-10 00:00:01");
    EXPECT_EQ(record["userId"], "0");
    EXPECT_FALSE(record.contains("carrier"));
}

TEST_F(PageViewLog, TheStatReportCarriesItsCodesAndTheSelectedCityAndGivesTheStatus)
{
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", 42 } });
    UserDataManager::sharedUserDataManager()->setNewCity({ { "cityCode", "4300000000" }, { "cityName", "重庆市" } });
    setNow(localTime(2024, 3, 10, 23, 59, 0));
    service.on("/behavior/record", loopback::Reply::success());
    auto sent = StatRequest::statWithFunCodeWithType(12, "3");
    // Polling with a zero wait lets the main thread keep running until the result is there.
    // Calling get() straight away would block it.
    ASSERT_TRUE(testing_support::runUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(sent.get(), 0);
    auto received = service.requestsFor("/behavior/record");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].parameterWasEnciphered);
    // This report differs from the behaviour record in its types: the time is a date only,
    // "funcCode" and "times" are numbers, and "regionCode" carries the selected city's name
    // instead of its code.
    fnd::Value expected = {
        { "userId", "42" }, { "operateTime", "2024-03-10" }, { "funcCode", 12 }, { "type", "3" },
        { "regionCode", "重庆市" }, { "times", 1 }, { "deviceModel", "iPhone" }, { "carrier", "Telvaro" },
        { "chnlCode", "aas" },
    };
    EXPECT_EQ((*received[0].parameter)["logs"], expected);

    // Signed out and without a selected city; a refusal gives its negated code and its text.
    fnd::UserDefaults::standard().removeObjectForKey("UserData");
    UserDataManager::sharedUserDataManager()->setNewCity(nullptr);
    service.on("/behavior/record", loopback::Reply::envelope(3001, "拒绝"));
    // Called directly, addLog returns the status itself: 0 would mean success, and the refusal
    // 3001 becomes -3001. The refusal's text is left in the shared user data manager, where
    // callers read it.
    EXPECT_EQ(StatRequest::addLog(fnd::Value { { "userId", "0" } }), -3001);
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->getErrMsg(), "拒绝");
    sent = StatRequest::statWithFunCodeWithType(5, "1");
    ASSERT_TRUE(testing_support::runUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(sent.get(), -3001);
    // The direct call above also posted to this method, so the last request is the one that
    // belongs to the second report. Its user falls back to "0" and its region to the whole
    // country.
    const auto last = service.requestsFor("/behavior/record").back().parameter.value_or(fnd::Value())["logs"];
    EXPECT_EQ(last["userId"], "0");
    EXPECT_EQ(last["regionCode"], "全国");
}

TEST_F(PageViewLog, AShareEventIsPostedPlainAndCallsNeitherBlock)
{
    service.on("/logs/share", loopback::Reply::success());
    bool called = false;
    fnd::Value parameter = { { "channel", "wechat" }, { "userId", "42" } };
    ShareStatic::shareStaticSuccessFailed(parameter, [&] { called = true; }, [&] { called = true; });
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/logs/share").size() == 1; }));
    // The reply is a success, so a success block would run only once it is handled. Settling gives
    // it that chance; checking the flag right after the request arrived would prove nothing.
    settle();
    auto received = service.requestsFor("/logs/share").front();
    EXPECT_FALSE(received.parameterWasEnciphered);
    EXPECT_EQ(received.parameter, parameter);
    EXPECT_FALSE(called);
}

} // namespace
