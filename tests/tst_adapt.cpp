/*
 * Tests how windows adapt to the screen resolution. The checks cover the scale and font factors
 * computed from a screen size, half-to-even rounding, scaling of each rectangle edge, and a whole
 * adaptive form whose bounds and fonts are rescaled after it is built. ScreenSize overrides the
 * screen size while it lives, so a SampleForm or TForm1 built in its scope adapts to that size.
 * SampleForm can throw from placeControl for one named control, which shows what a failed
 * adaptation leaves behind and how the error text is composed.
 */
#include "app/adaptivewindow.h"
#include "app/mainwindow.h"
#include "app/screenscaling.h"
#include "core/errors.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets a point size, so whether a font follows the screen shows up in pointSize().
QFont pointFont(int size)
{
    QFont font;
    font.setPointSize(size);
    return font;
}

// A window of the adaptive kind: a fixed-height header with controls placed by coordinates, and below
// it a control that fills what the layout leaves. placeControl fails on the control named failOn.
class SampleForm : public TfmForm
{
public:
    // Builds one control of each kind the adaptation treats differently. adaptAfterConstruction
    // runs last, once every control exists.
    explicit SampleForm(const QString &failOn = {}) : m_failOn(failOn)
    {
        auto *central = new QWidget(this);
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        auto *header = new QWidget;
        header->setObjectName(QStringLiteral("header"));
        // The fixed height is the designed value; adaptation scales the minimum and the maximum
        // height together.
        header->setFixedHeight(41);
        layout->addWidget(header);

        auto *menu = new QToolButton(header);
        menu->setObjectName(QStringLiteral("menuButton"));
        menu->setIcon(QIcon(QStringLiteral(":/images/rooms.png")));
        menu->setFont(pointFont(8));
        // Reaches one pixel above and below the 41-pixel header. The same rectangle is used as the
        // menu button case in bounds_data.
        menu->setGeometry(94, -1, 96, 43);

        auto *halves = new QLabel(QStringLiteral("半"), header);
        halves->setObjectName(QStringLiteral("halves"));
        // Chosen so that at a factor of 1.25 both horizontal edges land exactly on .5.
        halves->setGeometry(10, 0, 84, 3);

        // Created between the menu button and the picture button, so when placing it fails, the
        // controls before and after it end up in different states.
        auto *broken = new QLabel(header);
        broken->setObjectName(QStringLiteral("broken"));
        broken->setGeometry(200, 2, 40, 20);

        auto *picture = new QPushButton(QStringLiteral("保存"), header);
        picture->setObjectName(QStringLiteral("bitmapButton"));
        picture->setIcon(QIcon(QStringLiteral(":/images/rooms.png")));
        // A flat button with an icon, whose font follows the screen, unlike plainButton's.
        picture->setFlat(true);
        picture->setFont(pointFont(8));
        picture->setGeometry(300, 4, 80, 30);

        auto *plain = new QPushButton(QStringLiteral("取消"), header);
        plain->setObjectName(QStringLiteral("plainButton"));
        plain->setFont(pointFont(8));
        plain->setGeometry(400, 4, 80, 30);

        auto *edit = new QLineEdit(header);
        edit->setObjectName(QStringLiteral("plainEdit"));
        // Frameless, unlike framedEdit; only this edit's font follows the screen.
        edit->setFrame(false);
        edit->setFont(pointFont(8));
        edit->setGeometry(500, 6, 120, 24);

        auto *framed = new QLineEdit(header);
        framed->setObjectName(QStringLiteral("framedEdit"));
        framed->setFont(pointFont(8));
        framed->setGeometry(500, 32, 120, 24);

        auto *combo = new QComboBox(header);
        combo->setObjectName(QStringLiteral("editableCombo"));
        // Editable, so the combo's inner line edit is also checked for keeping 8 points.
        combo->setEditable(true);
        combo->setFont(pointFont(8));
        combo->setGeometry(640, 6, 120, 24);

        auto *filler = new QLabel(QStringLiteral("内容"));
        filler->setObjectName(QStringLiteral("filler"));
        // Stretch 1 makes it take all the height the fixed header leaves.
        layout->addWidget(filler, 1);

        setCentralWidget(central);
        // The designed window size, 1018 by 683, which the adaptation rescales.
        setFixedSize(1018, 683);
        adaptAfterConstruction();
    }

protected:
    // Throws before the base class moves the named control, so that control keeps its designed
    // bounds.
    void placeControl(QWidget *control, const QRect &designed) override
    {
        if (!m_failOn.isEmpty() && control->objectName() == m_failOn)
            throw AppError(QStringLiteral("控件无法移动"));
        TfmForm::placeControl(control, designed);
    }

private:
    QString m_failOn;
};

