#include "ui/frmChoosePracticefrm.h"

#include "practice/PracticeList.h"
#include "practice/RootDataPath.h"
#include "ui/DesignLayout.h"
#include "ui/HandlerErrors.h"
#include "ui/TDataSource.h"
#include "ui/TDbGrid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kCaption = "Choose A Practice";
const QSize kClientSize(410, 230);
const int kPanelHeight = 185;
const DesignRect kLabel1 = {8, 192, 0, 0};
const DesignRect kButton2 = {232, 200, 75, 25};
const DesignRect kButton1 = {312, 200, 75, 25};
const char* const kOkCaption = "&Ok";
const char* const kCancelCaption = "&Cancel";  // at design
const char* const kExitCaption = "&Exit";      // once shown

// Disconnects the root-directory connection when ChoosePractice ends, which
// closes the practice list, and lets the grid show the closed list.
class ListCloser {
public:
    ListCloser(TDbConnection& connection, TDataSource& dataSource) : FConnection(connection), FDataSource(dataSource) {}
    ~ListCloser()
    {
        try {
            FConnection.Disconnect();
        } catch (...) {
            // A connection that cannot even close has nothing left to release.
        }
        FDataSource.Refresh();
    }
    ListCloser(const ListCloser&) = delete;
    ListCloser& operator=(const ListCloser&) = delete;

private:
    TDbConnection& FConnection;
    TDataSource& FDataSource;
};

}  // namespace

TfrmChoosePractice::TfrmChoosePractice()
    : DbConnectionRootDataPath("DbConnectionRootDataPath"),
      MWDBLIST("MWDBLIST", DbConnectionRootDataPath, kPracticeListStatement)
{
    DbConnectionRootDataPath.SetServerTypes(stRemote | stLocal);
    DbConnectionRootDataPath.SetLoginPrompt(false);
    CreateControls();
}

void TfrmChoosePractice::CreateControls()
{
    setWindowTitle(kCaption);
    const DesignScale scale(*this);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(0, 0, scale(kClientSize.width()), scale(kPanelHeight));
    DBGrid1 = new TDbGrid(Panel1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(Panel1->frameWidth(), Panel1->frameWidth(), Panel1->frameWidth(),
                                    Panel1->frameWidth());
    panelLayout->addWidget(DBGrid1);
    DataSourceMWDBLIST = new TDataSource(MWDBLIST, this);
    DBGrid1->SetDataSource(DataSourceMWDBLIST);

    Label1 = new QLabel("__", this);
    scale.placeAutoSized(*Label1, kLabel1.left, kLabel1.top);

    Button2 = new QPushButton(kCancelCaption, this);
    Button1 = new QPushButton(kOkCaption, this);
    for (QPushButton* button : {Button1, Button2}) {
        // Neither is the default button: Enter acts only through the grid.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    scale.place(*Button2, kButton2);
    scale.place(*Button1, kButton1);
    setTabOrder(DBGrid1, Button1);
    setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TfrmChoosePractice::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmChoosePractice::Button2Click);
    DBGrid1->installEventFilter(this);
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };

    setFixedSize(scale.size(kClientSize.width(), kClientSize.height()));
    CenterOnScreen(*this);
}

ChosenPractice TfrmChoosePractice::ChoosePractice()
{
    const ListCloser closer(DbConnectionRootDataPath, *DataSourceMWDBLIST);
    DbConnectionRootDataPath.Disconnect();
    DbConnectionRootDataPath.SetConnectPath(FRootDataPath ? *FRootDataPath : GetRootDataPath());
    MWDBLIST.Open();
    DataSourceMWDBLIST->Refresh();
    exec();
    return {FDatasetName, DictionaryPath(FDataPath)};
}

void TfrmChoosePractice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmChoosePractice::FormShow()
{
    RunReportingErrors([this] {
        Button2->setText(kExitCaption);
        DBGrid1->setFocus();
    });
}

void TfrmChoosePractice::keyPressEvent(QKeyEvent* event)
{
    // Skips the dialog's own keys: Enter presses no default button and Esc
    // does not close the window.
    QWidget::keyPressEvent(event);  // NOLINT(bugprone-parent-virtual-call): the dialog's keys are skipped on purpose
}

bool TfrmChoosePractice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
        const QString text = keyEvent.text();
        if (text.size() == 1 && text[0].unicode() < 0x80) return DBGrid1KeyPress(static_cast<char>(text[0].unicode()));
    }
    return QDialog::eventFilter(watched, event);
}

// Ok, a double-click and Enter in the grid pick the current row. An error
// leaves the chooser open once the error box is answered.
void TfrmChoosePractice::Button1Click()
{
    RunReportingErrors([this] { GetSelectedPractice(); });
}

void TfrmChoosePractice::Button2Click()
{
    RunReportingErrors([this] {
        FDataPath.clear();
        FDatasetName.clear();
        close();
    });
}

void TfrmChoosePractice::DBGrid1DblClick()
{
    RunReportingErrors([this] { GetSelectedPractice(); });
}

bool TfrmChoosePractice::DBGrid1KeyPress(char key)
{
    if (key != '\r' && key != '\n') return false;
    RunReportingErrors([this] { GetSelectedPractice(); });
    return true;  // also after an error: the key was the pick
}

void TfrmChoosePractice::GetSelectedPractice()
{
    FDataPath = MWDBLIST.FieldAsText("Data Path");
    FDatasetName = MWDBLIST.FieldAsText("Dataset Name");
    close();
}
