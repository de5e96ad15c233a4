#pragma once
// The application object; main creates it once and keeps it in gApplication.
#include <QApplication>

class MApplication : public QApplication
{
    Q_OBJECT
public:
    MApplication(int &argc, char **argv);
};
