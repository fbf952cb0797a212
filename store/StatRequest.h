#pragma once

#include "platform/foundation/Value.h"
#include "store/NetWorkForFlow.h"

#include <future>
#include <string>
#include <vector>

struct FlowCutOff;

// The device start record ("/app/load"), the upload of the hourly traffic sums
// ("/stream/collect") and a behaviour report of its own ("/behavior/record"). Blocking: each
// call but statWithFunCodeWithType waits for its exchange on the calling thread (a background
// thread; never the main thread). Only addLog reports its outcome.
class StatRequest {
public:
    static constexpr const char* kReportCarrier = "Telvaro";

    // The report of `funCode` and `type` now: userId ("0" signed out), operateTime
    // ("yyyy-MM-dd", device time zone), funcCode and times as numbers, type, regionCode (the
    // name of the session's selected city, else "全国"), deviceModel and carrier
    // kReportCarrier. Built on the calling thread, then handed to addLog on the global queue;
    // the future gives addLog's result.
    static std::shared_future<long long> statWithFunCodeWithType(long long funCode, const std::string& type);
    // Adds chnlCode "aas" to `log` and sends {"logs": log} enciphered to "/behavior/record",
    // recording its traffic: 0 on respCode 2000; the negated respCode after storing respDesc as
    // the session's last error text; -1 after storing a network error text when the service
    // cannot be reached or its reply read.
    static long long addLog(fnd::Value log);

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