// Stops the run when the control is missing, so callers never dereference null.
template <typename T> T *child(QWidget &form, const char *name)
{
    T *w = form.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Sets the screen for the windows built while it lives.
struct ScreenSize
{
    // The destructor restores an empty QSize, so later tests are not built for this screen.
    explicit ScreenSize(const QSize &size) { TfmForm::setScreenSizeOverride(size); }
    ~ScreenSize() { TfmForm::setScreenSizeOverride(QSize()); }
};

} // namespace

class TestAdapt : public QObject
{
    Q_OBJECT
private slots:
    void factors_data();
    void factors();
    void bounds_data();
    void bounds();
    void rounding_data();
    void rounding();
    void formAdapts_data();
    void formAdapts();
    void errorLeavesWindowUnadaptedAndUsable();
    void mainWindowMenuButton_data();
    void mainWindowMenuButton();
};

// The scales are the screen's ratios to 1024 by 768. In every row the font factor equals the
// smaller of the two scales.
void TestAdapt::factors_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<double>("font");
    QTest::addColumn<int>("fontOf8");
    QTest::newRow("1024x768") << QSize(1024, 768) << 1.0 << 1.0 << 1.0 << 8;
    // 1280/1024 gives 1.25 and 1024/768 about 1.333; an 8-point font becomes 8 × 1.25 = 10.
    QTest::newRow("1280x1024") << QSize(1280, 1024) << 1.25 << 1024 / 768.0 << 1.25 << 10;
    QTest::newRow("1366x768 only wider") << QSize(1366, 768) << 1.333984375 << 1.0 << 1.0 << 8;
    // 8 × 0.78125 = 6.25, which rounds to 6.
    QTest::newRow("800x600") << QSize(800, 600) << 0.78125 << 0.78125 << 0.78125 << 6;
    QTest::newRow("taller than wide") << QSize(1024, 1024) << 1.0 << 1024 / 768.0 << 1.0 << 8;
}

void TestAdapt::factors()
{
    QFETCH(QSize, screen);
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    QFETCH(double, font);
    QFETCH(int, fontOf8);
    const ScreenFactors f = screenFactors(screen);
    QCOMPARE(f.scaleX, scaleX);
    QCOMPARE(f.scaleY, scaleY);
    QCOMPARE(f.font, font);
    QCOMPARE(scaleFontSize(8, f.font), fontOf8);
}

void TestAdapt::bounds_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("adapted");
    const QRect menuButton(94, -1, 96, 43);
    QTest::newRow("1024x768 changes nothing") << QSize(1024, 768) << menuButton << menuButton;
    // x: 94 × 1.25 = 117.5 → 118, right: 190 × 1.25 = 237.5 → 238, width 120. y: −1 × 1.333 → −1,
    // bottom: 42 × 1.333 = 56, height 57.
    QTest::newRow("1280x1024 menu button") << QSize(1280, 1024) << menuButton << QRect(118, -1, 120, 57);
    QTest::newRow("1366x768 wider only") << QSize(1366, 768) << menuButton << QRect(125, -1, 128, 43);
    // 94 × 0.78125 = 73.4 → 73 and 190 × 0.78125 = 148.4 → 148 give width 75. −0.78 → −1 and 42 ×
    // 0.78125 = 32.8 → 33 give height 34.
    QTest::newRow("800x600 shrinks") << QSize(800, 600) << menuButton << QRect(73, -1, 75, 34);
    // 10 × 1.25 = 12.5 → 12 and 94 × 1.25 = 117.5 → 118: each edge rounds to even on its own.
    QTest::newRow("halves to even") << QSize(1280, 1024) << QRect(10, 0, 84, 3) << QRect(12, 0, 106, 4);
    // 1018 × 1.25 = 1272.5 rounds to even 1272, and 683 × 1.333 = 910.7 → 911.
    QTest::newRow("main window 1280x1024")
        << QSize(1280, 1024) << QRect(0, 0, 1018, 683) << QRect(0, 0, 1272, 911);
    QTest::newRow("main window 800x600")
        << QSize(800, 600) << QRect(0, 0, 1018, 683) << QRect(0, 0, 795, 534);
}

