#pragma once

#include <string>
#include <string_view>

// The parameter cipher: triple-DES (encrypt-decrypt-encrypt with three 8-byte keys), ECB mode,
// PKCS#7 padding, keyed by the first 24 characters of the configured cipher key text.
class SecretyCode {
public:
    enum Operation { Encrypt = 0, Decrypt = 1 };

    // Encrypt: "sec-" + standard Base64 (no line breaks) of the cipher text of `text`'s UTF-8 bytes.
    // Decrypt: the plain text of such a result (with or without "sec-"); "" when it does not decipher.
    static std::string TripleDESEncryptOrDecrypt(std::string_view text, int operation);
    // The same with an explicit key text (only its first 24 characters count; a shorter key is
    // filled with zero bytes).
    static std::string TripleDESWithKey(std::string_view text, int operation, std::string_view keyText);

    // 32 upper-case hexadecimal digits of the MD5 digest of `text`'s UTF-8 bytes.
    static std::string md5(std::string_view text);
};
