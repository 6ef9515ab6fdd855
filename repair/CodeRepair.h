// Code tables: inactive placeholder procedure codes for codes transactions
// use, inactive placeholder carriers for carrier codes cases name, and
// placeholder providers for attending providers of transactions. Each search
// is preceded by the check of the parent key it reads.
#pragma once

#include "db/TDbQuery.h"
#include "repair/RepairFrontEnd.h"

#include <functional>

class TDbConnection;

class CodeRepair {
public:
    explicit CodeRepair(TDbConnection& datapath);

    // Counts the codes actually inserted: an insert a constraint refuses (a
    // key, NOT NULL, CHECK or trigger) is dropped and the pass goes on with
    // the next row; any other error ends the pass.
    int RunProcedures(RepairFrontEnd& frontEnd);
    // Runs each of the three carrier searches whose option is ticked when it
    // is reached; beginSearch is called before each search that runs, ahead
    // of its check.
    int RunInsurance(RepairFrontEnd& frontEnd, const std::function<void()>& beginSearch);
    int RunProviders(RepairFrontEnd& frontEnd);

private:
    TDbQuery qryNullProcCode;
    TDbQuery qryOrphanProc;
    TDbQuery qryAddProc;
    TDbQuery qryNullInsCode;
    TDbQuery qryOrphanIns1;
    TDbQuery qryOrphanIns2;
    TDbQuery qryOrphanIns3;
    TDbQuery qryAddIns;
    TDbQuery qryNullProvCode;
    TDbQuery qryOrphanProv;
    TDbQuery qryAddProv;
};