void TestAdapt::bounds()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, designed);
    QFETCH(QRect, adapted);
    const ScreenFactors f = screenFactors(screen);
    QCOMPARE(scaleBounds(designed, f.scaleX, f.scaleY), adapted);
}

// Exact ties go to the even neighbour, negatives included; other values go to the nearest integer.
void TestAdapt::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("12.5") << 12.5 << 12;
    QTest::newRow("117.5") << 117.5 << 118;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-1.5") << -1.5 << -2;
    QTest::newRow("-1.333") << -4 / 3.0 << -1;
}

void TestAdapt::rounding()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

void TestAdapt::formAdapts_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("headerHeight");
    QTest::addColumn<QRect>("menuButton");
    QTest::addColumn<QRect>("halves");
    QTest::addColumn<int>("changedFont");
    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(1018, 683) << 41 << QRect(94, -1, 96, 43)
                              << QRect(10, 0, 84, 3) << 8;
    QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(1272, 911) << 55 << QRect(118, -1, 120, 57)
                               << QRect(12, 0, 106, 4) << 10;
    // At 1.333984375, the halves' edges are 10 → 13.34 → 13 and 94 → 125.39 → 125, giving width
    // 112. The height is unchanged because the vertical scale is 1.
    QTest::newRow("1366x768") << QSize(1366, 768) << QSize(1358, 683) << 41 << QRect(125, -1, 128, 43)
                              << QRect(13, 0, 112, 3) << 8;
    // The header becomes 41 × 0.78125 = 32.03 → 32 pixels.
    QTest::newRow("800x600") << QSize(800, 600) << QSize(795, 534) << 32 << QRect(73, -1, 75, 34)
                             << QRect(8, 0, 65, 2) << 6;
}

void TestAdapt::formAdapts()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, windowSize);
    QFETCH(int, headerHeight);
    QFETCH(QRect, menuButton);
    QFETCH(QRect, halves);
    QFETCH(int, changedFont);
    const ScreenSize screenSize(screen);
    SampleForm form;

    // Adapted is true only when the whole adaptation completed.
    QVERIFY(form.Adapted);
    const ScreenFactors f = screenFactors(screen);
    QCOMPARE(form.ScaleX, f.scaleX);
    QCOMPARE(form.ScaleY, f.scaleY);
    QCOMPARE(form.size(), windowSize);
    // Minimum and maximum equal the new size, so the window stays fixed at the adapted size.
    QCOMPARE(form.minimumSize(), windowSize);
    QCOMPARE(form.maximumSize(), windowSize);
    QCOMPARE(child<QWidget>(form, "header")->minimumHeight(), headerHeight);
    QCOMPARE(child<QWidget>(form, "header")->maximumHeight(), headerHeight);
    QCOMPARE(child<QToolButton>(form, "menuButton")->geometry(), menuButton);
    QCOMPARE(child<QLabel>(form, "halves")->geometry(), halves);
    // When the screen differs from the design screen, the designed rectangles are recorded: the
    // window's first, then its controls'. At the design screen nothing is recorded.
    if (screen != designScreenSize) {
        QCOMPARE(form.DesignBounds.value(0), QRect(0, 0, 1018, 683));
        QVERIFY(form.DesignBounds.contains(QRect(94, -1, 96, 43)));
    } else {
        QVERIFY(form.DesignBounds.isEmpty());
    }

    // Only the picture button and the plain edit follow the screen; the rest keep their 8 points.
    QCOMPARE(child<QPushButton>(form, "bitmapButton")->font().pointSize(), changedFont);
    QCOMPARE(child<QLineEdit>(form, "plainEdit")->font().pointSize(), changedFont);
    QCOMPARE(child<QPushButton>(form, "plainButton")->font().pointSize(), 8);
    QCOMPARE(child<QLineEdit>(form, "framedEdit")->font().pointSize(), 8);
    QCOMPARE(child<QToolButton>(form, "menuButton")->font().pointSize(), 8);
    auto *combo = child<QComboBox>(form, "editableCombo");
    QCOMPARE(combo->font().pointSize(), 8);
    QCOMPARE(combo->lineEdit()->font().pointSize(), 8);

    // The filling control takes what the layout leaves under the header.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Checked after showing, once the layout has run on the adapted sizes.
    QCOMPARE(child<QLabel>(form, "filler")->geometry(),
             QRect(0, headerHeight, windowSize.width(), windowSize.height() - headerHeight));
}

