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
    FLabel->setText(QString::fromStdString(ProgressText(progress)));
    // Painted at once: a search may keep the run from the event loop for seconds.
    FLabel->repaint();
}

void ProgressArea::Clear()
{
    FLabel->clear();
    FPace.Reset();
}
