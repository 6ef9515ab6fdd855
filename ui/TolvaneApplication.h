// The application object. Every error that escapes an event handler (show,
// click, key, double-click) ends here, in the one place that shows it: the
// error box. The handler's own cleanup has run by then, on the way out.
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
