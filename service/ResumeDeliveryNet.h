#pragma once

#include "service/BlockReplyNet.h"

// The resume checks of the apply flow. REQUIRES: a user is signed in.
class ResumeDeliveryNet : public BlockReplyNet {
public:
    static std::shared_ptr<ResumeDeliveryNet> shareResueDeliverNet();

    // `failed` hears a call that brought no successful reply.
    void getIsExistResumeblock(Block block, Failure failed = {});
    void getResumeListBlock(Block block, Failure failed = {});

    ResumeDeliveryNet()
        : BlockReplyNet({ 0, 1 })
    {
    }
};
