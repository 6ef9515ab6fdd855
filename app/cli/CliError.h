// The command line was not understood: tolvane-cli prints its usage and exits with 2.
#pragma once

#include <stdexcept>

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
