#pragma once
// The touch slider of the camera views: caption, value display, a picture
// track with a handle, "- 1" and "+ 1" buttons. Dragging moves the value in
// proportion to the track length; a tap on the value display opens the
// numeric keypad. GUI thread only.
#include <QAbstractSlider>
#include <QRect>
#include <QString>

class ColorButton;
class Edit;

// The track's measures for a slider width; all zero at 370 pixels or less.
struct SliderTrack
{
    int trackWidth = 0;
    int trackMargin = 0;
    int trackLength = 0;
};
SliderTrack sliderTrack(int width);
// Width of the filled part: trackLength x (value - min) / (max - min), single
// precision, truncated; 0 for an empty range.
int sliderFill(int trackLength, int value, int minimum, int maximum);
// Value change of a drag of dx pixels: dx / trackLength x (max - min), single
// precision, truncated; 0 when the track has no length.
int sliderDragDelta(int dx, int trackLength, int minimum, int maximum);
// A slider text as a value: unsigned base-10, no number reads as 0, numbers
// beyond an int read as the largest int (the slider then bounds them).
int sliderTextValue(const QString &text);

class Slider : public QAbstractSlider
{
    Q_OBJECT
public:
    static constexpr int kValueX = 135;
    static constexpr int kValueWidth = 80;
    static constexpr int kTrackX = 295;
    static constexpr int kHandleSlack = 20;

    Slider(int min, int max, int pageStep, int value, QWidget *parent = nullptr, const QString &name = QString());

    void setup(int min, int max, int pageStep, int value, const QString &name);

    const SliderTrack &track() const { return m_track; }
    // The handle where the next paint draws it.
    QRect handleRect() const;
    int handleX() const { return handleRect().x(); }
    int handleY() const { return handleRect().y(); }
    int handleWidth() const { return handleRect().width(); }
    int handleHeight() const { return handleRect().height(); }
    // Where a press on the handle started; -1 when no drag is under way.
    int pressX() const { return m_pressX; }
    int pressY() const { return m_pressY; }
    Edit *valueEdit() const { return m_valueEdit; }
    ColorButton *plusButton() const { return m_plusButton; }
    ColorButton *minusButton() const { return m_minusButton; }

public slots:
    void Add();
    void Sub();
    void SetText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ColorButton *m_plusButton;
    ColorButton *m_minusButton;
    Edit *m_valueEdit;
    SliderTrack m_track;
    // The caption as painted (perhaps on two lines) and its letter size,
    // fitted again only when the caption (the object name) changes.
    void fitCaption();
    QString m_captionFor;
    QString m_captionText;
    int m_captionPixels = 0;
    int m_pressX = -1;
    int m_pressY = -1;
};
