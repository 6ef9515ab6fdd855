/*
 * Keeps at most one engine session per connection, made on first need and given up once nothing
 * holds it. Session() is the way in for work that needs the link: it calls Connect, which opens a
 * session or takes up the one kept. FConnected and FSession are separate states: Disconnect clears
 * the first but leaves the session while a transaction or the repair lock is on it, and the call
 * that ends that hold then drops it. Query objects register here as plain pointers, so that
 * closing and destruction can reach them.
 */
#include "db/TDbConnection.h"

#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/EngineSessions.h"
#include "db/ErrorText.h"
#include "db/RepairLock.h"
#include "db/TDbQuery.h"
#include "db/postgres/RemoteServer.h"

#include <algorithm>

namespace {

const char* const NoConnectPath = "Must specify connection string before getting a server connection.";
const char* const NoLocalServer =
    "No server available: the connection does not permit the local server, and no remote server is configured";

std::string NoRemoteServer(const std::string& path)
{
    return "No server available: " + path +
           " is a server dictionary, which needs the remote server, and the connection does not permit it";
}

std::string LocalDictionaryOnly(const std::string& path)
{
    return "No server available: the connection does not permit the local server, and " + path +
           " is a local data dictionary, not a server dictionary";
}

}  // namespace

TDbConnection::TDbConnection(std::string name) : FName(std::move(name)) {}

TDbConnection::~TDbConnection()
{
    CloseResults();
    // A query may outlive its connection; the flag keeps its destructor from calling Detach on an
    // object that is gone.
    for (TDbQuery* query : FQueries) query->FConnectionGone = true;
    if (!FSession) return;
    // Transactions nest, so one Rollback may not reach the outermost. The error is caught because
    // an exception leaving a destructor would end the program.
    try {
        while (FSession->transactionDepth() > 0) FSession->Rollback();
    } catch (const DbError&) {
        // Closing the session below ends whatever could not be rolled back.
    }
}

void TDbConnection::SetConnectPath(const std::string& path)
{
    // FSession is tested as well: after a Disconnect inside a transaction the old link lives on,
    // and it belongs to the old path.
    if (FConnected || FSession) {
        throw DbError(FName + ": The connect path cannot be changed while the connection is open");
    }
    FConnectPath = path;
}

void TDbConnection::SetAccess(DbAccess access)
{
    if (FConnected || FSession) {
        throw DbError(FName + ": What the connection may do cannot be changed while it is open");
    }
    FAccess = access;
}

DbLogin TDbConnection::PresentedLogin() const
{
    if (!NamesDataDictionary(FConnectPath)) return {};
    return {FUserName, FPassword};
}

bool TDbConnection::Connected() const { return FConnected; }

void TDbConnection::Connect()
{
    if (FConnected) return;
    if (!FSession) {  // a session kept for an open transaction is taken up again
        if (FConnectPath.empty()) throw DbConnectError(NoConnectPath);
        try {
            FSession = OpenSession();
        } catch (const DbConnectError& error) {
            // Only a refused login gets the note about the password. On either throw FSession is
            // still empty and FConnected false, so a later Connect tries afresh.
            if (error.kind() != DbErrorKind::Login || FPasswordNote.empty()) throw;
            throw DbConnectError(WithNextSentence(error.what(), FPasswordNote), DbErrorKind::Login);
        }
        // The observer may have been set before there was a session, so each newly opened one is
        // given it here.
        FSession->SetServerWaitObserver(FServerWaitObserver);
    }
    FConnected = true;
}

// A server dictionary leads to the remote server; anything else to the local one.
std::unique_ptr<DbSession> TDbConnection::OpenSession() const
{
    if (NamesServerDictionary(FConnectPath)) {
        if (!(FServerTypes & stRemote)) throw DbConnectError(NoRemoteServer(FConnectPath));
        return OpenRemoteSession(FConnectPath, PresentedLogin());
    }
    if (!(FServerTypes & stLocal)) {
        throw DbConnectError(NamesDataDictionary(FConnectPath) ? LocalDictionaryOnly(FConnectPath) : NoLocalServer);
    }
    return OpenLocalSession(FConnectPath, PresentedLogin(), FAccess);
}

void TDbConnection::Disconnect()
{
    // Results go first, while the session is still there. The queries stay attached: opening one
    // again connects again, or takes up the session kept below.
    CloseResults();
    FConnected = false;
    if (!SessionHeld()) FSession.reset();
}

