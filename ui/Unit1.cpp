#include "ui/Unit1.h"

#include "practice/PracticeLogin.h"
#include "practice/RepairLog.h"
#include "practice/RootDataPath.h"
#include "repair/RepairTexts.h"
#include "repair/RunRecord.h"
#include "ui/DesignLayout.h"
#include "ui/HandlerErrors.h"
#include "ui/MessageBoxes.h"
#include "ui/frmChoosePracticefrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

namespace {

const char* const kDesignCaption = "Tolvane";
const char* const kPracticeCaptionPrefix = "Tolvane... ";
const QSize kClientSize(541, 209);
const char* const kStatusLineAtStart = "__";

// The option boxes, top to bottom, in tab order after the two buttons.
struct CheckBoxDesign {
    QCheckBox* TForm1::*control;
    const char* caption;
    DesignRect rect;
};
const CheckBoxDesign kCheckBoxes[] = {
    {&TForm1::CheckBox1, "Search for Cases", {8, 24, 161, 17}},
    {&TForm1::CheckBox2, "Search for Charts", {8, 41, 169, 17}},
    {&TForm1::CheckBox3, "Search for Procedure Codes", {8, 59, 177, 17}},
    {&TForm1::CheckBox4, "Search for Diagnosis Codes", {8, 76, 161, 17}},
    {&TForm1::CheckBox5, "Search for Claims", {8, 94, 97, 17}},
    {&TForm1::CheckBox6, "Search for Insurance", {8, 112, 137, 17}},
    {&TForm1::CheckBox7, "Search for Providers", {8, 127, 153, 17}},
};

// The status lines. The top two never change; the cases count stands on the
// third row and each later count level with its own option.
struct LabelDesign {
    QLabel* TForm1::*control;
    int top;
};
const int kStatusLineLeft = 192;
const int kStatusLineGap = 4;  // at least, between an option and its line
const LabelDesign kLabels[] = {
    {&TForm1::Label1, 25}, {&TForm1::Label4, 41},  {&TForm1::Label2, 57},  {&TForm1::Label3, 73},
    {&TForm1::Label5, 92}, {&TForm1::Label6, 113}, {&TForm1::Label7, 132},
};

const DesignRect kButton2 = {8, 176, 75, 25};    // E&xit
const DesignRect kButton1 = {129, 176, 75, 25};  // &Fix

// Enables Fix again when the run ends, whichever way it ends (before an
// error box, which comes after), and gives it back the keyboard focus, which
// moved on to Exit when Fix was disabled: Space or Enter then runs Fix again
// instead of ending the program.
class EnableOnExit {
public:
    explicit EnableOnExit(QWidget& control) : FControl(control) {}
    ~EnableOnExit()
    {
        FControl.setEnabled(true);
        FControl.setFocus();
    }
    EnableOnExit(const EnableOnExit&) = delete;
    EnableOnExit& operator=(const EnableOnExit&) = delete;

private:
    QWidget& FControl;
};

// While a run goes on, the busy pointer over the window; when it ends,
// whichever way, the pointer as it was and the progress area cleared, before
// any message box.
class RunUnderWay {
public:
    RunUnderWay(QWidget& window, ProgressArea& progress) : FWindow(window), FProgress(progress)
    {
        FWindow.setCursor(Qt::BusyCursor);
    }
    ~RunUnderWay()
    {
        FWindow.unsetCursor();
        FProgress.Clear();
    }
    RunUnderWay(const RunUnderWay&) = delete;
    RunUnderWay& operator=(const RunUnderWay&) = delete;

private:
    QWidget& FWindow;
    ProgressArea& FProgress;
};

}  // namespace

TForm1::TForm1() : datapath("datapath"), FRepairRun(datapath)
{
    SetUpPracticeLogin(datapath);
    CreateControls();
}

void TForm1::CreateControls()
{
    setWindowTitle(kDesignCaption);
    const DesignScale scale(*this);

    Button1 = new QPushButton("&Fix", this);
    Button2 = new QPushButton("E&xit", this);
    scale.place(*Button2, kButton2);
    scale.place(*Button1, kButton1);
    Button1->setEnabled(false);  // until a practice is chosen
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    QWidget* previous = Button2;
    setTabOrder(Button1, Button2);
    for (const CheckBoxDesign& design : kCheckBoxes) {
        QCheckBox* box = this->*design.control = new QCheckBox(design.caption, this);
        scale.place(*box, design.rect);
        setTabOrder(previous, box);
        previous = box;
    }
    CheckBox4->setEnabled(false);

    // The lines stand where designed, or further right where a font wider
    // than the design's would take an option's caption under them.
    int linesLeft = scale(kStatusLineLeft);
    for (const CheckBoxDesign& design : kCheckBoxes)
        linesLeft = std::max(linesLeft, (this->*design.control)->geometry().right() + 1 + scale(kStatusLineGap));
    for (const LabelDesign& design : kLabels) {
        QLabel* label = this->*design.control = new QLabel(kStatusLineAtStart, this);
        scale.placeAutoSized(*label, kStatusLineLeft, design.top);
        label->move(linesLeft, label->y());
    }

    Progress = std::make_unique<ProgressArea>(*this, scale);
    setFixedSize(scale.size(kClientSize.width(), ProgressArea::GrownHeight(kClientSize.height())));
    CenterOnScreen(*this);
}

