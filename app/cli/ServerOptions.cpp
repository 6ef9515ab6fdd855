#include "app/cli/ServerOptions.h"

#include "app/cli/CliError.h"

ServerDictionary ServerFromOptions(const Arguments& arguments)
{
    ServerDictionary server;
    server.host = arguments.Value("--host").value_or("");
    if (server.host.empty()) throw UsageError("--host needs the server's host name, address or socket folder");
    server.port = arguments.Value("--port").value_or(server.port);
    server.sslmode = arguments.Value("--sslmode").value_or(server.sslmode);
    return server;
}
