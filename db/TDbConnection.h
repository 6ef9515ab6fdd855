// A practice connection: a connect path, the permitted server types, a login,
// and a link to the engine that is made on demand.
#pragma once

#include "db/DbEngine.h"

#include <memory>
#include <string>
#include <vector>

class TDbQuery;

enum TDbServerType : unsigned {
    stRemote = 1u << 0,
    stLocal = 1u << 1,
};

class TDbConnection {
public:
    explicit TDbConnection(std::string name);
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    const std::string& Name() const { return FName; }

    // Only while disconnected; raises an error otherwise.
    void SetConnectPath(const std::string& path);
    const std::string& ConnectPath() const { return FConnectPath; }

    // Whether the connection may change the practice (the default) or only
    // rehearses (a check, a dry run: DbAccess); only while disconnected. On
    // the local server a connection that only rehearses opens its data
    // dictionary for reading alone, so read rights on the file suffice; on a
    // server a rehearsal still runs its inserts there, rolled back, and needs
    // the right to make them (MayInsertInto).
    void SetAccess(DbAccess access);
    DbAccess Access() const { return FAccess; }

    void SetServerTypes(unsigned types) { FServerTypes = types; }
    unsigned ServerTypes() const { return FServerTypes; }
    void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetUserName(const std::string& userName) { FUserName = userName; }
    // The password, and the sentences a login the engine refuses for its
    // password adds to its message (where the password came from, how to
    // give another); none when `note` is empty.
    void SetPassword(const std::string& password, const std::string& note = "")
    {
        FPassword = password;
        FPasswordNote = note;
    }
    const std::string& UserName() const { return FUserName; }

    // The login actually presented: user name and password only when the
    // connect path ends in ".ADD" (any letter case), both empty otherwise.
    DbLogin PresentedLogin() const;

    bool Connected() const;
    // Connects if not connected. An empty connect path fails with
    // "Must specify connection string before getting a server connection."
    void Connect();
    // Closes every result open on the connection, then ends it.
    void Disconnect();

    // A repair pass runs inside a transaction. Transactions nest (savepoints).
    // A Disconnect inside a transaction closes every result but keeps the
    // engine link until the outermost transaction ends, so the transaction
    // carries over to the next statement; Commit or Rollback of the outermost
    // transaction then closes the link if the connection was disconnected.
    void BeginTransaction();
    // The outermost transaction of work that is rehearsed and then rolled
    // back: nothing of it reaches the file, however large it grows. (One
    // that is committed instead writes its changes at the commit.)
    void BeginRehearsal();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The column's type as the engine names it; connects on demand.
    std::string ColumnType(const std::string& table, const std::string& column);
    // Whether the login may insert rows into the table; connects on demand.
    bool MayInsertInto(const std::string& table);

    // Starts a check of the practice database's structure (StructureCheck.h;
    // DbSession::StartStructureCheck tells what it holds while it runs).
    // Connects on demand; a data dictionary too damaged to connect to is
    // checked all the same, on a link of the check's own, and its answer
    // names the damage. CheckStructure waits for the answer.
    std::unique_ptr<DbStructureCheck> StartStructureCheck(DbCheckDepth depth = DbCheckDepth::Quick);
    std::vector<DbDamage> CheckStructure(DbCheckDepth depth = DbCheckDepth::Quick);

    // The repair lock of the practice (db/RepairLock.h; DbRepairLock holds
    // it for a scope). Connects on demand; fails with RepairLockedMessage
    // when another connection, here or in another program, holds it, or this
    // one already does. While it is held a Disconnect keeps the engine link,
    // as for a transaction; UnlockForRepair then closes it.
    void LockForRepair();
    void UnlockForRepair() noexcept;

    // A verified copy of the whole practice in a new folder made in
    // `folder` (DbSession::BackUpInto); returns the copy's path. Connects on
    // demand; outside a transaction only.
    std::string BackUpInto(const std::string& folder, const std::vector<std::string>& countedTables);

    // Told how long the server keeps the connection waiting for an answer,
    // in this session and in those it opens later (db/ServerWait.h); an
    // empty observer ends that. The local server ignores it.
    void SetServerWaitObserver(ServerWaitObserver observer);

    // For the query objects: the live session, connecting on demand.
    DbSession& Session();

private:
    friend class TDbQuery;
    void Attach(TDbQuery* query);
    void Detach(TDbQuery* query);
    void CloseResults();
    void ReleaseSessionIfDisconnected();
    // Whether the engine link carries something a Disconnect must not end:
    // a transaction or the repair lock.
    bool SessionHeld() const;
    std::unique_ptr<DbSession> OpenSession() const;

    std::string FName;
    std::string FConnectPath;
    unsigned FServerTypes = stRemote | stLocal;
    DbAccess FAccess = DbAccess::Write;
    bool FLoginPrompt = false;
    std::string FUserName;
    std::string FPassword;
    std::string FPasswordNote;
    std::unique_ptr<DbSession> FSession;
    bool FConnected = false;  // false after Disconnect even while FSession carries a transaction
    bool FRepairLocked = false;
    ServerWaitObserver FServerWaitObserver;
    std::vector<TDbQuery*> FQueries;
};
