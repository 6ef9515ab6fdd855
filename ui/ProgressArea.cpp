#include "ui/ProgressArea.h"

#include "repair/ProgressText.h"

#include <QLabel>
#include <QWidget>

namespace {

// Under the buttons, the width of the window less its margins.
const DesignRect kArea = {8, 207, 525, 17};
const int kBottomMargin = 6;
constexpr std::chrono::milliseconds kUpdateInterval{100};

}  // namespace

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
    FProgress = ProgressText(progress);
    ShowText(FProgress);
}

void ProgressArea::ShowServerWait(int seconds) { ShowText(seconds > 0 ? ServerWaitText(seconds) : FProgress); }

void ProgressArea::ShowText(const std::string& text)
{
    FLabel->setText(QString::fromStdString(text));
    // Painted at once: a search may keep the run from the event loop for seconds.
    FLabel->repaint();
}

void ProgressArea::Clear()
{
    FLabel->clear();
    FPace.Reset();
    FProgress.clear();
}
