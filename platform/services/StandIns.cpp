/*
 * Resets the shared instance of six services in turn; a further service that keeps state between
 * tests needs its own line in resetStandIns.
 */
#include "platform/services/StandIns.h"

#include "platform/services/Analytics.h"
#include "platform/services/CellularRadio.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/LocationSimulator.h"
#include "platform/services/QQPlatform.h"
#include "platform/services/SocialShare.h"

namespace svc {

void resetStandIns()
{
    Analytics::shared().reset();
    CellularRadio::shared().reset();
    CrashReporter::shared().reset();
    LocationSimulator::shared().reset();
    QQPlatform::shared().reset();
    SocialShare::shared().reset();
}

} // namespace svc
