#include "widgets/dialoghandlers.h"

#include "foundation/dialogseam.h"
#include "widgets/tipbox.h"
#include "widgets/warnbox.h"

#include <QFont>
#include <QThread>
#include <QTimer>
#include <memory>


void initWidgetResources()
{
    // A static library's resources are registered only when asked for.
    Q_INIT_RESOURCE(widgets);
}

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("SimHei"),
                               {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Droid Sans Fallback")});
}

void installDialogHandlers()
{
    initWidgetResources();
    installFontSubstitutes();
    DialogSeam::setWarnHandler([](const QString &text, QWidget *parent) {
        auto *box = new Warnbox(parent);
        box->setText(text);
        if (QThread::currentThread()->loopLevel() == 0) {
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
            // Windows shown later in start-up (the full-screen main window)
            // would cover it; once the event loop runs it comes back on top.
            QTimer::singleShot(0, box, [box] {
                box->raise();
                box->activateWindow();
            });
            return;
        }
        box->exec();
        delete box;
    });
    DialogSeam::setInformHandler([](const QString &text, QWidget *parent) {
        std::unique_ptr<tipbox> box(new tipbox(1, parent, 600, 420));
        box->setText(text);
        tipbox *message = box.get();
        QTimer::singleShot(0, message, [message] {
            message->raise();
            message->activateWindow();
        });
        box->exec();
    });
    DialogSeam::setAskHandler([](const QString &text, QWidget *parent) {
        std::unique_ptr<tipbox> box(new tipbox(2, parent, 600, 420));
        box->setText(text);
        // Start-up warnings shown without blocking come back on top once an
        // event loop runs, and while the question is modal they cannot be
        // closed: the question must end up above them or nobody can answer.
        tipbox *question = box.get();
        QTimer::singleShot(0, question, [question] {
            question->raise();
            question->activateWindow();
        });
        return box->exec();
    });
}
