#include "platform/services/Analytics.h"
#include "platform/services/CellularRadio.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/QQPlatform.h"
#include "platform/services/SocialShare.h"
#include "platform/services/StandIns.h"
#include "platform/services/TelephonyNetworkInfo.h"

#include <gtest/gtest.h>

namespace {

class DeviceServicesTest : public testing::Test {
protected:
    void SetUp() override { svc::resetStandIns(); }
    void TearDown() override { svc::resetStandIns(); }
};

TEST_F(DeviceServicesTest, TelephonyReportsWhatTheRadioPlays)
{
    svc::TelephonyNetworkInfo info;
    EXPECT_FALSE(info.subscriberCellularProvider()); // no SIM
    EXPECT_FALSE(info.currentRadioAccessTechnology());

    svc::CellularRadio::shared().setCarrier(svc::Carrier{"中国联通", "460", "01"});
    svc::CellularRadio::shared().setRadioAccessTechnology(svc::kRadioAccessTechnologyHSDPA);
    EXPECT_EQ(info.subscriberCellularProvider(), (svc::Carrier{"中国联通", "460", "01"}));
    EXPECT_EQ(info.currentRadioAccessTechnology(), "CTRadioAccessTechnologyHSDPA");
    // Two reads before the carrier is set and two after it make 4. Playing values into the radio
    // is no query, and the info object asks again at each read, which is why the same object sees
    // the new carrier.
    EXPECT_EQ(svc::CellularRadio::shared().queryCount(), 4u);
}

TEST_F(DeviceServicesTest, AnalyticsRecordsItsSetUpAndChecksItsKeyWithoutShowingIt)
{
    auto& analytics = svc::Analytics::shared();
    analytics.setAppVersion("3.2.0");
    analytics.startWithAppkey("0123456789abcdef01234567", svc::Analytics::ReportPolicy::RealTime, std::nullopt);
    analytics.updateOnlineConfig();

    EXPECT_TRUE(analytics.isStarted());
    EXPECT_EQ(analytics.appVersion(), "3.2.0");
    EXPECT_EQ(analytics.reportPolicy(), svc::Analytics::ReportPolicy::RealTime);
    EXPECT_EQ(analytics.channelId(), std::nullopt);
    EXPECT_EQ(analytics.onlineConfigUpdateCount(), 1u);
    EXPECT_TRUE(analytics.appKeyMatches("0123456789abcdef01234567"));
    // The first wrong key differs in its last character and the next one is a character short, so
    // neither a near match nor a mere prefix may pass.
    EXPECT_FALSE(analytics.appKeyMatches("0123456789abcdef01234568"));
    EXPECT_FALSE(analytics.appKeyMatches("0123456789abcdef0123456"));
}

TEST_F(DeviceServicesTest, CrashReporterRecordsItsStart)
{
    EXPECT_FALSE(svc::CrashReporter::shared().isStarted());
    svc::CrashReporter::shared().startWithAppId("900012345");
    EXPECT_TRUE(svc::CrashReporter::shared().isStarted());
    EXPECT_EQ(svc::CrashReporter::shared().appId(), "900012345");
}

TEST_F(DeviceServicesTest, EachComponentTakesOnlyItsOwnAddresses)
{
    auto& share = svc::SocialShare::shared();
    share.setAppKey("0123456789abcdef01234567");
    share.setWeChatAppId("wx0123456789abcdef", "0123456789abcdef0123456789abcdef", "http://m.example.test");
    svc::QQPlatform::shared().setAppId("100200300");
    struct Case {
        const char* url;
        bool share;
        bool qq;
    };
    // The refused identifiers differ from the configured ones in the last character alone. The
    // plain share link is refused too, although it was handed to setWeChatAppId: a component goes
    // by its own scheme.
    const Case cases[] = {
        {"wx0123456789abcdef://oauth?code=1", true, false},
        {"wx0123456789abcdee://oauth?code=1", false, false},
        {"tencent100200300://qzapp/mqzone/0", false, true},
        {"tencent100200301://qzapp/mqzone/0", false, false},
        {"http://m.example.test", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(share.handleOpenURL(c.url), c.share) << c.url;
        EXPECT_EQ(svc::QQPlatform::shared().handleOpenURL(c.url), c.qq) << c.url;
    }
    // Refused addresses are counted as well: five were handed over and one was accepted.
    EXPECT_EQ(share.openedURLCount(), std::size(cases));
    EXPECT_EQ(share.weChatAppId(), "wx0123456789abcdef");
    EXPECT_TRUE(share.weChatAppSecretMatches("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(share.appKeyMatches("0123456789abcdef01234567"));
    EXPECT_EQ(share.shareURL(), "http://m.example.test");
    share.applicationDidBecomeActive();
    EXPECT_EQ(share.becameActiveCount(), 1u);

    // The reset empties the same shared object, so the reference stays usable. With the WeChat id
    // forgotten, an address of the scheme accepted above is now refused.
    svc::resetStandIns();
    EXPECT_TRUE(share.openedURLs().empty());
    EXPECT_FALSE(share.appKeyMatches("0123456789abcdef01234567"));
    EXPECT_FALSE(share.handleOpenURL("wx0123456789abcdef://oauth"));
}

} // namespace
