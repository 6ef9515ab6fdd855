#include "tests/ui/UserScript.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Exit codes of the loop that tell who ended it; the program's own is 0.
const int kScriptDone = 42;
const int kScriptStuck = 43;
// Polls before a step that never comes true counts as a failure.
const int kPatience = 2000;

}  // namespace

UserScript& UserScript::Then(Step step)
{
    FSteps.push_back(std::move(step));
    return *this;
}

UserScript& UserScript::AnswerBox(std::string* text, const std::string& expectedCaption)
{
    return Then([text, expectedCaption] {
        QMessageBox* box = ActiveMessageBox();
        if (!box) return false;
        EXPECT_EQ(box->windowTitle().toStdString(), expectedCaption);
        EXPECT_EQ(box->buttons().size(), 1);
        if (text) *text = box->text().toStdString();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return true;
    });
}

Ending UserScript::Play(const std::function<void()>& start)
{
    bool started = false;
    bool returned = false;
    int polls = 0;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!started) return;
        if (FNext < static_cast<int>(FSteps.size()) && FSteps[FNext]()) ++FNext;
        if (returned && FNext == static_cast<int>(FSteps.size()))
            QCoreApplication::exit(kScriptDone);
        else if (++polls > kPatience)
            QCoreApplication::exit(kScriptStuck);
    });
    poll.start();
    QTimer::singleShot(0, [&] {
        // Marks the return also when an error leaves `start` for the error box.
        struct MarkReturned {
            bool& flag;
            ~MarkReturned() { flag = true; }
        } markReturned{returned};
        started = true;
        start();
    });
    const int code = QCoreApplication::exec();
    poll.stop();
    if (code == kScriptStuck)
        ADD_FAILURE() << "The script waited in vain at step " << FNext + 1 << " of " << FSteps.size();
    return code == 0 ? Ending::ProgramEnded : Ending::ScriptDone;
}

QWidget* ActiveModal() { return QApplication::activeModalWidget(); }

QMessageBox* ActiveMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

void Soon(std::function<void()> action)
{
    // The timer's slot object is owned by Qt and freed once the slot has run;
    // the analyzer cannot follow that ownership.
    QTimer::singleShot(0, std::move(action));  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)
}

void PostClick(QWidget& control)
{
    const QPointF centre = QRectF(control.rect()).center();
    const QPointF global = control.mapToGlobal(centre);
    QCoreApplication::postEvent(&control, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&control, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
}
