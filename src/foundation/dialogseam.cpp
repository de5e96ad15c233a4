#include "dialogseam.h"

#include <QDebug>
#include <utility>

namespace DialogSeam {
namespace {
WarnHandler &warnHandler()
{
    static WarnHandler handler;
    return handler;
}
AskHandler &askHandler()
{
    static AskHandler handler;
    return handler;
}
} // namespace

void warn(const QString &text, QWidget *parent)
{
    qWarning().noquote() << "message:" << text;
    if (warnHandler())
        warnHandler()(text, parent);
}

int ask(const QString &text, QWidget *parent)
{
    if (!askHandler()) {
        qWarning().noquote() << "question without an answer, taken as Cancel:" << text;
        return 0;
    }
    return askHandler()(text, parent);
}

WarnHandler setWarnHandler(WarnHandler handler)
{
    return std::exchange(warnHandler(), std::move(handler));
}

AskHandler setAskHandler(AskHandler handler)
{
    return std::exchange(askHandler(), std::move(handler));
}

} // namespace DialogSeam
