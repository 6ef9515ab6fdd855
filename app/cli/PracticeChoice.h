// The practice options of the commands that work on practices (fix, check,
// placeholders): --root, and one of --practice NAME, --dictionary PATH or
// --every-practice; the practices they choose, the heading of each under
// --every-practice, and the connection opened to one of them with the
// window's login.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <string>
#include <vector>

class TDbConnection;

inline constexpr char kEveryPracticeOption[] = "--every-practice";

// The rows of the four options, in the order the help lists them.
std::vector<OptionSyntax> PracticeChoiceOptions();

// Throws UsageError unless exactly one practice choice is given, --root only
// with a list, and no positional word.
void CheckPracticeChoice(const Arguments& arguments);

// A practice to run: its name and data path in the list, or the dictionary
// given for it, or why it cannot be run.
struct PracticeToRun {
    std::string name;            // empty when chosen by its dictionary
    std::string dataPath;        // as the list holds it
    std::string dictionaryPath;  // as --dictionary gives it
    std::string problem;
};

// The practices the options choose. Throws when the practice list cannot be
// read or is empty; a practice of the list that cannot be found or has no
// data path comes with its problem.
std::vector<PracticeToRun> ChosenPractices(const Arguments& arguments);

// "Practice 'NAME':", the line each practice stands under with --every-practice.
std::string PracticeHeading(const std::string& name);

// "<program>: 1 of 3 practices failed: 'A'.", the last line of --every-practice.
std::string FailedSummary(const std::vector<std::string>& failedNames, std::size_t practices,
                          const std::string& program);

// Where a practice is, as shown to a person or a program: the dictionary
// file it opened, as it is on disk, or, where none was found, the data path
// as the list holds it (see RunRecord).
struct OpenedPractice {
    std::string dictionaryPath;
    std::string missingDataPath;
};

// Points `datapath` at the practice with the window's login and the password
// (--password-file or the settings), noting in `opened` what it found.
// Throws the practice's problem, or when a folder or a server database given
// as its dictionary holds no practice.
void OpenChosenPractice(TDbConnection& datapath, const PracticeToRun& practice, const Arguments& arguments,
                        OpenedPractice& opened);
