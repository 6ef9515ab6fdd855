// The main window: the search options, the status lines, Fix and Exit. At
// its first show it asks the practice chooser for a practice and points its
// connection `datapath` at that practice's data dictionary; Fix runs the
// repair run with this window as its front end.
#pragma once

#include "db/TDbConnection.h"
#include "repair/PendingEvents.h"
#include "repair/RepairRun.h"
#include "ui/ProgressArea.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TfrmChoosePractice;

class TForm1 : public QWidget, public RepairFrontEnd {
    Q_OBJECT
public:
    TForm1();

    // The chooser asked at first show; it must outlive this window's first show.
    void UsePracticeChooser(TfrmChoosePractice& chooser);

    QCheckBox* CheckBox1;  // Search for Cases
    QCheckBox* CheckBox2;  // Search for Charts
    QCheckBox* CheckBox3;  // Search for Procedure Codes
    QCheckBox* CheckBox4;  // Search for Diagnosis Codes, disabled at all times
    QCheckBox* CheckBox5;  // Search for Claims
    QCheckBox* CheckBox6;  // Search for Insurance
    QCheckBox* CheckBox7;  // Search for Providers
    QLabel* Label1;        // the status lines, "__" until a run writes them
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QPushButton* Button1;  // Fix
    QPushButton* Button2;  // Exit
    TDbConnection datapath;

    // The repair run's view of this window.
    bool IsTicked(RepairStep step) override;
    void WriteStatusLine(RepairStep step, const std::string& text) override;
    void ProcessPendingMessages() override;
    bool ShowsProgress() override { return true; }
    void PassProgressed(const PassProgress& progress) override;
    void WaitingForServer(int seconds) override;

    // Below the buttons: how far the run under way has come (ProgressArea.h).
    std::unique_ptr<ProgressArea> Progress;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The handlers; each reports its own errors (ui/HandlerErrors.h).
    void FormShow();
    void Button1Click();
    void Button2Click();
    std::vector<std::string> RunWhileBusy();

    void CreateControls();
    static void RequestTermination() noexcept;

    TfrmChoosePractice* FChooser = nullptr;
    std::string FPracticeName;  // as the chooser listed it, for the system log
    RepairRun FRepairRun;
    PendingEvents FPendingEvents;
    bool FShown = false;
};
