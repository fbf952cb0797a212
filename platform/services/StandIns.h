#pragma once

namespace svc {

// Puts every stand-in of this folder back as a fresh process has it (between tests).
void resetStandIns();

} // namespace svc
