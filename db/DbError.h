// Errors of the database layer. The text is what the user sees in the error box.
#pragma once

#include <stdexcept>
#include <string>

// What made the engine refuse a statement, as far as a caller may act on it.
enum class DbErrorKind {
    Other,       // anything else: a full disk, an I/O error, a statement the engine cannot run...
    Constraint,  // a key, NOT NULL, CHECK or trigger refused the row; the transaction goes on
    Login,       // a connection: the engine refused its login for the password, missing or wrong
    Damage,      // the engine found the database damaged: a page it cannot read as what it should be
};

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, DbErrorKind kind = DbErrorKind::Other)
        : std::runtime_error(message), FKind(kind)
    {
    }

    // The failure of a statement reported late, by a later call (see
    // DbSession::executePipelined): its text names that statement's query
    // already, and the query objects pass it on as it is.
    static DbError OfStatement(const std::string& queryName, const std::string& message)
    {
        DbError error(queryName + ": " + message);
        error.FNamesStatement = true;
        return error;
    }

    DbErrorKind kind() const { return FKind; }
    bool namesStatement() const { return FNamesStatement; }

private:
    DbErrorKind FKind;
    bool FNamesStatement = false;
};

// A connection that could not be made. Its text is the engine's message alone,
// without the name of the query that asked for the connection.
class DbConnectError : public DbError {
public:
    using DbError::DbError;
};

// A commit whose answer was lost with the link, which the server confirmed
// afterwards: the transaction is kept, but the connection is gone. The
// caller treats the transaction as committed and then stops, reporting this.
class DbCommitKept : public DbError {
public:
    using DbError::DbError;
};
