// A damaged practice, as the repair run and its front ends tell it: the
// error that stops a run before it writes into a damaged file (or, once a
// step meets damage, before it writes more), and the notes of damage the run
// reports beside its work. Each says which file, which part of it, what the
// engine found, what was changed, and what to do.
#pragma once

#include "db/StructureCheck.h"
#include "repair/RepairFrontEnd.h"

#include <stdexcept>
#include <string>
#include <vector>

// The part in words: "the table MWPAT", "the index MWTRN_ProcedureCode of the
// table MWTRN", "its header", "MWCAS."Case Number" and its sequence"...
std::string DamagedPartText(const DbDamage& damage);

// `connectPath` is the practice's connect path; the message names the file as
// the system finds it.
// e.g. The practice file /data/Aldergrove/MWDDF.ADD is damaged, in the index
// MWTRN_ProcedureCode of the table MWTRN: the engine found "Page 116:
// btreeInitPage() returns error code 11". Nothing was changed. Restore the
// practice from a backup, or have the practice-management system's own tools
// rebuild it.
// With steps committed before the damage was met, it names them in place of
// "Nothing was changed.".
std::string DamagedPracticeMessage(const std::string& connectPath, const DbDamage& damage,
                                   const std::vector<RepairStep>& committed);

// Damage the run did not stop for: in a table it neither reads nor writes,
// or, on a server, a sequence behind its column (which the cases or claims
// step mends).
std::string DamageElsewhereMessage(const std::string& connectPath, const DbDamage& damage);

// The step whose fix mends a sequence behind its column, if any does.
const RepairStep* StepMending(const DbDamage& damage);

class DamagedPracticeError : public std::runtime_error {
public:
    DamagedPracticeError(const std::string& message, DbDamage damage)
        : std::runtime_error(message), FDamage(std::move(damage))
    {
    }
    const DbDamage& damage() const { return FDamage; }

private:
    DbDamage FDamage;
};
