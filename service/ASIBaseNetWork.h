#pragma once

#include "service/BlockReplyNet.h"

// The version check of the personal centre.
class ASIBaseNetWork : public BlockReplyNet {
public:
    static std::shared_ptr<ASIBaseNetWork> shareASIBaseNet();

    void getCurrentVersion(Block block);

    ASIBaseNetWork()
        : BlockReplyNet({ 0 })
    {
    }
};
