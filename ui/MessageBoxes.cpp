/*
 * Each function builds its box on the stack and runs it with exec, so the caller waits until the
 * user answers; only the error text goes through WithFullStop.
 */
#include "ui/MessageBoxes.h"

#include "db/ErrorText.h"
#include "ui/DesignLayout.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QShowEvent>

namespace {

// A message box that places itself at the centre of the screen once it
// knows its size.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(Icon icon, const std::string& text)
        : QMessageBox(icon, QCoreApplication::applicationName(), QString::fromStdString(text), QMessageBox::Ok)
    {
        // Qt's automatic format could take a message with angle brackets for rich text and hide
        // part of it.
        setTextFormat(Qt::PlainText);
        setDefaultButton(QMessageBox::Ok);
        setEscapeButton(QMessageBox::Ok);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The base call comes first because it can still change the box's size.
        QMessageBox::showEvent(event);
        CenterOnScreen(*this);
    }
};

}  // namespace

void ShowErrorBox(const std::string& message)
{
    CentredMessageBox box(QMessageBox::Critical, WithFullStop(message));
    box.exec();
}

void ShowMessage(const std::string& message)
{
    CentredMessageBox box(QMessageBox::NoIcon, message);
    box.exec();
}

void ShowWarning(const std::string& message)
{
    CentredMessageBox box(QMessageBox::Warning, message);
    box.exec();
}
