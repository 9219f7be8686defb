#pragma once

#include <string>

namespace testsupport {

// The records FreeTDS 1.3's ODBC driver gives for a refused connect, as both front ends show
// them: one a line, with the closing period.
inline const std::string kFreeTdsUnavailable =
    "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist.";
inline const std::string kFreeTdsUnableToConnect =
    "[FreeTDS][SQL Server]Unable to connect to data source.";
inline const std::string kFreeTdsUnknownHost = "[FreeTDS][SQL Server]Unknown host machine name.";
inline const std::string kFreeTdsConnectionFailed =
    "[FreeTDS][SQL Server]Adaptive Server connection failed.";

}  // namespace testsupport
