#pragma once
// Answers every message, question and export-folder choice of the records
// dialogs at once, and keeps what was said, so no test blocks on a modal box.
#include "foundation/dialogseam.h"
#include "recorddialogs/recordsdialogparts.h"

#include <QString>
#include <QStringList>

struct DialogAnswers
{
    QStringList warnings;
    QStringList questions;
    int answer = 1;
    QString folder;
    DialogSeam::WarnHandler previousWarn;
    DialogSeam::AskHandler previousAsk;
    ExportFolderChooser previousChooser;

    DialogAnswers()
    {
        previousWarn = DialogSeam::setWarnHandler([this](const QString &t, QWidget *) { warnings << t; });
        previousAsk = DialogSeam::setAskHandler([this](const QString &t, QWidget *) {
            questions << t;
            return answer;
        });
        previousChooser = setExportFolderChooser([this](QWidget *) { return folder; });
    }
    ~DialogAnswers()
    {
        DialogSeam::setWarnHandler(previousWarn);
        DialogSeam::setAskHandler(previousAsk);
        setExportFolderChooser(previousChooser);
    }
    DialogAnswers(const DialogAnswers &) = delete;
    DialogAnswers &operator=(const DialogAnswers &) = delete;
};
