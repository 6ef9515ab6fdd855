// The command line was not understood: the program prints the problem and its
// help on standard error and exits with 2 (ProgramAnswers.h).
#pragma once

#include <stdexcept>

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
