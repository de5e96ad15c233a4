#include "widgets/sharedinputs.h"

#include "widgets/edit.h"
#include "widgets/inputbox.h"
#include "widgets/keyboards.h"
#include "widgets/widgethost.h"
#include "widgets/widgetkit.h"

#include <QCoreApplication>

NumCharInput *&gNumCharInput = gpNumCharInput;
NumberInput *&gNumberInput = gpNumberInput;
inputbox *gPasswordBox = nullptr;

namespace {
// While the application shuts down nothing is made anew.
bool mayRecreate()
{
    return QCoreApplication::instance() && !QCoreApplication::closingDown();
}

// A keyboard made anew lives in the main window, like the first one.
QWidget *defaultParent()
{
    return widgetHost().keyboardParent();
}

void makeNumCharInput(QWidget *parent);
void makeNumberInput(QWidget *parent);
void makePasswordBox(QWidget *parent);

void makeNumCharInput(QWidget *parent)
{
    gpNumCharInput = new NumCharInput(parent);
    QObject::connect(gpNumCharInput, &QObject::destroyed, [] {
        if (!gpNumCharInput && mayRecreate())
            makeNumCharInput(defaultParent());
    });
}

void makeNumberInput(QWidget *parent)
{
    gpNumberInput = new NumberInput(parent);
    QObject::connect(gpNumberInput, &QObject::destroyed, [] {
        if (!gpNumberInput && mayRecreate())
            makeNumberInput(defaultParent());
    });
}

void makePasswordBox(QWidget *parent)
{
    gPasswordBox = new inputbox(0, parent);
    gPasswordBox->hide();
    QObject::connect(gPasswordBox, &QObject::destroyed, [] {
        if (!gPasswordBox && mayRecreate())
            makePasswordBox(nullptr);
    });
}
} // namespace

void createSharedInputs(QWidget *parent)
{
    initTouchKitResources();
    QWidget *keyboardParent = parent ? parent : defaultParent();
    if (!gpNumberInput)
        makeNumberInput(keyboardParent);
    if (!gpNumCharInput)
        makeNumCharInput(keyboardParent);
    if (!gPasswordBox)
        makePasswordBox(parent);
}

void ensureSharedKeyboards()
{
    if (!gpNumberInput && mayRecreate())
        makeNumberInput(defaultParent());
    if (!gpNumCharInput && mayRecreate())
        makeNumCharInput(defaultParent());
}
