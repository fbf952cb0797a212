/*
 * Tests how network traffic is recorded as rows of networkflow, grouped by hour and uploaded. An
 * exchange enters through ProtocolBase, is stamped from the virtual clock and the simulated
 * device, network and radio, and is read back through SQLiteUtil. StatRequest then sends the
 * groups of earlier hours to the loopback service, whose answer decides whether their rows are
 * deleted. The tests depend on shared state, so the clock and the network status must be set
 * before an exchange is recorded. The measure of uploaded bytes and the display of sizes are
 * tested without a database.
 */
#include "core/UserDataManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/CellularRadio.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "store/NetworkFlow.h"
#include "store/StatRequest.h"
#include "tests/store/StoreFixture.h"

#include <map>
#include <set>
#include <thread>

using namespace store_testing;

namespace {

using Status = net::Reachability::Status;

// A row of networkflow as text, "NULL" for NULL.
struct Row {
    // An empty text and NULL stay apart here: an exchange on a system before 7 stores "" as its
    // netType, an offline one stores NULL.
    std::string recordTime, netType, upBytes, downBytes, carrier, moduleCode, ip, sortTime;
};

std::string shown(const std::optional<std::string>& value)
{
    return value.value_or("NULL");
}

// Gives each test an open, empty traffic table and a running loopback service.
class Traffic : public StoreServiceTest {
protected:
    void SetUp() override
    {
        // This must come first: it writes the package, and startDatabase() takes its job.db from
        // there.
        StoreServiceTest::SetUp();
        startDatabase(); // lays the packaged job.db, which holds the traffic table, into Documents
        ASSERT_TRUE(SQLiteUtil::sharedInstance().openDataBase());
    }

    // A failed read gives an empty list, just as an empty table does, so tests check the size
    // before they index a row.
    static std::vector<Row> rows()
    {
        std::vector<Row> list;
        for (const auto& flow : SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {})) {
            list.push_back({ shown(flow.recordTime()), shown(flow.netType()), shown(flow.upBytes()),
                             shown(flow.downBytes()), shown(flow.carrier()), shown(flow.moduleCode()),
                             shown(flow.ip()), shown(flow.sortTime()) });
        }
        return list;
    }

    // Records one exchange at the given local time.
    static void recordAt(fnd::Date when, std::uint64_t up, std::uint64_t down)
    {
        // The row takes its time from the virtual clock, so the clock is set first. It stays at
        // that time after the call, and a later exchange gets the same stamp unless the clock is
        // moved.
        setNow(when);
        ProtocolBase::requestBytesDownload(up, down);
    }
};

