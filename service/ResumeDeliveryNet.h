#pragma once

#include "service/BlockReplyNet.h"

// The resume checks of the apply flow. REQUIRES: a user is signed in.
class ResumeDeliveryNet : public BlockReplyNet {
public:
    static std::shared_ptr<ResumeDeliveryNet> shareResueDeliverNet();

    void getIsExistResumeblock(Block block);
    void getResumeListBlock(Block block);

    ResumeDeliveryNet()
        : BlockReplyNet({ 0, 1 })
    {
    }
};
