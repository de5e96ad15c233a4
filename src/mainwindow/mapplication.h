#pragma once
// The application object; main creates it once and keeps it in gApplication.
#include <QApplication>

class MApplication : public QApplication
{
    Q_OBJECT
public:
    MApplication(int &argc, char **argv);

    // A press anywhere postpones the logout and the dark screen; a press on
    // a dark screen only lights it.
    bool notify(QObject *receiver, QEvent *event) override;
};
