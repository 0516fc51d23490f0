// Where PostgreSQL's client programs (pg_dump, pg_restore) may be on this
// machine, found where installations record themselves, never guessed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sorvanta {

// The folders to try after the settings and the PATH, in order. On Windows:
// the bin folder of every PostgreSQL server installed as a service (the
// report-card application's and Dapodik's among them: the service's
// pg_ctl.exe), the installations the PostgreSQL installer records, then
// each "PostgreSQL\<version>\bin" under the Program Files folders, newest
// version first. On Debian: /usr/lib/postgresql/<version>/bin (the
// postgresql-client packages), newest first.
std::vector<std::filesystem::path> postgresFolders();

// The file name of a PostgreSQL program: "pg_dump.exe" on Windows.
std::string programFile(const std::string& name);

// The folders of the PATH environment variable, in order.
std::vector<std::filesystem::path> pathFolders();

}  // namespace sorvanta
