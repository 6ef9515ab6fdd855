// A commit whose answer never came: the link broke after COMMIT was sent,
// so the server may have committed the transaction or not. Before
// committing, the session notes the transaction's id and its server process
// (LostCommit::Noted); when the answer is lost, a new session, made with the
// same settings and bounded by the same waits, asks the server what became
// of that transaction (txid_status). A transaction still in progress there
// (the server has not yet noticed the lost link) is ended first, by ending
// its server process, so that the answer is final.
#pragma once

#include <libpq-fe.h>

#include <string>

enum class CommitOutcome {
    Kept,        // the server committed it
    RolledBack,  // the server rolled it back (or never got the COMMIT)
    Unknown,     // the server could not be reached again, or does not tell
};

struct NotedCommit {
    std::string transactionId;  // txid_current() of the transaction
    int serverProcess = 0;      // PQbackendPID of the session
};

// Asks the server, over a new session made as `lost` was made, what became
// of the noted transaction. Never throws.
CommitOutcome WhatBecameOf(PGconn* lost, const NotedCommit& noted);

// The error to report for a lost commit, by its outcome: one sentence with
// libpq's own words (`cause`) once. Kept is a DbCommitKept.
[[noreturn]] void ThrowLostCommit(CommitOutcome outcome, const std::string& cause);