TEST_F(Traffic, EachExchangeIsStampedWithItsNetworkAndCarrier)
{
    struct Case {
        const char* name;
        Status status;
        const char* systemVersion;
        std::optional<std::string> carrierName;
        std::optional<std::string> technology;
        const char* netType;
        const char* carrier;
    };
    // LTE gives "4g" for an unlisted carrier too, while HSDPA gives "3g" for the listed one and
    // NULL for the unlisted one. On a cellular network an unlisted or absent carrier falls back to
    // "ct". Wi-Fi and offline rows have no carrier even though the radio reports one, and a system
    // before 7 gives empty texts instead of NULL.
    const Case cases[] = {
        { "wifi", Status::ReachableViaWiFi, "8.0", "Telvaro", svc::kRadioAccessTechnologyLTE, "wifi", "NULL" },
        { "offline", Status::NotReachable, "8.0", "Telvaro", svc::kRadioAccessTechnologyLTE, "NULL", "NULL" },
        { "lte, any carrier", Status::ReachableViaWWAN, "8.0", "Somewhere Mobile", svc::kRadioAccessTechnologyLTE, "4g", "ct" },
        { "hsdpa, listed", Status::ReachableViaWWAN, "8.0", "中国联通", svc::kRadioAccessTechnologyHSDPA, "3g", "cu" },
        { "hsdpa, unlisted", Status::ReachableViaWWAN, "8.0", "Somewhere Mobile", svc::kRadioAccessTechnologyHSDPA, "NULL", "ct" },
        { "gprs, listed", Status::ReachableViaWWAN, "7.0", "Telvaro", svc::kRadioAccessTechnologyGPRS, "2g", "tv" },
        { "gprs, 电信", Status::ReachableViaWWAN, "9.1", "中国电信", svc::kRadioAccessTechnologyGPRS, "2g", "ct" },
        { "other technology", Status::ReachableViaWWAN, "8.0", "Telvaro", "CTRadioAccessTechnologyEdge", "NULL", "tv" },
        { "no sim", Status::ReachableViaWWAN, "8.0", std::nullopt, std::nullopt, "NULL", "ct" },
        { "before 7", Status::ReachableViaWWAN, "6.1", "Telvaro", svc::kRadioAccessTechnologyLTE, "", "" },
    };
    // One fixed time serves all cases: recordTime keeps the seconds, sortTime is the same time cut
    // to its hour, so 13:05:09 gives "2024-03-10 13".
    setNow(localTime(2024, 3, 10, 13, 5, 9));
    for (const auto& c : cases) {
        net::Reachability::internet().setStatus(c.status);
        fnd::Device::current().setSystemVersion(c.systemVersion);
        auto& radio = svc::CellularRadio::shared();
        radio.setCarrier(c.carrierName ? std::optional(svc::Carrier { *c.carrierName, "460", "01" }) : std::nullopt);
        radio.setRadioAccessTechnology(c.technology);
        ProtocolBase::requestBytesDownload(1234, 56);
        auto stored = rows();
        ASSERT_FALSE(stored.empty()) << c.name;
        // Rows pile up over the cases, so the last one belongs to the case at hand.
        const auto& row = stored.back();
        EXPECT_EQ(row.netType, c.netType) << c.name;
        EXPECT_EQ(row.carrier, c.carrier) << c.name;
        EXPECT_EQ(row.upBytes, "1234") << c.name;
        EXPECT_EQ(row.downBytes, "56") << c.name;
        EXPECT_EQ(row.recordTime, "2024-03-10 13:05:09") << c.name;
        EXPECT_EQ(row.sortTime, "2024-03-10 13") << c.name;
        EXPECT_EQ(row.moduleCode, "NULL") << c.name;
        EXPECT_EQ(row.ip, "NULL") << c.name;
    }
    // No case may drop its row, not even the offline one.
    EXPECT_EQ(rows().size(), std::size(cases));
}

TEST_F(Traffic, AFailedBlockingCallRecordsWhatItSentAndNothingReceived)
{
    net::Reachability::internet().setStatus(Status::NotReachable);
    auto body = RequestEnvelope::body("/job/search", RequestEnvelope::encipheredParameter({ { "keyWord", "java" } }));
    auto protocol = ProtocolBase::postWithLinkPathReqBody("http://127.0.0.1:9", body);
    protocol->syncPost();
    ASSERT_TRUE(protocol->error());
    // The blocking call and this one together leave a single row, as the size check below shows; a
    // second row would count the sent bytes twice.
    protocol->recordTraffic();

    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].upBytes, std::to_string(ProtocolBase::uploadMeasure(body)));
    EXPECT_NE(stored[0].upBytes, "0");
    EXPECT_EQ(stored[0].downBytes, "0");
    EXPECT_EQ(stored[0].netType, "NULL");
    EXPECT_EQ(stored[0].carrier, "NULL");
}

