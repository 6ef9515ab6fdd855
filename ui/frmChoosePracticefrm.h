// The practice chooser: lists the practices of the root data directory
// (table MWDBLIST) in a modal window and returns the one the user picks.
#pragma once

#include "db/TDbConnection.h"
#include "db/TDbQuery.h"

#include <QDialog>

#include <optional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class TDataSource;
class TDbGrid;

// What the chooser returns. A dictionary path of exactly "MWDDF.ADD" means
// that no practice was chosen.
struct ChosenPractice {
    std::string datasetName;
    std::string dictionaryPath;
};

class TfrmChoosePractice : public QDialog {
    Q_OBJECT
public:
    TfrmChoosePractice();

    // Opens the practice list on the root data directory, shows this window
    // modally and returns the chosen practice. The root-directory connection
    // is disconnected again on the way out, also when an error passes.
    ChosenPractice ChoosePractice();
    // Lists the practices of `root` from now on instead of the root data
    // directory in the user's settings, which is then never read.
    void UseRootDataPath(std::string root) { FRootDataPath = std::move(root); }

    QFrame* Panel1;
    TDbGrid* DBGrid1;
    TDataSource* DataSourceMWDBLIST;
    QLabel* Label1;
    QPushButton* Button1;  // Ok
    QPushButton* Button2;  // Exit
    TDbConnection DbConnectionRootDataPath;
    TDbQuery MWDBLIST;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handlers; each reports its own errors (ui/HandlerErrors.h).
    void FormShow();
    void Button1Click();
    void Button2Click();
    void DBGrid1DblClick();
    bool DBGrid1KeyPress(char key);  // true when the key was handled
    void GetSelectedPractice();

    void CreateControls();

    std::string FDataPath;
    std::string FDatasetName;
    std::optional<std::string> FRootDataPath;  // given on the command line
};
