#pragma once

#include "platform/foundation/Value.h"
#include "store/NetWorkForFlow.h"

#include <vector>

struct FlowCutOff;

// The device start record ("/app/load") and the upload of the hourly traffic sums
// ("/stream/collect"). Blocking: each call waits for its exchange on the calling thread (a
// background thread; never the main thread). Nothing is reported to the caller.
class StatRequest {
public:
    // Sends the start record with the carrier and network type of `flow` and records the
    // exchange's traffic.
    static void StartRecord(const NetWorkForFlow& flow);
    // Sends `logs` (entries made by flowLogEntry); when the service accepts them (respCode
    // 2000) deletes the rows `cutOff` covers. Not itself recorded as traffic.
    static void uploadNetworkFlow(const fnd::Value& logs, const FlowCutOff& cutOff);
    // The seven texts the service takes for one grouped record; unset values as "".
    static fnd::Value flowLogEntry(const NetWorkForFlow& group);

    // One whole upload, as a start does it once: opens the traffic table, reads the groups of
    // the hours before the current one and, when there is at least one, sends the start record
    // with the first and then the sums.
    static void uploadFlow();
};
