#include "dialoghandlers.h"

#include "dialogseam.h"
#include "tipbox.h"
#include "warnbox.h"

#include <QFont>
#include <QThread>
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
            box->raise();
            return;
        }
        box->exec();
        delete box;
    });
    DialogSeam::setAskHandler([](const QString &text, QWidget *parent) {
        std::unique_ptr<tipbox> box(new tipbox(2, parent, 600, 420));
        box->setText(text);
        return box->exec();
    });
}