// A connection that only rehearses begins its outermost transaction as a
// rehearsal, never as one that could be committed.
void TDbConnection::BeginTransaction()
{
    // Inside a rehearsal already begun InTransaction is true, so nested levels pass; only the
    // outermost BeginTransaction is refused.
    if (FAccess == DbAccess::Rehearse && !InTransaction())
        throw DbError(FName +
                      ": A connection for a check or dry run only rehearses: it cannot begin a transaction to commit");
    Session().BeginTransaction();
}

void TDbConnection::BeginRehearsal() { Session().BeginRehearsal(); }

void TDbConnection::Commit()
{
    // FSession is used directly because Session() would connect on demand, and a fresh link has no
    // transaction to end.
    if (!FSession) throw DbError(FName + ": There is no transaction to commit");
    FSession->Commit();
    ReleaseSessionIfDisconnected();
}

void TDbConnection::Rollback()
{
    if (!FSession) throw DbError(FName + ": There is no transaction to roll back");
    // A rollback that fails may still have ended the transaction. The release looks at the depth
    // itself, so a disconnected connection does not hold on to a link that carries nothing.
    try {
        FSession->Rollback();
    } catch (const DbError&) {
        ReleaseSessionIfDisconnected();
        throw;
    }
    ReleaseSessionIfDisconnected();
}

bool TDbConnection::InTransaction() const { return FSession && FSession->transactionDepth() > 0; }

std::string TDbConnection::ColumnType(const std::string& table, const std::string& column)
{
    return Session().ColumnType(table, column);
}

bool TDbConnection::MayInsertInto(const std::string& table) { return Session().MayInsertInto(table); }

std::unique_ptr<DbStructureCheck> TDbConnection::StartStructureCheck(DbCheckDepth depth)
{
    try {
        return Session().StartStructureCheck(depth);
    } catch (const DbConnectError& error) {
        // A file the engine cannot even open as a database says so in its check.
        if (error.kind() != DbErrorKind::Damage || NamesServerDictionary(FConnectPath)) throw;
        // Takes the path rather than a session, since none could be opened. For a server
        // dictionary the error has already gone on above, as this check is for local files.
        return StartLocalStructureCheck(FConnectPath, depth);
    }
}

std::vector<DbDamage> TDbConnection::CheckStructure(DbCheckDepth depth) { return StartStructureCheck(depth)->Answer(); }

void TDbConnection::LockForRepair()
{
    // A second lock on the same connection fails here without asking the session. The flag is set
    // only once the session has the lock, so a failed attempt leaves nothing to unlock.
    if (FRepairLocked) throw DbError(RepairLockedMessage);
    Session().LockForRepair();
    FRepairLocked = true;
}

void TDbConnection::UnlockForRepair() noexcept
{
    if (!FRepairLocked) return;
    // Cleared before the release below, because SessionHeld reads this flag and would otherwise
    // keep the link of a disconnected connection.
    FRepairLocked = false;
    if (FSession) FSession->UnlockForRepair();
    ReleaseSessionIfDisconnected();
}

std::string TDbConnection::BackUpInto(const std::string& folder, const std::vector<std::string>& countedTables)
{
    if (InTransaction()) throw DbError("A copy of the practice is taken outside a transaction");
    return Session().BackUpInto(folder, countedTables);
}

void TDbConnection::SetServerWaitObserver(ServerWaitObserver observer)
{
    FServerWaitObserver = std::move(observer);
    if (FSession) FSession->SetServerWaitObserver(FServerWaitObserver);
}

DbSession& TDbConnection::Session()
{
    // Connect either leaves FSession set or throws, so the dereference holds. The reference is
    // good only until the session is released, so fetch it anew for each piece of work.
    Connect();
    return *FSession;
}

void TDbConnection::Attach(TDbQuery* query) { FQueries.push_back(query); }

void TDbConnection::Detach(TDbQuery* query)
{
    FQueries.erase(std::remove(FQueries.begin(), FQueries.end(), query), FQueries.end());
}

void TDbConnection::CloseResults()
{
    for (TDbQuery* query : FQueries) query->CloseByConnection();
}

void TDbConnection::ReleaseSessionIfDisconnected()
{
    // Called when a hold may have ended. After a nested commit the depth goes from 2 to 1,
    // SessionHeld is still true and the link stays; at 0, with no repair lock, it closes.
    if (!FConnected && !SessionHeld()) FSession.reset();
}

bool TDbConnection::SessionHeld() const { return FSession && (FSession->transactionDepth() > 0 || FRepairLocked); }
