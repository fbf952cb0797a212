/*
 * Turns an enciphered parameter text back into plain text. The constructor keeps the key bytes
 * once; a decipher() call then checks the prefix, strips it, decodes the Base64 and runs OpenSSL's
 * decryption with a context of its own, so calls share nothing but the unchanging key. A failure
 * at any of these steps comes back as an empty optional, without telling which step it was.
 */
#include "tools/loopback/ParameterDecipher.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace loopback {

namespace {

constexpr std::size_t kKeyBytes = 24;
constexpr std::string_view kPrefix = "sec-";

std::optional<std::vector<unsigned char>> base64Decode(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    // Twelve characters ending in one "=" give 9 written bytes, and 8 remain: one cipher block.
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

} // namespace

// A shorter key is stored as an empty string, which the size check in decipher() then refuses.
ParameterDecipher::ParameterDecipher(std::string keyText)
    : key_(keyText.size() >= kKeyBytes ? keyText.substr(0, kKeyBytes) : std::string())
{
}

std::optional<std::string> ParameterDecipher::decipher(std::string_view cipherText) const
{
    if (key_.size() != kKeyBytes || !cipherText.starts_with(kPrefix))
        return std::nullopt;
    auto bytes = base64Decode(cipherText.substr(kPrefix.size()));
    if (!bytes || bytes->empty() || bytes->size() % 8 != 0)
        return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    if (!context
        || EVP_DecryptInit_ex(context.get(), EVP_des_ede3_ecb(), nullptr,
                              reinterpret_cast<const unsigned char*>(key_.data()), nullptr) != 1)
        return std::nullopt;
    // The extra 8 bytes are one cipher block of spare room, as EVP_DecryptUpdate may write more
    // than its input's length.
    std::string plain(bytes->size() + 8, '\0');
    int length = 0;
    int finalLength = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (EVP_DecryptUpdate(context.get(), out, &length, bytes->data(), static_cast<int>(bytes->size())) != 1
        || EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) != 1)
        return std::nullopt;
    plain.resize(static_cast<std::size_t>(length + finalLength));
    return plain;
}

} // namespace loopback
