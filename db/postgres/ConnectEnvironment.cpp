#include "db/postgres/ConnectEnvironment.h"

#include "db/AsciiText.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string_view>

#ifdef _WIN32
#include <stdlib.h>
#else
extern char** environ;
#endif

namespace {

// The process environment, as libpq reads it (on Windows the C runtime's
// copy, which libpq shares; its names ignore letter case there).
char** Variables()
{
#ifdef _WIN32
    return _environ;
#else
    return environ;
#endif
}

void Unset(const std::string& name)
{
#ifdef _WIN32
    _putenv_s(name.c_str(), "");
#else
    unsetenv(name.c_str());
#endif
}

void Set(const std::string& name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

// Whether two variable names are one: on Windows "pghost" is PGHOST.
bool SameName(std::string_view a, std::string_view b)
{
#ifdef _WIN32
    return EqualsIgnoringCase(a, b);
#else
    return a == b;
#endif
}

// Where libpq finds certificate and key files for TLS: the environment may
// still choose them (they cannot lead a connection to another server or
// database, only make one to the right server refuse).
const std::string_view TlsFileVariables[] = {"PGSSLCERT", "PGSSLKEY", "PGSSLROOTCERT", "PGSSLCRL", "PGSSLCRLDIR"};

bool IsHidden(std::string_view name)
{
    return name.size() >= 2 && SameName(name.substr(0, 2), "PG") &&
           std::none_of(std::begin(TlsFileVariables), std::end(TlsFileVariables),
                        [name](std::string_view tlsFile) { return SameName(name, tlsFile); });
}

std::mutex& ConnectTurns()
{
    static std::mutex turns;
    return turns;
}

}  // namespace

ConnectEnvironment::ConnectEnvironment() : FTurn(ConnectTurns())
{
    for (char** entry = Variables(); entry && *entry; ++entry) {
        const std::string_view variable = *entry;
        const std::size_t equals = variable.find('=');
        if (equals == std::string_view::npos || !IsHidden(variable.substr(0, equals))) continue;
        FHidden.emplace_back(variable.substr(0, equals), variable.substr(equals + 1));
    }
    for (const auto& [name, value] : FHidden) Unset(name);
}

ConnectEnvironment::~ConnectEnvironment()
{
    for (const auto& [name, value] : FHidden) Set(name, value);
}
