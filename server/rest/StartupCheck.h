#pragma once

#include "records/StartupRecords.h"

namespace ludo::server {

struct StartupSettings;

// The answer of the start-up check as the server's [startup] settings describe it: a
// MaintenanceModel only while under maintenance (its presence is the news), the announced release
// and the free-play switch.
MaintenanceUpdateModel startupCheckAnswer(const StartupSettings &settings);

} // namespace ludo::server
