/*
 * Writes the config and Info.plist of a test's package from fixed defaults and the caller's
 * overrides, then sets the main bundle's path to that folder. The files have to be in place before
 * the path is set.
 */
#include "tests/support/ClientPackage.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

void writeClientPackage(const fnd::Value& overrides)
{
    fnd::Value config = {
        { "serviceRoot", "http://127.0.0.1:9" },
        { "webRoot", "http://127.0.0.1:9" },
        { "cipherKey", kTestCipherKey },
        { "authKey", "0123456789abcdef0123456789abcdef" },
        { "timeStamp", "20150310120000" },
        { "crashReporterAppId", "test-crash-id" },
        { "analyticsAppKey", "test-analytics-key" },
        { "weChatAppId", "wxtest" },
        { "weChatAppSecret", "test-wechat-secret" },
        { "shareLink", "http://127.0.0.1:9/share" },
        { "qqAppId", "100000001" },
    };
    // Overrides are applied last, so they win over the defaults: a test that passes "serviceRoot"
    // reaches its loopback service, while "webRoot" keeps its default. A key without a default is
    // added.
    for (auto& [key, value] : overrides.items())
        config[key] = value;
    auto& files = fnd::FileManager::defaultManager();
    files.writeTextAtomically(packageDir() / "config.json", fnd::jsonText(config, true));
    fnd::Value info = {
        { "CFBundleIdentifier", "com.example.jobclient" },
        { "CFBundleVersion", "320" },
        { "CFBundleShortVersionString", "3.2.0" },
    };
    files.writeAtomically(packageDir() / "Info.plist", fnd::writePropertyList(info, fnd::PlistFormat::Xml));
    // The package was read before the files were there.
    fnd::Bundle::setMainPath(packageDir());
}

} // namespace testing_support
