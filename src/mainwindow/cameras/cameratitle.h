#pragma once
// The title bars of a camera panel: the normal page (camera label or
// camera buttons, frame rate and counts, run status, the big OK/NG mark)
// and the editing page (picture information). GUI thread only.
#include "widgets/screenfit.h"

#include <QLabel>
#include <QString>
#include <QWidget>

class CameraWgt_DataWidget;
class MultipleBtnGroup;

class CameraWgt_DataWidget_Title : public QWidget
{
    Q_OBJECT
public:
    CameraWgt_DataWidget_Title(CameraWgt_DataWidget *panel, int cameraCount, QWidget *parent = nullptr);

    virtual void Refresh();
    virtual void SetShown(bool single);
    virtual QString ApplyStyle();

    QLabel *cameraLabel() const { return m_cameraLabel; }
    MultipleBtnGroup *selector() const { return m_selector; }
    QLabel *runStatusLabel() const { return m_runStatus; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The run status of the main window's cycle into m_statusPieces.
    void updateStatusPieces();
    // m_linePieces (in m_lineLabel) and the run status into the width the
    // title's other widgets leave: a smaller font while they do not fit
    // whole, cut with the whole line as tooltip below the smallest.
    void fitLine();

    CameraWgt_DataWidget *m_panel;
    QLabel *m_cameraLabel;
    MultipleBtnGroup *m_selector;
    QLabel *m_runStatus;
    int m_camera;
    QLabel *m_lineLabel = nullptr;
    QList<ColourPiece> m_linePieces;
    QList<ColourPiece> m_statusPieces;
    int m_linePixelSize = 0;
    // What the line was last fitted for: the 100 ms refresh fits it again
    // only when a text or the width changed.
    QString m_fittedFor;
};

class CameraWgt_DataWidget_Title_Normal : public CameraWgt_DataWidget_Title
{
    Q_OBJECT
public:
    CameraWgt_DataWidget_Title_Normal(CameraWgt_DataWidget *panel, int cameraCount, QWidget *parent = nullptr);

    void Refresh() override;
    QString ApplyStyle() override;

    QLabel *detectReportLabel() const { return m_detectReport; }
    QLabel *resultLabel() const { return m_result; }

private:
    QLabel *m_detectReport;
    QLabel *m_result;
};

class CameraWgt_DataWidget_Title_SetROI : public CameraWgt_DataWidget_Title
{
    Q_OBJECT
public:
    CameraWgt_DataWidget_Title_SetROI(CameraWgt_DataWidget *panel, int cameraCount, QWidget *parent = nullptr);

    void SetShown(bool single) override;
    void setImageInfo(const QString &text);
    QLabel *imageInfoLabel() const { return m_imageInfo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_imageInfo;
};
