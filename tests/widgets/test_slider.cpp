// Slider: track geometry, fill, drags, the value display's keypad.
#include "kitfixture.h"

#include "widgets/edit.h"
#include "widgets/slider.h"

#include <QButtonGroup>
#include <QSignalSpy>

class SliderTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        window.resize(1200, 400);
    }
    Slider *makeSlider(int min, int max, int value, int width = 1000)
    {
        auto *slider = new Slider(min, max, 1, value, &window, QStringLiteral("阈值"));
        slider->setGeometry(50, 100, width, 60);
        return slider;
    }
    QWidget window;
};

TEST(SliderTrack, GeometryAndFillForTheGivenWidths)
{
    const struct
    {
        int width, trackWidth, trackMargin, trackLength;
    } cases[] = {{1000, 630, 18, 598}, {371, 1, 0, 0}, {370, 0, 0, 0}, {1920, 1550, 46, 1472}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const SliderTrack t = sliderTrack(c.width);
        EXPECT_EQ(t.trackWidth, c.trackWidth);
        EXPECT_EQ(t.trackMargin, c.trackMargin);
        EXPECT_EQ(t.trackLength, c.trackLength);
    }
    EXPECT_EQ(sliderFill(598, 128, 0, 255), 300);
    EXPECT_EQ(sliderFill(598, 255, 0, 255), 598);
    EXPECT_EQ(sliderFill(598, 5, 5, 5), 0); // empty range: no division by zero
    EXPECT_EQ(sliderDragDelta(50, 598, 0, 10), 0);
    EXPECT_EQ(sliderDragDelta(60, 598, 0, 10), 1);
    EXPECT_EQ(sliderDragDelta(-60, 598, 0, 10), -1);
    EXPECT_EQ(sliderDragDelta(60, 0, 0, 10), 0); // no track: no drag
}

TEST(SliderTrack, TextValues)
{
    const struct
    {
        const char *text;
        int value;
    } cases[] = {{"12", 12}, {"", 0}, {"abc", 0}, {"-5", 0}, {"4294967297", std::numeric_limits<int>::max()},
                 {"99999999999999999999999", std::numeric_limits<int>::max()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sliderTextValue(QString::fromLatin1(c.text)), c.value);
    }
}

TEST_F(SliderTest, HandleSitsAtTheFillAndButtonsAtTheirPlaces)
{
    Slider *slider = makeSlider(0, 255, 128);
    ASSERT_TRUE(showActive(&window));
    EXPECT_EQ(slider->track().trackLength, 598);
    EXPECT_EQ(slider->handleRect(), QRect(613, 3, 10, 54));
    EXPECT_EQ(QRect(slider->handleX(), slider->handleY(), slider->handleWidth(), slider->handleHeight()),
              slider->handleRect());
    EXPECT_EQ(slider->plusButton()->geometry(), QRect(930, 10, 70, 41));
    EXPECT_EQ(slider->minusButton()->geometry(), QRect(220, 10, 70, 41));
    EXPECT_EQ(slider->objectName(), QStringLiteral("阈值"));
    slider->grab(); // paints without trouble
}

TEST_F(SliderTest, DragsMoveByWholeUnitsAndRestartFromTheNewPosition)
{
    Slider *slider = makeSlider(0, 10, 5);
    ASSERT_TRUE(showActive(&window));
    const int handleX = slider->handleRect().x(); // 295 + 18 + 299 = 612
    EXPECT_EQ(handleX, 612);
    const int y = 30;
    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);

    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(handleX + 5, y));
    EXPECT_EQ(slider->pressX(), handleX + 5);
    EXPECT_EQ(slider->pressY(), y);
    mouseMove(slider, QPoint(handleX + 55, y)); // 50 px: 0.84 of a unit
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(slider->pressX(), handleX + 5);
    mouseMove(slider, QPoint(handleX + 65, y)); // 60 px: one unit
    EXPECT_EQ(slider->value(), 6);
    EXPECT_EQ(slider->pressX(), handleX + 65);
    mouseMove(slider, QPoint(handleX + 65 + 60, y));
    EXPECT_EQ(slider->value(), 7);
    mouseMove(slider, QPoint(handleX + 65 + 60 - 300, y)); // back five units
    EXPECT_EQ(slider->value(), 2);
    mouseMove(slider, QPoint(0 + 1, y)); // far left: bounded at the minimum
    EXPECT_EQ(slider->value(), 0);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(400, y));
    EXPECT_EQ(slider->pressX(), -1);
    EXPECT_EQ(slider->pressY(), -1);
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(SliderTest, APressBeyondTheSlackStartsNoDrag)
{
    Slider *slider = makeSlider(0, 10, 5);
    ASSERT_TRUE(showActive(&window));
    const int handleX = slider->handleRect().x();
    const struct
    {
        int offset;
        bool drags;
    } cases[] = {{-25, false}, {-21, false}, {-20, true}, {29, true}, {30, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        slider->setValue(5);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(handleX + c.offset, 30));
        mouseMove(slider, QPoint(handleX + c.offset + 120, 30));
        EXPECT_EQ(slider->value(), c.drags ? 7 : 5);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(handleX + c.offset + 120, 30));
    }
}

