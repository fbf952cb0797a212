#include "platform/net/DataLoader.h"

#include "platform/net/Transfer.h"

namespace net {

std::optional<fnd::Bytes> DataLoader::load(const std::string& url, double timeOutSeconds)
{
    TransferSpec spec;
    spec.url = url;
    spec.method = "GET";
    spec.timeoutSeconds = timeOutSeconds;
    TransferResult result = performTransfer(spec);
    if (result.error || result.statusCode < 200 || result.statusCode >= 300)
        return std::nullopt;
    return std::move(result.data);
}

} // namespace net
