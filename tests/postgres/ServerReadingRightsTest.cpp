// check on a practice on the server, as a login that may only read: the
// practice's tables belong to another role, and "user" may select from them
// and insert into some. check needs to insert (rolled back) into the tables
// of the steps it runs; without that right it refuses at once, before any
// search, naming the tables and why, and changes nothing.
#include "tests/cli/CliRunner.h"
#include "tests/support/PracticeFixture.h"

#include <gtest/gtest.h>

namespace {

// A practice with an orphan for every step, its tables given to a role of
// its own; "user" may select from all of them, and insert into none.
class ReadingRightsOnTheServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        practice.Exec("Insert Into MWTRN (\"Chart Number\", \"Case Number\", \"Procedure Code\", "
                      "\"Transaction Type\", \"Attending Provider\", \"Claim Number\") "
                      "Values ('LOST1', 7, 'GONE1', 'A', 'DR1', 9)");
        practice.Exec("Insert Into MWCAS (\"Chart Number\", \"Insurance Carrier #1\") Values ('LOST2', 'INS1')");
        practice.Connection().Disconnect();
        practice.ExecNative("DO $$ DECLARE t record; owner text := current_database() || '_owner'; BEGIN "
                            "EXECUTE format('CREATE ROLE %I NOLOGIN', owner); "
                            "FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP "
                            "EXECUTE format('ALTER TABLE public.%I OWNER TO %I', t.tablename, owner); "
                            "END LOOP; END $$; "
                            "GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"user\"");
        before = Contents();
    }

    // Every row of the placeholder tables, as the cluster's superuser reads them.
    Rows Contents()
    {
        Rows rows;
        for (const char* table : {"mwcas", "mwpat", "mwpro", "mwcla", "mwins", "mwphy"}) {
            for (const auto& row : practice.Select(std::string("Select count(*) From ") + table))
                rows.push_back({table, row[0]});
        }
        return rows;
    }

    ProcessOutcome Check(const QStringList& steps)
    {
        return cli.Run(QStringList{"check", "--dictionary", QString::fromStdString(practice.DictionaryPath())} + steps);
    }

    PracticeFixture practice{PracticeEngine::Server};
    Rows before;
    Cli cli;
};

TEST_F(ReadingRightsOnTheServer, CheckWithoutTheRightToInsertRefusesAtOnceNamingTheTables)
{
    struct Case {
        QStringList steps;
        const char* refused;  // the tables named, or nothing when the check runs
    };
    const Case cases[] = {
        {{"--all"}, "MWCAS, MWPAT, MWPRO, MWCLA, MWINS and MWPHY"},
        {{"--cases", "--providers"}, "MWCAS and MWPHY"},
        {{"--procedures"}, "MWPRO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.join(' ').toStdString());
        const ProcessOutcome check = Check(c.steps);
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_EQ(check.out, "") << "no step ran";
        EXPECT_EQ(check.err,
                  std::string("The login \"user\" may not insert rows into ") + c.refused +
                      ": a check or dry run needs that right, since it inserts each placeholder as fix "
                      "does, inside a transaction that it always rolls back (nothing is kept), to find "
                      "exactly what fix would insert. Give \"user\" the right to insert into " +
                      (std::string(c.refused).find(' ') == std::string::npos ? "that table" : "those tables") + ".\n");
    }

    // With the right to insert into the table of the step it runs, the check
    // runs and finds the orphan; nothing is kept.
    practice.ExecNative("GRANT INSERT ON mwpro TO \"user\"");
    const ProcessOutcome check = Check({"--procedures"});
    EXPECT_EQ(check.exitCode, 3) << check.err;
    EXPECT_NE(check.out.find("\n1 orphaned Procedures"), std::string::npos) << check.out;
    EXPECT_EQ(Contents(), before);

    // With the right to insert into every table, every step runs: a rehearsal
    // never moves a sequence, so no right on the sequences is needed.
    practice.ExecNative("GRANT INSERT ON ALL TABLES IN SCHEMA public TO \"user\"");
    const ProcessOutcome all = Check({"--all"});
    EXPECT_EQ(all.exitCode, 3) << all.err;
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(Contents(), before);
}

}  // namespace
