#pragma once
// The region editor page of the side menu: a column of choices and buttons
// shown while regions are edited (ViewEditing) or an NG alarm stands
// (ViewNgAlarm). It holds no regions itself: it chooses what the camera views show
// (gImageSource), which camera is shown and which position is edited, sets
// the drawing tool of the shown view, deletes regions, browses, adds and
// deletes templates, releases cameras for the current mould, re-checks, and
// makes the edits effective (SlotSaveData). Everything it needs of the main
// window goes through EditorHost. GUI thread only.
//
// Implementation: drawroiwidget.cpp (the controls, entering editing),
// drawroisources.cpp (picture sources, camera and position),
// drawroitools.cpp (drawing tools, deleting regions), drawroisave.cpp
// (saving and leaving), drawroitemplates.cpp (templates, release and
// re-check); drawroishared.cpp holds what these files share.
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>

class CammerWidget;
class ComboBox;
class EditorHost;
class QAbstractButton;
class QToolButton;

class DrawROIWidget : public QWidget
{
    Q_OBJECT
public:
    // The page is built without a parent; the side menu adopts it.
    explicit DrawROIWidget(EditorHost &host, QWidget *parent = nullptr);

    // Enters or refreshes editing: editor copies from the detection copies,
    // the edited position for the machine mode, source 1 in the alarm and 0
    // otherwise.
    void refreshEditing();
    // An alarm was released: ViewNormal, editing cancelled, the page hidden.
    void leaveEditing();

    // Around the cycle's re-check: the shown camera is remembered and the
    // edits saved before; after it the NG camera is shown.
    void prepareReCheck();
    void finishReCheck();

    // The controls, for the window and tests.
    ComboBox *sourceCombo() const { return m_sourceCombo; }
    ComboBox *cameraCombo() const { return m_cameraCombo; }
    ComboBox *detectCombo() const { return m_detectCombo; }
    QToolButton *button(const QString &objectName) const;

    int editPage = 0;
    QString recordName;
    QImage recordImage;
    int recordCamera = 0;
    int recordDetect = 0;
    int recordCount = 0;
    int recordKind = 0;
    int recordIndex = 0;
    bool reloadEditCopies = false;
    std::array<bool, 8> retrainPending{};

signals:
    // The page's status line: the shown panel's (or every panel's) title.
    void recentNgImg(QString imgInfo);

public slots:
    void SlotReturn();
    void SlotChangeSource(int source);
    void SlotChangeCamera(int camera);
    void SlotChangeDetect(int detect);
    void SlotChangeOp();
    void SlotCopyArea();
    void SlotDrawHand();
    void SlotDrawRect();
    void SlotDrawCircle();
    void SlotDrawPloygn();
    void SlotDeleteROI();
    void SlotDeleteAllROI();
    void SlotTempLast();
    void SlotTempNext();
    void SlotTempList(int row);
    void SlotTempDeleteCur();
    void SlotTempDeleteAll();
    void SlotNoCheckCur();
    void SlotAddTemp();
    void SlotReCheck();
    void SlotAutoChange();
    void SlotChangePage();
    void SlotSaveData();
    void LoadPic();
    void GetTempTIme(int c, int d, int n);

protected:
    // Texts are fitted to the 100-pixel column whenever its layout changes
    // (a resize, a button's new text).
    bool event(QEvent *event) override;

private:
    void buildControls();
    // The largest letters at which each caption and each combo's widest
    // item fit their control; English captions ("Previous Picture") would
    // be cut at 16 px.
    void fitTexts();
    QToolButton *makeButton(const char *objectName, const QString &text, const char *icon);
    ComboBox *makeCombo(const char *objectName);
    void fillDetectCombo();

    int cameraCount() const;
    int shownCamera() const;
    int viewMode() const;
    // The shown view when one camera (0 .. n-1) is shown, else null.
    CammerWidget *shownView() const;
    bool detectInRange(int detect) const;
    // Editor copy := detection copy (with masks) for every camera; pending
    // ignore clears of the dropped edits are forgotten.
    void reloadEditorCopies();
    void setCopyFlag(bool on);
    void setDrawTool(int tool);
    // Ends drawing and deselects on the shown view (or every view), and
    // refreshes its panel.
    void cancelEditing(CammerWidget *view);
    void setPolygonText(int entry);
    // Sets a combo's index without running its slot.
    static void setComboQuietly(ComboBox *combo, int index);

    // Sources in SlotChangeSource.
    void showTemplateSource();
    void showRecentNgSource();
    void showRecordSource(int source);
    QString recordStatus(int source) const;
    // Shows template slot of the edited position on the shown view.
    void showTemplate(CammerWidget &view, int slot);
    void showRingSlot(CammerWidget &view);
    // Previous (back) or next picture of the current source, wrapping.
    void stepPicture(CammerWidget &view, int d, bool back);
    // The record picture by places from the one on show, wrapping.
    void stepRecord(int by);
    // Warnbox and one error line.
    void reportFailure(const QString &message);
    // One operation-log line; a line that is not stored is reported.
    void recordLine(const QString &text);
    // Saving (drawroisave.cpp).
    bool saveCameraEdits(int camera);
    void retrainFlaggedCameras();
    bool passwordCheck(bool ownPasswordSwitch);

    EditorHost &m_host;
    ComboBox *m_sourceCombo = nullptr;
    ComboBox *m_cameraCombo = nullptr;
    ComboBox *m_detectCombo = nullptr;
    QList<QWidget *> m_controls;
    // The cavity-follows-product note is shown at most once per run.
    bool m_syncNoteShown = false;
    int m_reCheckCamera = -1;
    bool m_reCheckPrepared = false;
};