// The upload measure is the archive's length, also where an earlier body of the same method
// and enciphered length was measured: across the lengths where a binary property list writes
// a length or an offset wider, and for bodies the shortcut must leave to the archive.
TEST(UploadMeasure, IsTheArchivesLengthWhateverWasMeasuredBefore)
{
    // Built by hand instead of through RequestEnvelope, so that the length of the cipher text can
    // be chosen exactly.
    auto body = [](const std::string& method, const std::string& cipher) {
        return fnd::Value { { "servReqInfo", { { "intVer", "v1.0.0" }, { "method", method } } },
                            { "parameter", { { "json", cipher } } } };
    };
    // The reference archives the whole body each time, so it can't be affected by what
    // uploadMeasure() saw earlier.
    auto archiveLength = [](const fnd::Value& sent) {
        return fnd::KeyedArchiver::archivedData(sent, "mobileReqBody").size();
    };
    // The second method isn't ASCII, which a binary property list stores as two-byte units; the
    // third is too long for its length to fit in one byte.
    for (const std::string& method : { std::string("/job/search"), std::string("/职位"), std::string(300, 'm') }) {
        // The prefix "sec-" adds four characters. Length 10 gives 14, the longest count that fits
        // in the marker byte of a binary property list, and 11 gives 15, which needs a separate
        // integer. Length 70000 gives 70004, past the 65535 that two bytes can hold.
        for (std::size_t length : { 0u, 1u, 10u, 11u, 12u, 13u, 14u, 15u, 100u, 160u, 200u, 254u, 255u, 256u, 300u, 70000u }) {
            // Both bodies have the same method and cipher length but different text, so the second
            // is measured when the first could already serve as a shortcut. At length 0 the two
            // are equal.
            const auto first = body(method, "sec-" + std::string(length, 'A'));
            const auto second = body(method, "sec-" + std::string(length, 'z'));
            EXPECT_EQ(ProtocolBase::uploadMeasure(first), archiveLength(first)) << method << " " << length;
            EXPECT_EQ(ProtocolBase::uploadMeasure(second), archiveLength(second)) << method << " " << length;
        }
    }
    // The same lengths, where texts repeat or are not ASCII: stored once or twice as wide.
    const fnd::Value others[] = {
        body("/job/search", "sec-" + std::string(14, 'A')),
        body("/job/search", "sec-ABCDEFGHIJ\xE4\xB8\xAD"),
        body("sec-AAAAAAAAAAAAAA", "sec-" + std::string(14, 'A')),
        body("/job/search", "v1.0.0"),
        body("/job/search", "/job/search"),
        fnd::Value { { "servReqInfo", { { "intVer", "v1.0.0" }, { "method", "/job/search" } } } },
        fnd::Value { { "parameter", { { "json", "sec-" + std::string(14, 'A') } } },
                     { "servReqInfo", { { "intVer", "v1.0.0" }, { "method", "/job/search" } } } },
    };
    // The text that ends in a Chinese character has 17 bytes, as many as the ASCII text of length
    // 13 measured above, but only 15 characters, and these take two bytes each in the archive. A
    // shortcut that went by byte length alone would get it wrong.
    for (const auto& sent : others)
        EXPECT_EQ(ProtocolBase::uploadMeasure(sent), archiveLength(sent)) << fnd::jsonText(sent);
}

TEST_F(Traffic, TextsWithQuotesAreStoredIntact)
{
    NetWorkForFlow flow;
    flow.setRecordTime("2024-03-10 10:00:00");
    // Pasted into a statement, this text would close the literal and drop the table. It must
    // arrive as plain data, and so must the quoted type in the query below.
    flow.setCarrier("O'Brien Telecom'); DROP TABLE networkflow; --");
    flow.setNetType("'wifi'");
    EXPECT_GT(SQLiteUtil::sharedInstance().insertToNetworkFlowTable(flow), 0);

    auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].carrier, "O'Brien Telecom'); DROP TABLE networkflow; --");
    auto sums = SQLiteUtil::sharedInstance().getNetworkFlowWithType("'wifi'");
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->size(), 1u);
}

