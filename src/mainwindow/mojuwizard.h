#pragma once
// Start-up stand-in of the main window: records the screen size, makes sure
// the parameter databases are there, opens them, loads the settings and shows
// a full-screen window in the stored language. The cameras, the cycle, the IO
// board and the dock come with the real main window.
#include <QSqlQuery>
#include <QWidget>
#include <memory>

class Warnbox;

extern Warnbox *gInitBox;

class MoJuWizard : public QWidget
{
    Q_OBJECT
public:
    explicit MoJuWizard(QWidget *parent = nullptr);
    ~MoJuWizard() override;

    int screenOff = 0;
    int firstSideActive = 1;
    int AccessLevel = 0;
    std::unique_ptr<QSqlQuery> paramQuery;
    std::unique_ptr<QSqlQuery> serialQuery;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openParameterDatabases();
    void buildView();
    void closeDatabases();
};