void TForm1::UsePracticeChooser(TfrmChoosePractice& chooser) { FChooser = &chooser; }

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FShown) return;
    FShown = true;
    FormShow();
}

// Asks for the practice before the window becomes visible. When the chooser
// fails, its error is shown and the window then becomes visible without a
// practice: design caption, Fix disabled.
void TForm1::FormShow()
{
    RunReportingErrors([this] {
        if (!FChooser) throw std::logic_error("The main window has no practice chooser.");
        FChooser->Label1->setText("");
        const ChosenPractice practice = FChooser->ChoosePractice();
        if (practice.dictionaryPath == DictionaryPath("")) {
            RequestTermination();
            return;
        }
        Button1->setEnabled(true);
        datapath.Disconnect();
        datapath.SetConnectPath(practice.dictionaryPath);
        setWindowTitle(QString::fromStdString(kPracticeCaptionPrefix + practice.datasetName));
        FPracticeName = practice.datasetName;
        Button1->setFocus();
    });
}

// An error ends the run; Fix is enabled and focused again before it is shown.
void TForm1::Button1Click()
{
    RunReportingErrors([this] {
        Button1->setEnabled(false);
        const EnableOnExit enableFix(*Button1);
        const std::vector<std::string> damageNotes = RunWhileBusy();
        ShowMessage(kProcessCompleted);
        // Damage where no step reads or writes: the run went on beside it.
        for (const std::string& note : damageNotes) ShowWarning(note);
    });
}

// The run itself, with the busy pointer and the progress area, and its
// entry in the system log. Returns the notes of damage the run went on beside.
std::vector<std::string> TForm1::RunWhileBusy()
{
    const RunUnderWay busy(*this, *Progress);
    PresentDictionaryPassword(datapath);
    RunRecord record;
    record.practiceName = FPracticeName;
    record.dictionaryPath = DictionaryPathAsOnDisk(datapath.ConnectPath());
    try {
        RunAndRecord(FRepairRun, *this, record);
    } catch (...) {
        LogRepairRun(record);
        throw;
    }
    LogRepairRun(record);
    return record.damageNotes;
}

void TForm1::Button2Click()
{
    RunReportingErrors([] { RequestTermination(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Like Exit: the window stays until the program ends.
    event->ignore();
    RequestTermination();
}

// Ends the message loop at its next turn. Inside a run, processing pending
// messages only marks the application as ending; any modal box opened after
// that closes again at once.
void TForm1::RequestTermination() noexcept { QCoreApplication::exit(0); }

bool TForm1::IsTicked(RepairStep step)
{
    switch (step) {
    case RepairStep::Cases: return CheckBox1->isChecked();
    case RepairStep::Charts: return CheckBox2->isChecked();
    case RepairStep::ProcedureCodes: return CheckBox3->isChecked();
    case RepairStep::Claims: return CheckBox5->isChecked();
    case RepairStep::Insurance: return CheckBox6->isChecked();
    case RepairStep::Providers: return CheckBox7->isChecked();
    }
    return false;
}

void TForm1::WriteStatusLine(RepairStep step, const std::string& text)
{
    QLabel* line = nullptr;
    switch (step) {
    case RepairStep::Cases: line = Label2; break;
    case RepairStep::ProcedureCodes: line = Label3; break;
    case RepairStep::Claims: line = Label5; break;
    case RepairStep::Insurance: line = Label6; break;
    case RepairStep::Providers: line = Label7; break;
    case RepairStep::Charts: return;  // the charts step has no line
    }
    line->setText(QString::fromStdString(text));
    line->adjustSize();
}

void TForm1::ProcessPendingMessages() { FPendingEvents.Process(); }

void TForm1::PassProgressed(const PassProgress& progress) { Progress->Show(progress); }

// Shown as the wait goes on; the window goes on answering meanwhile (its
// events are processed as between rows).
void TForm1::WaitingForServer(int seconds)
{
    Progress->ShowServerWait(seconds);
    FPendingEvents.Process();
}
