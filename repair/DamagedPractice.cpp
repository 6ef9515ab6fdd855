/*
 * Words a DbDamage for the user, both when it stops a run and when the run goes on beside it. Both
 * messages share the same pieces: the file, the damaged part, the first finding and the closing
 * advice. A sequence met by DamageElsewhereMessage takes its own route, where StepMending decides
 * between naming a repair step and sending the user to the administrator. Nothing here keeps state
 * or touches the practice's data.
 */
#include "repair/DamagedPractice.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "db/PracticeLocation.h"
#include "repair/PlaceholderTables.h"
#include "repair/StepNames.h"

namespace {

const char* const kWhatToDo =
    "Restore the practice from a backup, or have the practice-management system's own tools rebuild it.";

// The sequences the column switch of a step moves past the largest number.
struct MendedSequence {
    const char* table;
    const char* column;
    RepairStep step;
};
const MendedSequence kMendedSequences[] = {
    {kCaseTable.table, kCaseTable.key, RepairStep::Cases},
    {kClaimTable.table, kClaimTable.key, RepairStep::Claims},
};

// "the cases step", "the cases and charts steps", "the cases, charts and claims steps"
std::string StepsText(const std::vector<RepairStep>& steps)
{
    std::string text = "the ";
    for (std::size_t at = 0; at < steps.size(); ++at) {
        if (at > 0) text += at + 1 == steps.size() ? " and " : ", ";
        text += StepWords(steps[at]);
    }
    // Needs at least one step: an empty list would give "the  steps", so DamagedPracticeMessage
    // words that case apart.
    return text + (steps.size() == 1 ? " step" : " steps");
}

std::string Capitalised(std::string text)
{
    // Only ASCII a to z is raised, so the result does not depend on the locale and the bytes of a
    // UTF-8 character stay whole.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

std::string FirstFinding(const DbDamage& damage)
{
    // Later findings are left out. With none, the unquoted words complete the sentence as "the
    // engine found no more".
    return damage.findings.empty() ? std::string("no more") : "\"" + damage.findings.front() + "\"";
}

// The file as the system finds it (a connect path may be written in any
// letter case, with either separator), or as given where it cannot be found.
std::string ShownFile(const std::string& connectPath)
{
    // A path that cannot be resolved must not replace the damage message with an error of its own.
    try {
        return Utf8FromPath(ResolveExistingPath(connectPath));
    } catch (const std::exception&) {
        return connectPath;
    }
}

// "The practice file … is damaged, in the table MWPAT: the engine found "…"."
std::string DamageText(const std::string& connectPath, const DbDamage& damage)
{
    return "The practice file " + ShownFile(connectPath) + " is damaged, in " + DamagedPartText(damage) +
           ": the engine found " + FirstFinding(damage) + ".";
}

}  // namespace

std::string DamagedPartText(const DbDamage& damage)
{
    switch (damage.part) {
    case DbDamagedPart::Table: return "the table " + damage.table;
    case DbDamagedPart::Index: return "the index " + damage.index + " of the table " + damage.table;
    case DbDamagedPart::Header: return "its header";
    case DbDamagedPart::Schema: return "its list of tables and indexes";
    case DbDamagedPart::FreePages: return "its list of free pages";
    case DbDamagedPart::File: return "the file as a whole";
    case DbDamagedPart::Sequence: return damage.table + ".\"" + damage.column + "\" and its sequence";
    }
    return "";
}

// The pointer leads into kMendedSequences, which lives as long as the program, so the caller keeps
// it freely and never deletes it.
const RepairStep* StepMending(const DbDamage& damage)
{
    // Damage to the table MWCAS itself gives null; only its sequence is mended by a step.
    if (damage.part != DbDamagedPart::Sequence) return nullptr;
    for (const MendedSequence& mended : kMendedSequences)
        if (EqualsIgnoringCase(damage.table, mended.table) && EqualsIgnoringCase(damage.column, mended.column))
            return &mended.step;
    return nullptr;
}

std::string DamagedPracticeMessage(const std::string& connectPath, const DbDamage& damage,
                                   const std::vector<RepairStep>& committed)
{
    const std::string changed = committed.empty() ? std::string("Nothing was changed.")
                                                  : Capitalised(StepsText(committed)) +
                                                        " had been committed before the damage was met; nothing "
                                                        "else was changed.";
    return DamageText(connectPath, damage) + " " + changed + " " + kWhatToDo;
}

std::string DamageElsewhereMessage(const std::string& connectPath, const DbDamage& damage)
{
    if (damage.part == DbDamagedPart::Sequence) {
        const RepairStep* step = StepMending(damage);
        // For MWCAS."Case Number" this reads "A fix of the cases step mends it."
        const std::string mend = step ? "A fix of " + StepsText({*step}) + " mends it."
                                      : "Have the database's administrator move the sequence past that number.";
        const std::string finding = damage.findings.empty() ? "" : damage.findings.front();
        return "The practice in " + LocatePractice(connectPath).place + " is damaged: " + finding + ". " + mend;
    }
    // The table is not checked here: the caller must pass only damage that the run can leave
    // aside, or this sentence is untrue.
    return DamageText(connectPath, damage) + " Tolvane neither reads nor writes it, so this run went on. " + kWhatToDo;
}
