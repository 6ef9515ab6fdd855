// The options that name a database server, shared by the commands that put a
// practice on one: --host HOST, --port PORT, --sslmode MODE (and, for a
// single practice, --database NAME).
#pragma once

#include "app/cli/Arguments.h"
#include "db/postgres/ServerDictionary.h"

#include <set>
#include <string>

inline const std::set<std::string> kServerOptions = {"--host", "--port", "--sslmode"};

// The server the options name; the database is left empty.
ServerDictionary ServerFromOptions(const Arguments& arguments);