TEST_F(Traffic, ExchangesOfOneHourNetworkAndCarrierMakeOneGroupOfTheEarlierHours)
{
    // The earliest exchange of the hour is recorded second, so the group's time of 10:05:07 shows
    // that the minimum is taken and not the first row inserted. The three Wi-Fi rows sum to 300 +
    // 100 + 200 = 600 up and 6000 down.
    recordAt(localTime(2024, 3, 10, 10, 40), 300, 3000);
    recordAt(localTime(2024, 3, 10, 10, 5, 7), 100, 1000);
    recordAt(localTime(2024, 3, 10, 10, 20), 200, 2000);
    recordAt(localTime(2024, 3, 10, 9, 59, 59), 1, 2);
    net::Reachability::internet().setStatus(Status::NotReachable);
    recordAt(localTime(2024, 3, 10, 10, 30), 5, 0);
    net::Reachability::internet().setStatus(Status::ReachableViaWiFi);
    recordAt(localTime(2024, 3, 10, 11, 0), 7, 7); // the current hour: not yet

    setNow(localTime(2024, 3, 10, 11, 30));
    auto& store = SQLiteUtil::sharedInstance();
    // The cut-off is the start of the current hour, 11:00:00 at 11:30. A row stamped exactly
    // 11:00:00 isn't before it and stays out of the groups.
    auto cutOff = store.currentCutOff();
    ASSERT_TRUE(cutOff);
    EXPECT_EQ(cutOff->recordTimeBefore, "2024-03-10 11:00:00");
    auto groups = store.getNetworkFlowGroupBy(*cutOff);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 3u);
    // The groups are found by content because their order isn't assumed. The pointers lead into
    // the vector, which has to outlive them.
    const NetWorkForFlow* tenOClockWifi = nullptr;
    const NetWorkForFlow* offline = nullptr;
    for (const auto& group : *groups) {
        if (group.recordTime() == "2024-03-10 10:05:07")
            tenOClockWifi = &group;
        // A NULL network type or carrier reads as "" in a group, unlike in the single rows.
        if (group.netType() == "")
            offline = &group;
        EXPECT_FALSE(group.sortTime());
    }
    ASSERT_TRUE(tenOClockWifi);
    EXPECT_EQ(tenOClockWifi->netType(), "wifi");
    EXPECT_EQ(tenOClockWifi->carrier(), "");
    EXPECT_EQ(tenOClockWifi->uploadTotal(), "600");
    EXPECT_EQ(tenOClockWifi->downloadTotal(), "6000");
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->uploadTotal(), "5");
    EXPECT_EQ(offline->recordTime(), "2024-03-10 10:30:00");

    // The result isn't a count of rows: it is 1 although five of the six rows go.
    EXPECT_EQ(store.deleteNetworkFlow(*cutOff), 1);
    auto left = rows();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].recordTime, "2024-03-10 11:00:00");
}

TEST_F(Traffic, NoRowsBeforeTheCutOffGiveNoGroups)
{
    setNow(localTime(2024, 3, 10, 11, 30));
    auto& store = SQLiteUtil::sharedInstance();
    // With nothing to group the result is empty, not a vector of size zero. The same holds below,
    // where the only row belongs to the current hour.
    EXPECT_FALSE(store.getNetworkFlowGroupBy(*store.currentCutOff()));
    ProtocolBase::requestBytesDownload(1, 1);
    EXPECT_FALSE(store.getNetworkFlowGroupBy(*store.currentCutOff()));
}

TEST_F(Traffic, RecordingsFromManyThreadsAreAllStored)
{
    constexpr int kThreads = 4;
    constexpr int kRecordings = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, since the loop changes it while the threads run.
        // It is recorded as the upload size, which lets the check below count 50 rows for each
        // thread.
        threads.emplace_back([t] {
            for (int i = 0; i < kRecordings; ++i)
                ProtocolBase::requestBytesDownload(static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(i));
        });
    }
    // The main thread writes the other tables meanwhile, through its own connection.
    startDatabase();
    // All threads must be joined before the rows are read, or late recordings would be missing;
    // destroying a joinable std::thread would also end the program.
    for (auto& thread : threads)
        thread.join();

    auto stored = rows();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kThreads * kRecordings));
    std::map<std::string, int> perThread;
    for (const auto& row : stored)
        ++perThread[row.upBytes];
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(perThread[std::to_string(t)], kRecordings);
}

