// The local time of the machine, as the log, the journal and the backups'
// names write it.
#pragma once

#include <ctime>
#include <string>

namespace sorvanta {

// The local calendar time now.
std::tm localCalendarNow();

// "2025-07-14 08:05:09" in local time.
std::string localTimeNow();

}  // namespace sorvanta
