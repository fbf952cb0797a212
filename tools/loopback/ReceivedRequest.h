#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loopback {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart body, in the order it arrived.
struct Part {
    std::string name;
    std::optional<std::string> fileName; // present for file parts
    std::string contentType;
    std::string content;
};

// What the service received: one HTTP request and what it could make of it.
struct ReceivedRequest {
    std::string httpMethod;
    std::string path;      // the URL path, "/" for the service root
    std::string query;
    Fields headers;        // names as sent; transport details of the server left out
    std::string body;      // the raw bytes as received

    // The request envelope, from a JSON body or from a multipart part or form field "json".
    std::optional<fnd::Value> envelope;
    std::string serviceMethod; // mobileReqBody.servReqInfo.method, "" without an envelope
    // The parameter as the service reads it: deciphered when it came as {"json": "sec-..."},
    // else the plain object; absent when there was none or it could not be deciphered.
    std::optional<fnd::Value> parameter;
    bool parameterWasEnciphered = false;
    bool decipherFailed = false;

    std::vector<Part> parts;  // multipart bodies
    Fields formFields;        // URL-encoded bodies, in the order sent
    bool handled = false;     // false when no handler answered it

    // The first header of that name (names compare without case).
    std::optional<std::string> header(std::string_view name) const;
    const Part* part(std::string_view name) const;
};

} // namespace loopback
