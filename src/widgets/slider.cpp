#include "widgets/slider.h"

#include "widgets/edit.h"
#include "widgets/textfit.h"
#include "widgets/uipixmaps.h"
#include "widgets/widgetkit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <limits>

namespace {
// Pictures by their index in gUiPixmaps.
// The caption's box left of the value; longer captions get smaller letters.
constexpr int kCaptionWidth = 120;
constexpr int kCaptionGap = 4;
constexpr int kSmallestCaptionPixels = 12;
constexpr int kValuePicture = 3;
constexpr int kFilledPicture = 4;
constexpr int kTrackPicture = 5;
constexpr int kHandlePicture = 6;

const QPixmap *picture(int index)
{
    const QPixmap *pixmap = gUiPixmaps[index];
    return pixmap && !pixmap->isNull() ? pixmap : nullptr;
}
} // namespace

SliderTrack sliderTrack(int width)
{
    SliderTrack track;
    if (width <= 370)
        return track;
    track.trackWidth = width - 370;
    track.trackMargin = int(track.trackWidth * 0.03);
    track.trackLength = int(track.trackWidth * 0.95);
    return track;
}

int sliderFill(int trackLength, int value, int minimum, int maximum)
{
    if (maximum <= minimum)
        return 0;
    return int(float(trackLength) * (float(qint64(value) - minimum) / float(qint64(maximum) - minimum)));
}

int sliderDragDelta(int dx, int trackLength, int minimum, int maximum)
{
    if (trackLength <= 0)
        return 0;
    return int((float(dx) / float(trackLength)) * float(qint64(maximum) - minimum));
}

int sliderTextValue(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return 0;
    bool ok = false;
    const qulonglong value = trimmed.toULongLong(&ok);
    if (!ok || value > qulonglong(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

Slider::Slider(int min, int max, int pageStep, int value, QWidget *parent, const QString &name)
    : QAbstractSlider(parent)
    , m_plusButton(new ColorButton(tr("+ 1"), this))
    , m_minusButton(new ColorButton(tr("- 1"), this))
    , m_valueEdit(new Edit(EditIntegerValidator | EditHostGrandparent, this, 1))
{
    loadUiPixmaps();
    setOrientation(Qt::Horizontal);
    setup(min, max, pageStep, value, name);
    m_plusButton->setFixedSize(70, 41);
    m_minusButton->setFixedSize(70, 41);
    connect(m_plusButton, &QPushButton::clicked, this, &Slider::Add);
    connect(m_minusButton, &QPushButton::clicked, this, &Slider::Sub);
    setButtonAutoRepeat(m_plusButton);
    setButtonAutoRepeat(m_minusButton);
    m_valueEdit->setGeometry(0, 0, 0, 60);
    connect(m_valueEdit, &QLineEdit::textChanged, this, &Slider::SetText);
}

void Slider::setup(int min, int max, int pageStep, int value, const QString &name)
{
    setObjectName(name);
    setMinimum(min);
    setMaximum(max);
    setPageStep(pageStep);
    setValue(value);
    m_pressX = -1;
    m_pressY = -1;
    update();
}

QRect Slider::handleRect() const
{
    const int fill = sliderFill(m_track.trackLength, value(), minimum(), maximum());
    return QRect(kTrackX + m_track.trackMargin + fill, 3, 10, height() - 6);
}

void Slider::Add()
{
    setValue(value() + (value() < maximum() ? 1 : 0));
}

void Slider::Sub()
{
    setValue(value() - (value() > minimum() ? 1 : 0));
}

void Slider::SetText(const QString &text)
{
    setValue(sliderTextValue(text));
}

void Slider::resizeEvent(QResizeEvent *event)
{
    QAbstractSlider::resizeEvent(event);
    m_track = sliderTrack(width());
    const int y = (height() - 28) / 2 - 6;
    m_plusButton->move(width() - 70, y);
    m_minusButton->move(220, y);
}

void Slider::fitCaption()
{
    if (m_captionPixels > 0 && m_captionFor == objectName())
        return;
    m_captionFor = objectName();
    const QFont caption(QStringLiteral("SimHei"), 20);
    const int natural = QFontInfo(caption).pixelSize();
    const int width = kCaptionWidth - kCaptionGap;
    m_captionText = m_captionFor;
    m_captionPixels = TextFit::pixelSizeToFit(caption, m_captionText, width, natural, kSmallestCaptionPixels);
    if (!m_captionPixels) {
        m_captionText = TextFit::twoLines(m_captionText);
        m_captionPixels = qMax(kSmallestCaptionPixels,
                               TextFit::pixelSizeToFit(caption, m_captionText, width, natural, kSmallestCaptionPixels));
    }
}

void Slider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::green);
    fitCaption();
    QFont caption(QStringLiteral("SimHei"), 20);
    caption.setPixelSize(m_captionPixels);
    painter.setFont(caption);
    const int h = height();
    painter.drawText(QRect(0, 0, kCaptionWidth, h), Qt::AlignLeft | Qt::AlignVCenter, m_captionText);
    painter.setFont(QFont(QStringLiteral("SimHei"), 20));

    const QRect valueBox(kValueX, 3, kValueWidth, h - 6);
    if (const QPixmap *pixmap = picture(kValuePicture))
        painter.drawPixmap(valueBox, *pixmap);
    else
        painter.drawRoundedRect(valueBox.adjusted(0, 0, -1, -1), 4, 4);
    painter.drawText(valueBox, Qt::AlignCenter, QString::number(value()));

    if (const QPixmap *pixmap = picture(kTrackPicture))
        painter.drawPixmap(QRect(kTrackX, 3, m_track.trackWidth, h - 6), *pixmap);
    const int fill = sliderFill(m_track.trackLength, value(), minimum(), maximum());
    if (const QPixmap *pixmap = picture(kFilledPicture))
        painter.drawPixmap(QRect(kTrackX + m_track.trackMargin, 11, fill, h - 22), *pixmap);
    if (const QPixmap *pixmap = picture(kHandlePicture))
        painter.drawPixmap(handleRect(), *pixmap);
}

void Slider::mousePressEvent(QMouseEvent *event)
{
    const QRect handle = handleRect();
    const int x = event->pos().x();
    if (x >= handle.x() - kHandleSlack && x < handle.x() + handle.width() + kHandleSlack) {
        m_pressX = x;
        m_pressY = event->pos().y();
    } else {
        m_pressX = -1;
        m_pressY = -1;
    }
}

void Slider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressX <= 0)
        return;
    const int delta = sliderDragDelta(event->pos().x() - m_pressX, m_track.trackLength, minimum(), maximum());
    if (delta == 0)
        return;
    setValue(int(qBound<qint64>(minimum(), qint64(value()) + delta, maximum())));
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    update();
}

void Slider::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressX = -1;
    m_pressY = -1;
    const int x = event->pos().x();
    if (x >= kValueX && x < kValueX + kValueWidth) {
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(m_valueEdit, &focusIn);
        QMouseEvent tap(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_valueEdit, &tap);
    }
}
