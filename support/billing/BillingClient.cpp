/*
 * Bills made-up patients on a PostgreSQL database through libpq, and later counts or deletes what
 * was billed. A client's thread repeats its session's rounds, and every statement of a round goes
 * through Run, which notes a failure in the figures instead of throwing. A chart joins the figures
 * only after its COMMIT succeeded, so that list can be checked against the database. The figures
 * have no lock: Stop joins the thread before it reads them. AddCodes has to come before the first
 * round, because the charges name its two rows.
 */
#include "support/billing/BillingClient.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

// AddCodes inserts these two codes, each charge names them, and RemoveBillingRows deletes by them.
const char* const kCode = "#BILL";
const char* const kProvider = "#BIL";

std::unique_ptr<pg_conn, void (*)(pg_conn*)> Connect(const BillingServer& server)
{
    // Keys and values pair up by position, and both lists end with a null pointer. The 0 passed
    // below makes libpq take dbname as a plain name, not as a connection string.
    const char* keys[] = {"host", "port", "dbname", "user", "password", "application_name", nullptr};
    const char* values[] = {server.host.c_str(),
                            server.port.c_str(),
                            server.database.c_str(),
                            server.user.c_str(),
                            server.password.c_str(),
                            "billing client",
                            nullptr};
    std::unique_ptr<pg_conn, void (*)(pg_conn*)> conn(PQconnectdbParams(keys, values, 0), PQfinish);
    // The message is copied into the exception before unwinding closes the connection that owns
    // it.
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("the billing client cannot connect: ") + PQerrorMessage(conn.get()));
    return conn;
}

// Tag 'A' and round 7 give "#A000007". The leading '#' is what RemoveBillingRows finds the rows
// by.
std::string ChartNumber(char tag, int round)
{
    char chart[16];
    std::snprintf(chart, sizeof chart, "#%c%06d", tag, round);
    return chart;
}

}  // namespace

