/*
 * Words a pass's progress and a wait for the server as short texts for display.
 */
#include "repair/ProgressText.h"

#include "repair/StepNames.h"

#include <cctype>

std::string WithThousands(long long number)
{
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t left = digits.size() - i;
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 120000 gets one at i = 3. The last condition keeps -100000 from starting with
        // "-,".
        if (i > 0 && left % 3 == 0 && digits[i - 1] != '-') text += ',';
        text += digits[i];
    }
    return text;
}

std::string ProgressText(const PassProgress& progress)
{
    std::string step = StepWords(progress.step);
    step.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(step.front())));
    if (progress.searching) return step + ": searching";
    return step + ": " + WithThousands(static_cast<long long>(progress.done)) + " of " +
           WithThousands(static_cast<long long>(progress.found));
}

std::string ServerWaitText(int seconds)
{
    return "Waiting for the server: no answer for " + std::to_string(seconds) + " s";
}
