// Errors of the database layer. The text is what the user sees in the error box.
#pragma once

#include <stdexcept>
#include <string>

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection that could not be made. Its text is the engine's message alone,
// without the name of the query that asked for the connection.
class DbConnectError : public DbError {
public:
    using DbError::DbError;
};
