#include "mainwindow/editor/imagepickform.h"

#include "foundation/sysparam.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/editorhost.h"
#include "mainwindow/editor/imagesourcelisting.h"

#include <QButtonGroup>
#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <iterator>

namespace {

constexpr int kPanelWidth = 420;
constexpr int kListWidth = 400;
constexpr int kButtonsPerRow = 3;
constexpr const char *kChoose = "choose";

// A chosen button stays blue while the finger rests on it (a touch screen
// leaves the pointer there, so hover would otherwise paint it red); a press
// shows red on any button.
const char *const kSourceStyle =
    "QWidget{background-color:#313131;outline:0px;border:none;}"
    "QLabel{color: #2687F2;font-size: 16px;font-family: SimHei}"
    "QPushButton{color:white;font-size:16px;background-color:#313131;border:1px solid #707070;}"
    "QPushButton:hover{background-color:#F24C3F;}"
    "QPushButton[choose=\"true\"]{background-color:#2687F2;}"
    "QPushButton:pressed{background-color:#F24C3F;}";

const char *const kListStyle = "QWidget{background-color:#313131;outline:0px;border:none;}"
                               "QListView{background-color: #1E1E1E;color: white;font-size: 16px;}"
                               "QListView::item{height: 40px;padding-left: 20px;}";

struct ButtonText
{
    const char *name;
    const char *text;
};

const ButtonText kSourceButtons[] = {
    {"source_temp", "模板"},         {"source_ontime", "实时画面"}, {"source_last_ng", "最近NG"},
    {"source_record_ok", "OK记录"}, {"source_record_ng", "NG记录"},
};

void panelFlags(QWidget *panel)
{
    panel->setWindowFlags(panel->windowFlags() | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    panel->setAttribute(Qt::WA_StyledBackground, true);
}

} // namespace

// ---------------------------------------------------------------- context

ImagePickContext ImagePickContext::ofWindow(EditorHost &host, const QWidget &window)
{
    ImagePickContext context;
    context.cameraCount = host.cameraCount();
    context.machineMode = gSysParam ? gSysParam->machineMode : 0;
    context.windowHeight = window.height();
    context.shownCamera = [&host] { return host.editorState().shownCamera; };
    context.editedPosition = [&host] { return host.editedDetect(); };
    return context;
}

// ---------------------------------------------------------------- model

imageInfoListModel::imageInfoListModel(QObject *parent) : QAbstractListModel(parent) {}

int imageInfoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lines.size();
}

QVariant imageInfoListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_lines.size())
        return QVariant();
    return m_lines.at(index.row());
}

void imageInfoListModel::setLines(const QStringList &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

// ---------------------------------------------------------------- source panel

ImagePickForm_Source::ImagePickForm_Source(int cameraCount, int machineMode, QWidget *parent)
    : QWidget(parent),
      m_sourceCaption(new QLabel(QStringLiteral("·图片类型"), this)),
      m_cameraCaption(new QLabel(QStringLiteral("·相机"), this)),
      m_detectCaption(new QLabel(QStringLiteral("·检测类型"), this)),
      m_sourceGroup(makeGroup("sourcegroup")),
      m_cameraGroup(makeGroup("cameragroup")),
      m_detectGroup(makeGroup("detectgroup"))
{
    for (int id = 0; id < int(std::size(kSourceButtons)); ++id)
        addButton(m_sourceGroup, id, QString::fromLatin1(kSourceButtons[id].name),
                  QString::fromUtf8(kSourceButtons[id].text));
    for (int camera = 0; camera < cameraCount; ++camera)
        addButton(m_cameraGroup, camera, QStringLiteral("camera_btn_%1").arg(camera),
                  QStringLiteral("%1号相机").arg(camera + 1));
    addButton(m_cameraGroup, qMax(cameraCount, 0), QStringLiteral("camera_btn_all"), QStringLiteral("全部相机"));
    const QStringList detects = ImageSourceListing::detectNames(machineMode);
    for (int id = 0; id < detects.size(); ++id)
        addButton(m_detectGroup, id, QStringLiteral("detect_%1").arg(id), detects[id]);

    setFixedWidth(kPanelWidth);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(20);
    grid->setContentsMargins(10, 20, 10, 20);
    int row = 0;
    grid->addWidget(m_sourceCaption, row++, 0, 1, kButtonsPerRow);
    row = placeButtons(grid, m_sourceGroup, row);
    grid->addWidget(m_cameraCaption, row++, 0, 1, kButtonsPerRow);
    row = placeButtons(grid, m_cameraGroup, row);
    grid->addWidget(m_detectCaption, row++, 0, 1, kButtonsPerRow);
    placeButtons(grid, m_detectGroup, row);

    setStyleSheet(QString::fromUtf8(kSourceStyle));
    panelFlags(this);

    connect(m_sourceGroup, &QButtonGroup::idClicked, this, &ImagePickForm_Source::onSource);
    connect(m_cameraGroup, &QButtonGroup::idClicked, this, &ImagePickForm_Source::onCamera);
    connect(m_detectGroup, &QButtonGroup::idClicked, this, &ImagePickForm_Source::onDetect);
}

QButtonGroup *ImagePickForm_Source::makeGroup(const char *name)
{
    // Not exclusive and not checkable: the highlight is the "choose"
    // property, so a press on the chosen button still counts as a click.
    auto *group = new QButtonGroup(this);
    group->setObjectName(QString::fromLatin1(name));
    group->setExclusive(false);
    return group;
}

QAbstractButton *ImagePickForm_Source::addButton(QButtonGroup *group, int id, const QString &objectName,
                                                 const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setFixedSize(120, 40);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty(kChoose, false);
    group->addButton(button, id);
    return button;
}

int ImagePickForm_Source::placeButtons(QGridLayout *grid, QButtonGroup *group, int row)
{
    const QList<QAbstractButton *> buttons = group->buttons();
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], row + i / kButtonsPerRow, i % kButtonsPerRow);
    return row + (buttons.size() + kButtonsPerRow - 1) / kButtonsPerRow;
}

