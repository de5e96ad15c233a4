#pragma once
// The image-source browser beside the camera views while regions and
// templates are edited: the operator chooses the picture source, the camera
// and the detection position and picks a listed template or archived
// picture. It shows no picture itself; every choice leaves as a signal for
// the region editor, which loads the picture. GUI thread only.
#include <QAbstractListModel>
#include <QStringList>
#include <QWidget>
#include <functional>

class EditorHost;
class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QListView;

// What the browser needs of the main window. The shown camera and the edited
// position are read at the moment the template list is filled, since the
// region editor changes them in answer to the browser's own signals.
struct ImagePickContext
{
    int cameraCount = 0;  // camera buttons 0 .. cameraCount-1, then "全部相机"
    int machineMode = 0;  // SysParam::machineMode: which detection buttons
    int windowHeight = 0; // the browser is 60 pixels shorter than the window
    std::function<int()> shownCamera;
    std::function<int()> editedPosition;

    // The host's camera count, shown camera and edited position, gSysParam's
    // machine mode and the window's height.
    static ImagePickContext ofWindow(EditorHost &host, const QWidget &window);
};

// The lines of the list panel: one string per row, shown as they are.
class imageInfoListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit imageInfoListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setLines(const QStringList &lines);
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The three groups of choice buttons with their captions.
class ImagePickForm_Source : public QWidget
{
    Q_OBJECT
public:
    ImagePickForm_Source(int cameraCount, int machineMode, QWidget *parent = nullptr);

    int currentSource() const { return m_source; }
    int currentCamera() const { return m_camera; }
    int currentDetect() const { return m_detect; }

    // The group of that object name ("sourcegroup", "cameragroup",
    // "detectgroup"); null for any other name.
    QButtonGroup *group(const QString &name) const;

signals:
    void sourceClicked(int source);
    void cameraClicked(int camera);
    void detectClicked(int detect);

private:
    QButtonGroup *makeGroup(const char *name);
    QAbstractButton *addButton(QButtonGroup *group, int id, const QString &objectName, const QString &text);
    // Row after the caption at row: buttons three to a row; returns the next free row.
    int placeButtons(QGridLayout *grid, QButtonGroup *group, int row);
    void markChosen(QButtonGroup *group, int id);
    void onSource(int source);
    void onCamera(int camera);
    void onDetect(int detect);

    QLabel *m_sourceCaption;
    QLabel *m_cameraCaption;
    QLabel *m_detectCaption;
    int m_source = 0;
    int m_camera = 0;
    int m_detect = 0;
    QButtonGroup *m_sourceGroup;
    QButtonGroup *m_cameraGroup;
    QButtonGroup *m_detectGroup;
};

// The list of templates or archived pictures of the chosen source.
class ImagePickForm_List : public QWidget
{
    Q_OBJECT
public:
    explicit ImagePickForm_List(QWidget *parent = nullptr);

    QListView *view() const { return m_view; }
    imageInfoListModel *model() const { return m_model; }
    // Resets the model with the new lines and repaints the list.
    void setLines(const QStringList &lines);

signals:
    void rowClicked(int row);

private:
    QListView *m_view;
    imageInfoListModel *m_model;
};

class ImagePickForm : public QWidget
{
    Q_OBJECT
public:
    // The main window builds one without a parent, object name "pImgForm".
    explicit ImagePickForm(const ImagePickContext &context, QWidget *parent = nullptr);

    ImagePickForm_Source *sourcePanel() const { return m_source; }
    ImagePickForm_List *listPanel() const { return m_list; }

    // Press button n of the group as a touch would; n outside the group's
    // buttons does nothing.
    void clickSource(int n);
    void clickCamera(int n);
    void clickDetect(int n);

    // The slot number a template line names ("template<slot>.bmp ..."); -1
    // when the name carries none.
    static int templateSlotOf(const QString &line);

signals:
    void sourceChange(int source);
    void cameraChange(int camera);
    void detectChange(int detect);
    // A pressed list row: the row of an archive list, the slot of a template.
    void imageChange(int row);

private:
    void onRowClicked(int row);
    void clickIn(const char *groupName, int n);
    void refill();

    ImagePickContext m_context;
    ImagePickForm_Source *m_source;
    ImagePickForm_List *m_list;
};
