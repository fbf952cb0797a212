/*
 * Runs a blocking GET through performTransfer and reduces a transfer error or a status outside 200
 * to 299 to an empty optional, without the reason.
 */
#include "platform/net/DataLoader.h"

#include "platform/net/Transfer.h"

namespace net {

std::optional<fnd::Bytes> DataLoader::load(const std::string& url, double timeOutSeconds)
{
    TransferSetup setup;
    setup.url = url;
    setup.method = "GET";
    setup.timeoutSeconds = timeOutSeconds;
    TransferResult result = performTransfer(setup);
    if (result.error || result.statusCode < 200 || result.statusCode >= 300)
        return std::nullopt;
    return std::move(result.data);
}

} // namespace net
