// Another workstation of the clinic, billing on a server practice while a
// repair runs there: a session of its own, through libpq alone, that
// registers a patient, opens a case, a claim and a charge for them (one
// short transaction), and reads them back, again and again. Every row it
// writes names parents that exist (its own, and a procedure code and a
// provider it adds first), so a repair has nothing to mend in them.
//
// Each statement is timed; a statement that fails is counted, its message
// kept, and the round it belongs to rolled back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct pg_conn;

// How to reach the practice's database.
struct BillingServer {
    std::string host;
    std::string port;
    std::string database;
    std::string user;
    std::string password;
};

struct BillingFigures {
    long long statements = 0;
    long long failures = 0;
    std::string firstFailure;
    std::vector<double> milliseconds;  // per statement, in the order they ran
    std::vector<std::string> charts;   // the patients of every round committed

    // The slowest statement but for the slowest `share` of them (0.99: the 99th percentile).
    double Percentile(double share) const;
};

class BillingSession {
public:
    // `tag` (a letter) tells this session's patients apart from another's.
    BillingSession(const BillingServer& server, char tag);
    ~BillingSession();
    BillingSession(const BillingSession&) = delete;
    BillingSession& operator=(const BillingSession&) = delete;

    // Adds the procedure code and the provider the charges name, once per database.
    void AddCodes();
    // One round: patient, case, claim and charge in one transaction, then read back.
    void BillOnce();
    // A lock the session waits for longer than this fails its statement.
    void LimitLockWait(int milliseconds);

    const BillingFigures& Figures() const { return FFigures; }

private:
    // Runs one statement; returns its first value, or nothing when it failed.
    bool Run(const std::string& sql, const std::vector<std::string>& values, std::string* first = nullptr);

    std::unique_ptr<pg_conn, void (*)(pg_conn*)> FConn;
    char FTag;
    int FRound = 0;
    BillingFigures FFigures;
};

// A billing session on a thread of its own, billing from construction
// until Stop, with a short pause between rounds, as a person at a desk.
class BillingClient {
public:
    BillingClient(const BillingServer& server, char tag);
    ~BillingClient();
    BillingClient(const BillingClient&) = delete;
    BillingClient& operator=(const BillingClient&) = delete;

    BillingFigures Stop();

private:
    BillingSession FSession;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// How many of the patients listed are in the database with their case,
// claim and charge.
long long BilledPatientsFound(const BillingServer& server, const std::vector<std::string>& charts);

// Takes every row billing sessions wrote out of the database again: what is
// left can be compared with a repair on a quiet server.
void RemoveBillingRows(const BillingServer& server);
