#pragma once

#include "tools/loopback/ParameterDecipher.h"
#include "tools/loopback/ReceivedRequest.h"

#include <string>
#include <string_view>

namespace loopback {

// What the service makes of a request's body: the parts of a multipart body, the fields of a
// form, and the request envelope with its parameter deciphered. Safe from several threads.
class RequestReader {
public:
    // REQUIRES: the key text has at least 24 bytes, else no parameter deciphers.
    explicit RequestReader(std::string cipherKey);

    // Fills the body's readings of `received` (parts, formFields, envelope, serviceMethod,
    // parameter and its marks) from its body as `contentType` describes it.
    void readBody(ReceivedRequest& received, std::string_view contentType) const;

private:
    void readEnvelope(ReceivedRequest& received, const std::string& text) const;

    ParameterDecipher decipher_;
};

} // namespace loopback