TEST_F(Traffic, WithoutTheTableEveryStatementFailsQuietly)
{
    auto db = documentsDatabase();
    // The table is dropped through a second connection while the store's own stays open, so the
    // failures below come from the missing table. Inserts report -1 and reads an empty result.
    ASSERT_TRUE(db->executeUpdate("DROP TABLE networkflow"));
    auto& store = SQLiteUtil::sharedInstance();
    EXPECT_EQ(store.insertToNetworkFlowTable(NetWorkForFlow {}), -1);
    EXPECT_FALSE(store.getNetworkFlow());
    EXPECT_FALSE(store.currentCutOff());
    store.closeDataBase();
    EXPECT_EQ(store.exec("DELETE FROM networkflow"), -1);
    // This query needs no table, so its failure comes from the closed connection.
    EXPECT_FALSE(store.forEachRow("SELECT 1", {}, [](const SQLiteRow&) {}));
}

TEST(NetworkFlowNames, SizesReadInTheirUnit)
{
    // Units change at powers of 1024, and each larger one shows one more decimal: 1536 / 1024
    // gives "1.5KB", then two places for MB and three for GB.
    EXPECT_EQ(NetworkFlow::bytesToAvaiUnit(0), "0B");
    EXPECT_EQ(NetworkFlow::bytesToAvaiUnit(1023), "1023B");
    EXPECT_EQ(NetworkFlow::bytesToAvaiUnit(1536), "1.5KB");
    EXPECT_EQ(NetworkFlow::bytesToAvaiUnit(1048576), "1.00MB");
    EXPECT_EQ(NetworkFlow::bytesToAvaiUnit(1073741824), "1.000GB");
}

// Adds rows on both sides of the cut-off for the tests of StatRequest.
class TrafficUpload : public Traffic {
protected:
    // Two earlier-hour groups and one exchange of the current hour.
    void recordThreeHours()
    {
        recordAt(localTime(2024, 3, 10, 9, 15), 10, 100);
        recordAt(localTime(2024, 3, 10, 10, 15), 20, 200);
        recordAt(localTime(2024, 3, 10, 11, 1), 30, 300);
        setNow(localTime(2024, 3, 10, 11, 30));
    }
};