void TestAdapt::errorLeavesWindowUnadaptedAndUsable()
{
    const ScreenSize screenSize(QSize(1280, 1024));
    // Fails on the control named "broken", partway through placing the controls.
    SampleForm form(QStringLiteral("broken"));

    QVERIFY(!form.Adapted);
    // Controls before the failing one have their new bounds, those after it their designed ones.
    QCOMPARE(form.size(), QSize(1272, 911));
    QCOMPARE(child<QToolButton>(form, "menuButton")->geometry(), QRect(118, -1, 120, 57));
    QCOMPARE(child<QLabel>(form, "broken")->geometry(), QRect(200, 2, 40, 20));
    QCOMPARE(child<QPushButton>(form, "bitmapButton")->geometry(), QRect(300, 4, 80, 30));
    // Fonts were set before any bounds.
    QCOMPARE(child<QPushButton>(form, "bitmapButton")->font().pointSize(), 10);

    // A failed adaptation still leaves a window that shows and takes clicks.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *button = child<QPushButton>(form, "bitmapButton");
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // The cause follows the fixed text.
    try {
        // Running the adaptation again fails the same way. The thrown text is the fixed prefix
        // followed directly by the cause's text.
        form.AdaptToScreen();
        QFAIL("the adaptation should have failed");
    } catch (const AppError &e) {
        QCOMPARE(e.text(), QStringLiteral("进行屏幕分辨率自适应调整时出现错误控件无法移动"));
    }
}

void TestAdapt::mainWindowMenuButton_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("menuButton");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("headerHeight");
    // The header's row of buttons is laid out: their designed width follows the screen, their height is the
    // header's.
    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(96, 41) << QSize(1018, 683) << 41;
    // The button's width is 96 × 1.25 = 120; its height matches the 55-pixel header, not its own
    // scaled height.
    QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(120, 55) << QSize(1272, 911) << 55;
    QTest::newRow("800x600") << QSize(800, 600) << QSize(75, 32) << QSize(795, 534) << 32;
}

void TestAdapt::mainWindowMenuButton()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, menuButton);
    QFETCH(QSize, windowSize);
    QFETCH(int, headerHeight);
    const ScreenSize screenSize(screen);
    TestFolder folder;
    TForm1 form(folder.path());

    // TForm1 is built on the test folder's path and adapts to the overridden screen.
    QVERIFY(form.Adapted);
    QCOMPARE(form.size(), windowSize);
    QCOMPARE(child<QWidget>(form, "headerPanel")->maximumHeight(), headerHeight);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *button = child<QToolButton>(form, "RzMenuButton1");
    QCOMPARE(button->size(), menuButton);
    // The menu buttons are not of the two kinds whose fonts follow the screen.
    QCOMPARE(button->font().pixelSize(), 12);
}

QTEST_MAIN(TestAdapt)
#include "tst_adapt.moc"
