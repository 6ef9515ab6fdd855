// The application object: the application title, and a last resort for an
// error that escaped an event handler.
#pragma once

#include <QApplication>

class TolvaneApplication : public QApplication {
    Q_OBJECT
public:
    // Initialises the framework and sets the application title "Tolvane",
    // the caption of every message box.
    TolvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
