#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The client's settings: the service and web roots, the cipher key, the envelope's fixed
// authorisation values and the outside components' application ids and secrets. Read from
// "config.json" in the application package; each key can be overridden by an environment
// variable JOBCLIENT_<KEY IN UPPER SNAKE CASE> (JOBCLIENT_SERVICE_ROOT, JOBCLIENT_CIPHER_KEY ...).
// Values are secrets as a rule: never log or show them.
class AppConfig {
public:
    // "" when neither the environment nor the package has the key.
    static std::string value(std::string_view key);

    static std::string serviceRoot() { return value("serviceRoot"); }
    static std::string webRoot() { return value("webRoot"); }
    static std::string cipherKey() { return value("cipherKey"); }
    static std::string authKey() { return value("authKey"); }
    static std::string timeStamp() { return value("timeStamp"); }
    // "replyLimitBytes": the most bytes a reply may have; 0 when unset or not a whole number.
    static std::uint64_t replyLimitBytes();

    // "serviceRoot" -> "JOBCLIENT_SERVICE_ROOT".
    static std::string environmentName(std::string_view key);
};
