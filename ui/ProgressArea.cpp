#include "ui/ProgressArea.h"

#include "repair/StepNames.h"

#include <QLabel>
#include <QWidget>

#include <cctype>

namespace {

// Under the buttons, the width of the window less its margins.
const DesignRect kArea = {8, 207, 525, 17};
const int kBottomMargin = 6;
constexpr std::chrono::milliseconds kUpdateInterval{100};

// 333287 as "333,287".
std::string GroupedDigits(std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::string ProgressText(const PassProgress& progress)
{
    std::string step = StepWords(progress.step);
    step.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(step.front())));
    if (progress.searching) return step + ": searching";
    return step + ": " + GroupedDigits(progress.done) + " of " + GroupedDigits(progress.found);
}

ProgressArea::ProgressArea(QWidget& window, const DesignScale& scale)
    : FLabel(new QLabel(&window)), FPace(kUpdateInterval)
{
    scale.place(*FLabel, kArea);
}

int ProgressArea::GrownHeight(int clientHeight)
{
    return std::max(clientHeight, kArea.top + kArea.height + kBottomMargin);
}

void ProgressArea::Show(const PassProgress& progress)
{
    if (!FPace.Due(progress)) return;
    FLabel->setText(QString::fromStdString(ProgressText(progress)));
    // Painted at once: a search may keep the run from the event loop for seconds.
    FLabel->repaint();
}

void ProgressArea::Clear()
{
    FLabel->clear();
    FPace.Reset();
}
