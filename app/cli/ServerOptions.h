// The options that name a database server, shared by the commands that put a
// practice on one: --host HOST, --port PORT, --sslmode MODE.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"
#include "db/postgres/ServerDictionary.h"

#include <vector>

// Their rows in a command's option table.
std::vector<OptionSyntax> ServerOptionRows();

// Whether any of them was given.
bool NamesServer(const Arguments& arguments);

// The server the options name; the database is left empty. --host is required.
ServerDictionary ServerFromOptions(const Arguments& arguments);