TEST_F(TrafficUpload, WithoutAGroupNothingIsSent)
{
    setNow(localTime(2024, 3, 10, 11, 30));
    ProtocolBase::requestBytesDownload(1, 1); // the current hour only
    // Without a group not even the start record goes out.
    StatRequest::uploadFlow();
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(TrafficUpload, TheStartRecordCarriesTheDeviceAndTheFirstGroup)
{
    service.on("/app/load", loopback::Reply::success());
    service.on("/stream/collect", loopback::Reply::envelope(3001, "later"));
    recordThreeHours();
    StatRequest::uploadFlow();

    auto loads = service.requestsFor("/app/load");
    ASSERT_EQ(loads.size(), 1u);
    const auto& load = loads[0];
    const auto& serviceInfo = (*load.envelope)["mobileReqBody"]["servReqInfo"];
    EXPECT_EQ(serviceInfo["testFlag"], "0");
    EXPECT_EQ(serviceInfo["intVer"], "v1.0.0");
    ASSERT_TRUE(load.parameterWasEnciphered);
    ASSERT_TRUE(load.parameter);
    fnd::Value expected = {
        { "deviceType", "iPhone" }, { "deviceModel", "iPhone" }, { "osId", "iOS" }, { "osVer", "8.0" },
        { "imei", fnd::Device::current().identifierForVendor() }, { "imsi", "" }, { "iccid", "" },
        { "brand", "iPhone" }, { "carrier", "" }, { "netType", "wifi" }, { "mac", "" }, { "phoneNo", "" },
        { "pkgBrand", "" }, { "firstLoad", "1" }, { "verChkFlag", "" },
    };
    // The loop below looks only at expected keys, so the size check is what catches an extra one.
    EXPECT_EQ(load.parameter->size(), 15u);
    for (const auto& [key, value] : expected.items())
        EXPECT_EQ((*load.parameter)[key], value) << key;
}

TEST_F(TrafficUpload, FirstLoadIsOneUntilTheGuideLeftItsMarker)
{
    service.on("/app/load", loopback::Reply::success());
    struct Case {
        std::optional<fnd::Value> marker;
        const char* firstLoad;
    };
    // An empty marker counts like a missing one and gives "1"; the text "1" and the boolean true
    // both give "0".
    const Case cases[] = { { std::nullopt, "1" }, { fnd::Value(""), "1" }, { fnd::Value("1"), "0" }, { fnd::Value(true), "0" } };
    for (const auto& c : cases) {
        if (c.marker)
            fnd::UserDefaults::standard().setObject("userFirstLogV3.2.0", *c.marker);
        else
            fnd::UserDefaults::standard().removeObjectForKey("userFirstLogV3.2.0");
        // Forgets the previous case's request, so that lastRequest() can't return it if nothing is
        // sent this time.
        service.clearRequests();
        StatRequest::StartRecord(NetWorkForFlow {});
        auto load = service.lastRequest();
        ASSERT_TRUE(load && load->parameter);
        EXPECT_EQ((*load->parameter)["firstLoad"], c.firstLoad);
    }
}

// Any answer other than acceptance must keep the rows for a later try. The upload's own exchange
// adds no row, which is why four remain and not five.
TEST_F(TrafficUpload, ARefusedUploadDeletesNothing)
{
    service.on("/app/load", loopback::Reply::success());
    service.on("/stream/collect", loopback::Reply::envelope(3001, "later"));
    recordThreeHours();
    StatRequest::uploadFlow();

    auto uploads = service.requestsFor("/stream/collect");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_TRUE(uploads[0].parameter);
    EXPECT_EQ((*uploads[0].parameter)["locationCode"], ""); // no city selected
    EXPECT_EQ(rows().size(), 4u); // the three and the start record's own exchange
}

TEST_F(TrafficUpload, AnAcceptedUploadDeletesTheRowsSentAndNoneRecordedMeanwhile)
{
    auto session = UserDataManager::sharedUserDataManager();
    session->setSelectCityData({ { "cityCode", "110000" }, { "cityName", "北京" } });
    service.on("/app/load", loopback::Reply::success());
    // The handler runs while the client waits for its answer, after the groups were read and
    // before their rows are deleted. The late row's 09:30 lies before the 11:00 cut-off, so a
    // deletion by time alone would lose it unsent.
    service.on("/stream/collect", [](const loopback::ReceivedRequest&) {
        // A row stamped with an earlier hour that arrives while the upload is under way.
        NetWorkForFlow late;
        late.setRecordTime("2024-03-10 09:30:00");
        late.setUpBytes("99");
        SQLiteUtil::sharedInstance().insertToNetworkFlowTable(late);
        return loopback::Reply::envelope(2000, "ok");
    });
    recordThreeHours();
    StatRequest::uploadFlow();

    auto uploads = service.requestsFor("/stream/collect");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_TRUE(uploads[0].parameter);
    const auto& parameter = *uploads[0].parameter;
    // The user data object is shared by the whole program, so the city is cleared again to keep it
    // out of later tests.
    session->setSelectCityData(nullptr);
    EXPECT_EQ(parameter["locationCode"], "110000");
    EXPECT_EQ(parameter["locationName"], "北京");
    EXPECT_EQ(parameter["deviceType"], "iPhone");
    ASSERT_EQ(parameter["logs"].size(), 2u);
    // In the upload a NULL moduleCode becomes "all", a NULL ip or carrier becomes "", and the byte
    // fields hold the group's totals.
    fnd::Value nine = { { "moduleCode", "all" }, { "netType", "wifi" }, { "carrier", "" }, { "ip", "" },
                        { "upBytes", "10" }, { "downBytes", "100" }, { "recordTime", "2024-03-10 09:15:00" } };
    // Either order of the two groups is accepted.
    EXPECT_TRUE(parameter["logs"][0] == nine || parameter["logs"][1] == nine) << parameter["logs"].dump();

    std::set<std::string> left;
    for (const auto& row : rows())
        left.insert(row.recordTime);
    EXPECT_EQ(left, (std::set<std::string> {
                        "2024-03-10 09:30:00", // recorded while the upload was under way
                        "2024-03-10 11:01:00", // the current hour
                        "2024-03-10 11:30:00", // the start record's own exchange
                    }));
}

} // namespace