TEST_F(SliderTest, ReleaseOverTheValueDisplayOpensTheKeypadBelowTheSlider)
{
    Slider *slider = makeSlider(0, 255, 128);
    ASSERT_TRUE(showActive(&window));
    const struct
    {
        int x;
        bool opens;
    } cases[] = {{134, false}, {215, false}, {135, true}, {214, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        setFocusedEdit(nullptr);
        delete gpNumKeyPad;
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 30));
        EXPECT_EQ(gpNumKeyPad != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(focusedEdit(), slider->valueEdit());
            EXPECT_EQ(gpNumKeyPad->parentWidget(), &window);
            EXPECT_EQ(gpNumKeyPad->pos(), QPoint(50, 165)); // below the slider's top-left corner
        }
    }
}

TEST_F(SliderTest, TypedDigitsSetTheValueBoundedToTheRange)
{
    Slider *slider = makeSlider(0, 255, 128);
    ASSERT_TRUE(showActive(&window));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    ASSERT_NE(gpNumKeyPad, nullptr);
    auto key = [](int digit) { QTest::mouseClick(gpNumKeyPad->keyGroup()->button(digit), Qt::LeftButton); };
    key(4);
    EXPECT_EQ(slider->value(), 4);
    key(2);
    EXPECT_EQ(slider->value(), 42);
    key(7);
    EXPECT_EQ(slider->value(), 255);
    for (int i = 0; i < 10; ++i)
        key(9); // a number beyond an int still reads as the maximum
    EXPECT_EQ(slider->value(), 255);
}

TEST_F(SliderTest, ButtonsStepAndStopAtTheEnds)
{
    Slider *slider = makeSlider(0, 10, 10);
    ASSERT_TRUE(showActive(&window));
    slider->Add();
    EXPECT_EQ(slider->value(), 10);
    QTest::mouseClick(slider->minusButton(), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 9);
    QTest::mouseClick(slider->plusButton(), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 10);
    slider->setValue(0);
    slider->Sub();
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(slider->plusButton()->autoRepeat());

    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);
    slider->setup(0, 100, 1, 50, QStringLiteral("面积"));
    EXPECT_EQ(slider->objectName(), QStringLiteral("面积"));
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(slider->pressX(), -1);
}

TEST_F(SliderTest, LongCaptionsGetSmallerLettersInsteadOfRunningUnderTheValue)
{
    for (const QString &caption : {QStringLiteral("阈值"), QStringLiteral("Sensitivity"),
                                   QStringLiteral("High temperature alarm")}) {
        SCOPED_TRACE(caption.toStdString());
        Slider *slider = makeSlider(0, 255, 7);
        slider->setObjectName(caption);
        QImage picture(slider->size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        slider->render(&picture);
        int captionPixels = 0;
        int strayPixels = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < Slider::kValueX; ++x) {
                const QRgb p = picture.pixel(x, y);
                const bool green = qGreen(p) > 100 && qRed(p) < 80 && qBlue(p) < 80;
                (x < 116 ? captionPixels : strayPixels) += green ? 1 : 0;
            }
        EXPECT_GT(captionPixels, 0);
        EXPECT_EQ(strayPixels, 0) << "a caption cut at its box, or running on to the value";
        delete slider;
    }
}
