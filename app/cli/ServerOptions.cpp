/*
 * Describes the options that name a PostgreSQL server and fills a ServerDictionary from them. The
 * host is required, port and sslmode fall back on the values a new ServerDictionary has, and the
 * database is left to the caller.
 */
#include "app/cli/ServerOptions.h"

#include "cmdline/UsageError.h"

#include <iterator>

std::vector<OptionSyntax> ServerOptionRows()
{
    return {
        {"--host", "HOST", "the PostgreSQL server: a host name, an address,\nor the folder of its unix socket"},
        {"--port", "PORT", "the server's port (default 5432)"},
        {"--sslmode",
         "MODE",
         "TLS: disable, allow, prefer (default), require,\nverify-ca or verify-full",
         {std::begin(ServerSslModes), std::end(ServerSslModes)}},
    };
}

bool NamesServer(const Arguments& arguments)
{
    // One of the three is enough: --port alone counts, though ServerFromOptions would then ask for
    // the host.
    return arguments.Value("--host") || arguments.Value("--port") || arguments.Value("--sslmode");
}

ServerDictionary ServerFromOptions(const Arguments& arguments)
{
    ServerDictionary server;
    server.host = arguments.Value("--host").value_or("");
    if (server.host.empty()) throw UsageError("--host needs the server's host name, address or socket folder");
    server.port = arguments.Value("--port").value_or(server.port);
    server.sslmode = arguments.Value("--sslmode").value_or(server.sslmode);
    return server;
}
