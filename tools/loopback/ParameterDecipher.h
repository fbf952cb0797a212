#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace loopback {

// Reverses the client's parameter cipher: "sec-" + Base64 of triple-DES (ECB, PKCS#7 padding)
// under the first 24 bytes of the key text.
class ParameterDecipher {
public:
    // REQUIRES: the key text has at least 24 bytes, else nothing deciphers.
    explicit ParameterDecipher(std::string keyText);

    // The plain text of `cipherText` ("sec-..."); nothing when it is not in that form, not
    // Base64, or does not decrypt under the key.
    std::optional<std::string> decipher(std::string_view cipherText) const;

private:
    std::string key_; // the 24 key bytes
};

} // namespace loopback
