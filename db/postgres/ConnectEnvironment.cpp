#include "db/postgres/ConnectEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string_view>

extern char** environ;

namespace {

// Where libpq finds certificate and key files for TLS: the environment may
// still choose them (they cannot lead a connection to another server or
// database, only make one to the right server refuse).
const std::string_view TlsFileVariables[] = {"PGSSLCERT", "PGSSLKEY", "PGSSLROOTCERT", "PGSSLCRL", "PGSSLCRLDIR"};

bool IsHidden(std::string_view name)
{
    return name.starts_with("PG") &&
           std::find(std::begin(TlsFileVariables), std::end(TlsFileVariables), name) == std::end(TlsFileVariables);
}

std::mutex& ConnectTurns()
{
    static std::mutex turns;
    return turns;
}

}  // namespace

ConnectEnvironment::ConnectEnvironment() : FTurn(ConnectTurns())
{
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable = *entry;
        const std::size_t equals = variable.find('=');
        if (equals == std::string_view::npos || !IsHidden(variable.substr(0, equals))) continue;
        FHidden.emplace_back(variable.substr(0, equals), variable.substr(equals + 1));
    }
    for (const auto& [name, value] : FHidden) unsetenv(name.c_str());
}

ConnectEnvironment::~ConnectEnvironment()
{
    for (const auto& [name, value] : FHidden) setenv(name.c_str(), value.c_str(), 1);
}
