/*
 * Sends the version request through one shared instance, under tag 0, which its constructor
 * registers.
 */
#include "service/ASIBaseNetWork.h"

std::shared_ptr<ASIBaseNetWork> ASIBaseNetWork::shareASIBaseNet()
{
    static auto shared = std::make_shared<ASIBaseNetWork>();
    return shared;
}

void ASIBaseNetWork::getCurrentVersion(Block block)
{
    send("/getVersion", { { "source", "aaa" } }, 0, std::move(block));
}
