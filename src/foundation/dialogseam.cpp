#include "foundation/dialogseam.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>
#include <map>
#include <utility>

namespace DialogSeam {
namespace {
WarnHandler &warnHandler()
{
    static WarnHandler handler;
    return handler;
}
WarnHandler &informHandler()
{
    static WarnHandler handler;
    return handler;
}
AskHandler &askHandler()
{
    static AskHandler handler;
    return handler;
}

// GUI thread only, like the dialogs themselves.
std::map<int, ModalListener> &modalListeners()
{
    static std::map<int, ModalListener> listeners;
    return listeners;
}

void notifyModal()
{
    // A listener may add or remove listeners; work on a copy.
    const std::map<int, ModalListener> listeners = modalListeners();
    for (const auto &entry : listeners)
        if (entry.second)
            entry.second();
}

// Dialogs are widgets, and widgets live on the GUI thread only.
bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void showWarning(const QString &text, QWidget *parent)
{
    notifyModal();
    if (warnHandler())
        warnHandler()(text, parent);
}

void showMessage(const QString &text, QWidget *parent)
{
    if (!informHandler()) {
        showWarning(text, parent);
        return;
    }
    notifyModal();
    informHandler()(text, parent);
}
} // namespace

void warn(const QString &text, QWidget *parent)
{
    qWarning().noquote() << "message:" << text;
    if (!onGuiThread()) {
        // Shown by the GUI thread once it gets to it; a parent widget of the
        // caller's may be gone by then, so the message stands alone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { showWarning(text, nullptr); }, Qt::QueuedConnection);
        return;
    }
    showWarning(text, parent);
}

void inform(const QString &text, QWidget *parent)
{
    qInfo().noquote() << "message:" << text;
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { showMessage(text, nullptr); }, Qt::QueuedConnection);
        return;
    }
    showMessage(text, parent);
}

int ask(const QString &text, QWidget *parent)
{
    if (!onGuiThread()) {
        // Waiting here for the GUI thread could dead-lock against it.
        qCritical().noquote() << "question asked outside the GUI thread, taken as Cancel:" << text;
        return 0;
    }
    notifyModal();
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

WarnHandler setInformHandler(WarnHandler handler)
{
    return std::exchange(informHandler(), std::move(handler));
}

AskHandler setAskHandler(AskHandler handler)
{
    return std::exchange(askHandler(), std::move(handler));
}

int addModalListener(ModalListener listener)
{
    static int nextId = 0;
    const int id = ++nextId;
    modalListeners()[id] = std::move(listener);
    return id;
}

void removeModalListener(int id)
{
    modalListeners().erase(id);
}

} // namespace DialogSeam