QButtonGroup *ImagePickForm_Source::group(const QString &name) const
{
    for (QButtonGroup *g : {m_sourceGroup, m_cameraGroup, m_detectGroup})
        if (g->objectName() == name)
            return g;
    return nullptr;
}

void ImagePickForm_Source::markChosen(QButtonGroup *group, int id)
{
    for (QAbstractButton *button : group->buttons()) {
        button->setProperty(kChoose, group->id(button) == id);
        // A style sheet reads dynamic properties only when it polishes.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    update();
}

void ImagePickForm_Source::onSource(int source)
{
    markChosen(m_sourceGroup, source);
    const bool live = source == ImageSourceListing::kLive;
    if (live || m_source == ImageSourceListing::kLive) {
        m_detectCaption->setVisible(!live);
        for (QAbstractButton *button : m_detectGroup->buttons())
            button->setVisible(!live);
    }
    m_source = source;
    emit sourceClicked(source);
}

void ImagePickForm_Source::onCamera(int camera)
{
    markChosen(m_cameraGroup, camera);
    m_camera = camera;
    emit cameraClicked(camera);
}

void ImagePickForm_Source::onDetect(int detect)
{
    markChosen(m_detectGroup, detect);
    m_detect = detect;
    emit detectClicked(detect);
}

// ---------------------------------------------------------------- list panel

ImagePickForm_List::ImagePickForm_List(QWidget *parent)
    : QWidget(parent), m_view(new QListView(this)), m_model(new imageInfoListModel(this))
{
    m_view->setObjectName(QStringLiteral("imageInfoListView"));
    m_view->setModel(m_model);
    m_view->setFixedWidth(kListWidth);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kPanelWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 20, 10, 20);
    layout->addWidget(m_view);
    setStyleSheet(QString::fromUtf8(kListStyle));
    panelFlags(this);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { emit rowClicked(index.row()); });
}

void ImagePickForm_List::setLines(const QStringList &lines)
{
    m_model->setLines(lines);
    m_view->viewport()->update();
}

// ---------------------------------------------------------------- browser

ImagePickForm::ImagePickForm(const ImagePickContext &context, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_source(new ImagePickForm_Source(context.cameraCount, context.machineMode, this)),
      m_list(new ImagePickForm_List(this))
{
    setObjectName(QStringLiteral("pImgForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The source panel keeps its height; the list takes the rest, and while
    // the live source hides the list the form's own dark fill shows below.
    m_source->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_source, 0, Qt::AlignTop);
    layout->addWidget(m_list);
    QPalette fill = palette();
    fill.setColor(QPalette::Window, QColor(0x31, 0x31, 0x31));
    setPalette(fill);
    setAutoFillBackground(true);
    // Named a window outright: a parentless widget that only gets hints is
    // turned into a window by Qt, which then drops the frameless hint.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFixedSize(kPanelWidth, qMax(context.windowHeight - 60, 0));

    connect(m_source, &ImagePickForm_Source::sourceClicked, this, [this](int source) {
        m_list->setVisible(source != ImageSourceListing::kLive);
        emit sourceChange(source);
        refill();
    });
    connect(m_source, &ImagePickForm_Source::cameraClicked, this, [this](int camera) {
        emit cameraChange(camera);
        refill();
    });
    connect(m_source, &ImagePickForm_Source::detectClicked, this, [this](int detect) {
        emit detectChange(detect);
        refill();
    });
    connect(m_list, &ImagePickForm_List::rowClicked, this, &ImagePickForm::onRowClicked);
}

int ImagePickForm::templateSlotOf(const QString &line)
{
    static const QRegularExpression slotName(QStringLiteral("^template(\\d{1,9})\\.bmp( |$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = slotName.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void ImagePickForm::onRowClicked(int row)
{
    if (m_source->currentSource() != ImageSourceListing::kTemplates) {
        emit imageChange(row);
        return;
    }
    // The template list is in name order (template10 before template2) and
    // deleted slots leave gaps, so a row is not a slot: the editor gets the
    // slot the pressed file belongs to. A file without a slot number in its
    // name has no template to show.
    const QStringList lines = m_list->model()->lines();
    const int slot = row >= 0 && row < lines.size() ? templateSlotOf(lines.at(row)) : -1;
    if (slot >= 0)
        emit imageChange(slot);
}

void ImagePickForm::clickSource(int n)
{
    clickIn("sourcegroup", n);
}

void ImagePickForm::clickCamera(int n)
{
    clickIn("cameragroup", n);
}

void ImagePickForm::clickDetect(int n)
{
    clickIn("detectgroup", n);
}

void ImagePickForm::clickIn(const char *groupName, int n)
{
    QButtonGroup *group = m_source->group(QString::fromLatin1(groupName));
    if (!group)
        return;
    const QList<QAbstractButton *> buttons = group->buttons();
    if (n < 0 || n >= buttons.size())
        return;
    buttons.at(n)->click();
}

void ImagePickForm::refill()
{
    // The region editor has already followed the signal that caused this
    // refill, so the window's shown camera and edited position are current.
    const int shownCamera = m_context.shownCamera ? m_context.shownCamera() : 0;
    const int editedPosition = m_context.editedPosition ? m_context.editedPosition() : 0;
    m_list->setLines(ImageSourceListing::lines(m_source->currentSource(), shownCamera, editedPosition,
                                               m_source->currentCamera(), m_source->currentDetect()));
}
