#pragma once
// The styled OK and Cancel buttons of the question and password dialogs; their
// texts are fixed and do not follow the language.
#include <QPushButton>

class okbtn : public QPushButton
{
    Q_OBJECT
public:
    explicit okbtn(QWidget *parent = nullptr);
};

class cancelbtn : public QPushButton
{
    Q_OBJECT
public:
    explicit cancelbtn(QWidget *parent = nullptr);
};
