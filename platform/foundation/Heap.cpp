/*
 * An atomic flag folds repeated requests into one main-loop trim; it clears first, so a request
 * during the trim queues another.
 */
#include "platform/foundation/Heap.h"

#include "platform/foundation/RunLoop.h"

#include <malloc.h>

#include <atomic>

namespace fnd {

void giveBackHeapSoon()
{
    static std::atomic<bool> asked{false};
    if (asked.exchange(true))
        return;
    RunLoop::main().post([] {
        asked = false;
        ::malloc_trim(0);
    });
}

} // namespace fnd