double BillingFigures::Percentile(double share) const
{
    if (milliseconds.empty()) return 0;
    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    // Truncates to an index: of 200 times, share 0.99 gives 0.99 * 199 = 197.01, so index 197,
    // with two slower times above it. The share must lie between 0 and 1, or the index leaves the
    // vector.
    const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

BillingSession::BillingSession(const BillingServer& server, char tag) : FConn(Connect(server)), FTag(tag) {}

BillingSession::~BillingSession() = default;

bool BillingSession::Run(const std::string& sql, const std::vector<std::string>& values, std::string* first)
{
    // Holds pointers into `values`, which must stay unchanged until the statement has run.
    std::vector<const char*> texts;
    for (const std::string& value : values) texts.push_back(value.c_str());
    const auto begin = std::chrono::steady_clock::now();
    PGresult* result = PQexecParams(FConn.get(), sql.c_str(), static_cast<int>(texts.size()), nullptr, texts.data(),
                                    nullptr, nullptr, 0);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
    ++FFigures.statements;
    FFigures.milliseconds.push_back(took.count());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    // Left untouched when no row came back, so the caller's string keeps its earlier value.
    if (ok && first && PQntuples(result) > 0) *first = PQgetvalue(result, 0, 0);
    if (!ok) {
        ++FFigures.failures;
        if (FFigures.firstFailure.empty()) FFigures.firstFailure = PQresultErrorMessage(result);
    }
    PQclear(result);
    return ok;
}

void BillingSession::AddCodes()
{
    Run("INSERT INTO mwpro (\"Code 1\", \"Description\", \"Type\") VALUES ($1, 'Billing client', 'A')", {kCode});
    Run("INSERT INTO mwphy (\"Code\", \"Last Name\", \"First Name\") VALUES ($1, 'Client', 'Billing')", {kProvider});
}

// SET takes no parameters, so the number is written into the text. It holds for the whole session
// when sent outside a transaction; a rollback would undo it.
void BillingSession::LimitLockWait(int milliseconds) { Run("SET lock_timeout = " + std::to_string(milliseconds), {}); }

void BillingSession::BillOnce()
{
    const std::string chart = ChartNumber(FTag, ++FRound);
    std::string caseNumber;
    std::string claimNumber;
    // The chain stops at the first failure, and its order matters: caseNumber and claimNumber are
    // filled by RETURNING before the later inserts send them.
    const bool billed =
        Run("BEGIN", {}) &&
        Run("INSERT INTO mwpat (\"Chart Number\", \"Last Name\", \"First Name\") VALUES ($1, 'Billing', 'Client')",
            {chart}) &&
        Run("INSERT INTO mwcas (\"Chart Number\", \"Description\", \"Guarantor\") VALUES ($1, 'Billing', $1) "
            "RETURNING \"Case Number\"",
            {chart}, &caseNumber) &&
        Run("INSERT INTO mwcla (\"Chart Number\", \"Case Number\", \"Claim Status 1\") VALUES ($1, $2, '0') "
            "RETURNING \"Claim Number\"",
            {chart, caseNumber}, &claimNumber) &&
        Run("INSERT INTO mwtrn (\"Chart Number\", \"Case Number\", \"Procedure Code\", \"Transaction Type\", "
            "\"Attending Provider\", \"Claim Number\", \"Amount\") VALUES ($1, $2, $3, 'A', $4, $5, 10)",
            {chart, caseNumber, kCode, kProvider, claimNumber}) &&
        Run("COMMIT", {});
    // The failed round's number is already used up, so the next round takes a new chart number.
    // The ROLLBACK is timed and counted like any other statement.
    if (!billed) {
        Run("ROLLBACK", {});
        return;
    }
    FFigures.charts.push_back(chart);
    Run("SELECT count(*) FROM mwtrn t JOIN mwcla c ON c.\"Claim Number\" = t.\"Claim Number\" "
        "WHERE t.\"Chart Number\" = $1",
        {chart});
}

BillingClient::BillingClient(const BillingServer& server, char tag) : FSession(server, tag)
{
    // Started in the body, when the session is connected and FStop is set up; a failed connection
    // therefore throws to the caller and no thread starts. From here until the join the session
    // belongs to the thread.
    FThread = std::thread([this] {
        while (!FStop) {
            FSession.BillOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

BillingClient::~BillingClient()
{
    // The flag is read between rounds, so a round under way ends first. Joining here keeps the
    // thread from outliving the session it uses.
    FStop = true;
    if (FThread.joinable()) FThread.join();
}

BillingFigures BillingClient::Stop()
{
    FStop = true;
    if (FThread.joinable()) FThread.join();
    return FSession.Figures();
}

long long BilledPatientsFound(const BillingServer& server, const std::vector<std::string>& charts)
{
    auto conn = Connect(server);
    long long found = 0;
    for (const std::string& chart : charts) {
        const char* values[] = {chart.c_str()};
        PGresult* result = PQexecParams(conn.get(),
                                        "SELECT count(*) FROM mwpat p "
                                        "JOIN mwcas s ON s.\"Chart Number\" = p.\"Chart Number\" "
                                        "JOIN mwcla c ON c.\"Case Number\" = s.\"Case Number\" "
                                        "JOIN mwtrn t ON t.\"Claim Number\" = c.\"Claim Number\" "
                                        "WHERE p.\"Chart Number\" = $1",
                                        1, nullptr, values, nullptr, nullptr, 0);
        // Exactly one joined row counts. A missing case, claim or charge gives 0, a second charge
        // on the claim gives 2, and neither is counted, nor is a failed query.
        if (PQresultStatus(result) == PGRES_TUPLES_OK && std::string(PQgetvalue(result, 0, 0)) == "1") ++found;
        PQclear(result);
    }
    return found;
}

void RemoveBillingRows(const BillingServer& server)
{
    auto conn = Connect(server);
    // Charges go first, then claims, cases and patients, so no step leaves a row naming a deleted
    // parent. Each statement commits by itself: after a failure the earlier deletions stay.
    const std::string statements[] = {
        "DELETE FROM mwtrn WHERE \"Chart Number\" LIKE '#%'",
        "DELETE FROM mwcla WHERE \"Chart Number\" LIKE '#%'",
        "DELETE FROM mwcas WHERE \"Chart Number\" LIKE '#%'",
        "DELETE FROM mwpat WHERE \"Chart Number\" LIKE '#%'",
        std::string("DELETE FROM mwpro WHERE \"Code 1\" = '") + kCode + "'",
        std::string("DELETE FROM mwphy WHERE \"Code\" = '") + kProvider + "'",
    };
    for (const std::string& statement : statements) {
        PGresult* result = PQexec(conn.get(), statement.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok) throw std::runtime_error("cannot take the billing rows out: " + statement);
    }
}
