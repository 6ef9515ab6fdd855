// Errors of the database layer. The text is what the user sees in the error box.
#pragma once

#include <stdexcept>
#include <string>

// What made the engine refuse a statement, as far as a caller may act on it.
enum class DbErrorKind {
    Other,       // anything else: a full disk, an I/O error, a statement the engine cannot run...
    Constraint,  // a key, NOT NULL, CHECK or trigger refused the row; the transaction goes on
};

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, DbErrorKind kind = DbErrorKind::Other)
        : std::runtime_error(message), FKind(kind)
    {
    }

    DbErrorKind kind() const { return FKind; }

private:
    DbErrorKind FKind;
};

// A connection that could not be made. Its text is the engine's message alone,
// without the name of the query that asked for the connection.
class DbConnectError : public DbError {
public:
    using DbError::DbError;
};
