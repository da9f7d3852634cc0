// The real window on the offscreen platform, driven with keys and mouse, its dialogs answered by
// the test, against a real database.
#include "app/application_title.h"
#include "app/caption_bar.h"
#include "app/error_box.h"
#include "app/form_main.h"
#include "app/skin_button.h"
#include "app/skin_data.h"
#include "app/skin_edit.h"
#include "app/skin_form.h"
#include "app/skin_gauge.h"
#include "app/skin_label.h"
#include "app/skin_panel.h"
#include "app/window_arguments.h"
#include "dialog_answerer.h"
#include "fixture/channels.h"
#include "rename/journal/journal.h"
#include "stock_refusal.h"
#include "workspace.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <thread>

using namespace vondal;
using namespace vondal::testing;
using namespace vondal::fixture;

namespace {

// Three tables having EMPLOYEE_ID, two having CHG_USER.
const QString kShop = QStringLiteral(R"(
CREATE TABLE EMPLOYEE (EMPLOYEE_ID VARCHAR(10) NOT NULL, EMPLOYEE_NAME VARCHAR(40));
CREATE TABLE SALES (SALE_NO INTEGER, EMPLOYEE_ID VARCHAR(10), CHG_USER VARCHAR(10));
CREATE TABLE ATTENDANCE (EMPLOYEE_ID VARCHAR(10), DAY_NO INTEGER);
CREATE TABLE STOCK (ITEM INTEGER, CHG_USER VARCHAR(10));
COMMIT;
INSERT INTO EMPLOYEE VALUES ('A001', '陳大文');
INSERT INTO EMPLOYEE VALUES ('A002', '林美惠');
INSERT INTO SALES VALUES (1, 'A002', 'A002');
INSERT INTO ATTENDANCE VALUES ('A002', 1);
INSERT INTO STOCK VALUES (1, 'A002');
)") + kStockRefusesX999;

// DialogAnswerer reports a box as caption, colon, text, so these constants fix the kind of box as
// well as its words. A box that says the right thing with the wrong caption fails the comparison.
const QString kDone = QStringLiteral("Information: 處理完成..!");
const QString kOldMissing = QStringLiteral("Warning: 原員工代號不存在目前資料中..!");
const QString kNewInUse = QStringLiteral("Warning: 新員工代號已存在目前資料中..!");

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for its
// namesake, which then runs once per row. Around each of those runs come init and cleanup, so a
// row starts with a fresh database, a fresh window and an empty journal, and a test may rename or
// merge without putting anything back.
class FormMainTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void argumentsTheWindowCannotUseAreSaidInABox_data();
    void argumentsTheWindowCannotUseAreSaidInABox();
    void opensWithDesignedLayout();
    void controlsAreVisibleToAssistiveTechnology();
    void tabOrderCyclesThroughFieldsAndButtons();
    void enterAndEscapeStayInTheFields();
    void fieldsKeepPastedTextWholeAndSelectAllOnFocus();
    void oldCodeExitShowsNameOrWarns();
    void tabFromFailingFieldShowsOneDialog();
    void clickOnOkWithRejectedNewCodeIsDropped();
    void pastedNewCodeWithLineBreakIsRefused();
    void clickOnExitWithRejectedOldCodeKeepsProgramRunning();
    void buttonKeys();
    void renameByMouseAdvancesGaugeWithImmediateRepaints();
    void databaseErrorShowsErrorBoxAndChangesNothing();
    void runIsJournaledBeforeItsMessageShows_data();
    void runIsJournaledBeforeItsMessageShows();
    void windowWorksOnTheSectionItWasGiven();
    void newCodeTooLongForItsColumnsShowsErrorBox();
    void mergeOfHistoriesIsAskedNoByDefault_data();
    void mergeOfHistoriesIsAskedNoByDefault();
    void mergeGrownWhileAskedIsAskedAgain_data();
    void mergeGrownWhileAskedIsAskedAgain();
    void mergeQuestionHoldsNoneOfTheTillsRows();
    void connectionFailureKeepsFieldsAndWindowUsable();
    void characterOutsideCodePageShowsError();
    void dialogsCloseWithEnterOrEscape_data();
    void dialogsCloseWithEnterOrEscape();
    void captionButtons();
    void dragCaptionMovesAndBorderResizes();
    void exitAndCloseEndTheProgram_data();
    void exitAndCloseEndTheProgram();

  private:
    // Gives the field the focus first, so whichever field held it before is left and its exit
    // check runs before the first character arrives.
    void typeInto(QWidget *field, const QString &text);
    // Reads through a Channels of its own instead of the window's connection, so it sees what a
    // run has committed and not what is still pending.
    QStringList committed(const QString &sql);
    // Declared before form_, so it is destroyed after it: the window goes first even when cleanup
    // did not run.
    std::unique_ptr<Workspace> ws_;
    std::unique_ptr<app::TFormMain> form_;
    // Kept after init so that a test can derive another section on the same database from it, as
    // mergeQuestionHoldsNoneOfTheTillsRows does.
    fixture::ConnectionOptions options_;
};

// The database and its connection settings are in place before the window is built. Tests that
// need other settings at start reset form_, rewrite them and build a new window.
void FormMainTest::init()
{
    ws_ = std::make_unique<Workspace>();
    options_ = {};
    options_.database = ws_->makeDatabase(kShop);
    ws_->useConnection(options_);
    form_ = std::make_unique<app::TFormMain>();
    form_->show();
    form_->activateWindow();
    // The tests steer by QApplication::focusWidget() and by fields being left, and neither works
    // until the window is active. If this fails, Qt Test skips the test function but still calls
    // cleanup.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void FormMainTest::cleanup()
{
    // The window is destroyed while the database it may be connected to still exists.
    form_.reset();
    ws_.reset();
}

// The fields select their text when they get the focus, so the typed keys replace old content
// instead of being added to it.
void FormMainTest::typeInto(QWidget *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, text);
}

// The columns of a row come back joined by '|', so a SALES row renamed in both columns reads
// "A009|A009". Queries that join with '/' themselves return a single column.
QStringList FormMainTest::committed(const QString &sql)
{
    Channels reader;
    return reader.rows(sql);
}

void FormMainTest::opensWithDesignedLayout()
{
    app::TFormMain &f = *form_;
    QCOMPARE(f.windowTitle(), QStringLiteral("員工代號更新"));
    QCOMPARE(f.bsSkinLabel1->text(), QStringLiteral("原員工代號"));
    QCOMPARE(f.bsSkinLabel2->text(), QStringLiteral("新員工代號"));
    QCOMPARE(f.bsSkinButton1->text(), QStringLiteral("確定"));
    QCOMPARE(f.bsSkinButton2->text(), QStringLiteral("離開"));
    // The designed positions are for scale 1. Left, top, width and height are scaled and rounded
    // separately: at 1.5 a button of 75 x 25 is expected as 113 x 38 (112.5 and 37.5 rounded up).
    const qreal s = f.bsSkinData1->scale();
    auto designed = [s](int l, int t, int w, int h) {
        return QRect(qRound(l * s), qRound(t * s), qRound(w * s), qRound(h * s));
    };
    // The panels stack without gaps: 0 + 41 = 41, 41 + 133 = 174. The geometry of a control is
    // relative to its parent, so the gauge at 112 with height 20 ends at 132 and leaves one
    // designed pixel at the bottom of the 133 high middle panel.
    QCOMPARE(f.bsSkinPanel1->geometry(), designed(0, 0, 507, 41));
    QCOMPARE(f.bsSkinPanel2->geometry(), designed(0, 41, 507, 133));
    QCOMPARE(f.bsSkinPanel3->geometry(), designed(0, 174, 507, 41));
    QCOMPARE(f.bsSkinEdit1->geometry(), designed(128, 24, 121, 20));
    QCOMPARE(f.bsSkinEdit2->geometry(), designed(128, 56, 121, 20));
    QCOMPARE(f.bsSkinEdit3->geometry(), designed(248, 24, 217, 20));
    QCOMPARE(f.bsSkinLabel1->geometry(), designed(32, 24, 75, 21));
    QCOMPARE(f.bsSkinGauge1->geometry(), designed(1, 112, 505, 20));
    QCOMPARE(f.bsSkinButton1->geometry(), designed(160, 8, 75, 25));
    QCOMPARE(f.bsSkinButton2->geometry(), designed(272, 8, 75, 25));
    QCOMPARE(f.bsSkinGauge1->minimum(), 0);
    QCOMPARE(f.bsSkinGauge1->maximum(), 100);
    QCOMPARE(f.bsSkinGauge1->value(), 50);
    QVERIFY(f.bsSkinEdit1->hasFocus());
    QVERIFY(f.bsSkinEdit1->text().isEmpty() && f.bsSkinEdit2->text().isEmpty() && f.bsSkinEdit3->text().isEmpty());
    // Opening the window must not touch the database; the connection waits for the first lookup or
    // run.
    QVERIFY(!f.SQLConnection1.connected());
    // Centred on the desktop.
    const QRect desktop = f.screen()->availableGeometry();
    // QRect::center() is a whole number, so an odd difference between the widths of window and
    // desktop can put the two centres one pixel apart.
    QVERIFY(qAbs(f.frameGeometry().center().x() - desktop.center().x()) <= 1);
    // Growing the window stretches the middle panel; the strips and the gauge follow.
    f.resize(f.width() + 100, f.height() + 60);
    // The middle panel takes the whole 60 pixels, because the strips above and below keep their
    // height. At scale 1 it grows from 133 to 193.
    QCOMPARE(f.bsSkinPanel2->height(), qRound(133 * s) + 60);
    // QRect::bottom() is the last row inside the rectangle, hence the - 1. At scale 1 and height
    // 193 the gauge's last row is 191, with row 192 left as its margin.
    QCOMPARE(f.bsSkinGauge1->geometry().bottom(), f.bsSkinPanel2->height() - 1 - qRound(1 * s));
    QCOMPARE(f.bsSkinGauge1->width(), f.bsSkinPanel2->width() - 2 * qRound(1 * s));
}

void FormMainTest::controlsAreVisibleToAssistiveTechnology()
{
    struct Expected {
        QWidget *widget;
        QAccessible::Role role;
        QString name;
    };
    app::TFormMain &f = *form_;
    // The text of an edit is its value, so its accessible name has to come from elsewhere. For the
    // two code fields the expected name equals the words of the label beside them.
    const QList<Expected> expected{
        {f.bsSkinEdit1, QAccessible::EditableText, QStringLiteral("原員工代號")},
        {f.bsSkinEdit2, QAccessible::EditableText, QStringLiteral("新員工代號")},
        {f.bsSkinEdit3, QAccessible::EditableText, QStringLiteral("員工姓名")},
        {f.bsSkinButton1, QAccessible::Button, QStringLiteral("確定")},
        {f.bsSkinButton2, QAccessible::Button, QStringLiteral("離開")},
        {f.bsSkinLabel1, QAccessible::StaticText, QStringLiteral("原員工代號")},
        {f.bsSkinGauge1, QAccessible::ProgressBar, QStringLiteral("處理進度")},
    };
    for (const Expected &e : expected) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(e.widget);
        QVERIFY2(iface, qPrintable(e.widget->objectName()));
        QCOMPARE(iface->role(), e.role);
        QCOMPARE(iface->text(QAccessible::Name), e.name);
    }
    QAccessibleInterface *gauge = QAccessible::queryAccessibleInterface(f.bsSkinGauge1);
    // The value interface is optional in Qt and null where a widget does not provide one, so it is
    // checked before it is used.
    QVERIFY(gauge->valueInterface());
    QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 50);
    for (auto *button : f.bsBusinessSkinForm1->captionBar()->findChildren<app::CaptionButton *>()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(iface->role(), QAccessible::Button);
        // Only the presence of a name is required here, so the wording of the caption buttons can
        // change without breaking the test.
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    }
}

void FormMainTest::tabOrderCyclesThroughFieldsAndButtons()
{
    app::TFormMain &f = *form_;
    // The focus starts in bsSkinEdit1, so the list begins with its successor and ends with
    // bsSkinEdit1 itself, which proves that the order closes into a circle. The code fields stay
    // empty, so leaving them looks nothing up and no box interrupts the walk.
    const QList<QWidget *> order{f.bsSkinEdit2, f.bsSkinEdit3, f.bsSkinButton1, f.bsSkinButton2, f.bsSkinEdit1};
    for (QWidget *next : order) {
        // The key goes to whatever holds the focus, so one wrong step makes the following ones
        // fail too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// Enter in a field must not press OK as a default button would, and Escape must not close the
// window. Both code fields are tried, since moving between them is also the moment an exit check
// could speak up.
void FormMainTest::enterAndEscapeStayInTheFields()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    QSignalSpy okClicks(f.bsSkinButton1, &QAbstractButton::clicked);
    for (QWidget *field : {static_cast<QWidget *>(f.bsSkinEdit1), static_cast<QWidget *>(f.bsSkinEdit2)}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QCOMPARE(okClicks.count(), 0);
    QVERIFY(f.isVisible());
    QVERIFY(answerer.seen.isEmpty());
    // A pasted line break is kept by these fields, so an Enter key that inserted one would show up
    // here.
    QVERIFY(f.bsSkinEdit2->text().isEmpty());
}

void FormMainTest::fieldsKeepPastedTextWholeAndSelectAllOnFocus()
{
    // There is no DialogAnswerer here because none is needed: bsSkinEdit1 and bsSkinEdit2 are
    // empty whenever they lose the focus. Keep it so when adding steps, or a warning box will wait
    // for an answer.
    app::TFormMain &f = *form_;
    QApplication::clipboard()->setText(QStringLiteral("A0\n02"));
    f.bsSkinEdit3->setFocus();
    QTest::keyClick(f.bsSkinEdit3, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.bsSkinEdit3->text(), QStringLiteral("A0\n02"));
    f.bsSkinEdit1->setFocus();
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QTest::keyClick(f.bsSkinEdit2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.bsSkinEdit3);
    QCOMPARE(f.bsSkinEdit3->selectedText(), QStringLiteral("A0\n02"));
    // Also when the focus comes back by other means than Tab.
    f.bsSkinEdit1->setText(QStringLiteral("B002"));
    f.bsSkinEdit1->setFocus(Qt::OtherFocusReason);
    QCOMPARE(f.bsSkinEdit1->selectedText(), QStringLiteral("B002"));
    // And when a click brings it; a click in a field that has the focus places the cursor.
    f.bsSkinEdit1->clear(); // leaving it then looks nothing up
    f.bsSkinEdit2->setFocus();
    QTest::mouseClick(f.bsSkinEdit3, Qt::LeftButton, {}, QPoint(5, f.bsSkinEdit3->height() / 2));
    QCOMPARE(QApplication::focusWidget(), f.bsSkinEdit3);
    QCOMPARE(f.bsSkinEdit3->selectedText(), QStringLiteral("A0\n02"));
    // This second click must undo the selection. If a click selected the text again while the
    // field already has the focus, the mouse could not place the cursor inside it.
    QTest::mouseClick(f.bsSkinEdit3, Qt::LeftButton, {}, QPoint(5, f.bsSkinEdit3->height() / 2));
    QVERIFY(!f.bsSkinEdit3->hasSelectedText());

    // No length limit: a pasted text arrives whole.
    QApplication::clipboard()->setText(QString(40000, u'9'));
    // The paste has to replace the five characters already there, otherwise the size would be
    // 40005. A QLineEdit left at its default limit would cut the text to 32767.
    f.bsSkinEdit3->selectAll();
    QTest::keyClick(f.bsSkinEdit3, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.bsSkinEdit3->text().size(), 40000);
}

// The lookup runs when the code field is left. A known code fills in the name, an empty one is not
// looked up at all, and an unknown one brings a warning, clears both fields and takes the focus
// back.
void FormMainTest::oldCodeExitShowsNameOrWarns()
{
    app::TFormMain &f = *form_;
    // Has to exist before the first key that can open a box. The comparisons right after a key
    // rely on the box having been opened, recorded and answered by the time keyClick returns.
    DialogAnswerer answerer;
    typeInto(f.bsSkinEdit1, QStringLiteral("A001"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(f.bsSkinEdit3->text(), QStringLiteral("陳大文"));
    QVERIFY(answerer.seen.isEmpty());

    // Emptying the field and leaving it keeps the previous name.
    f.bsSkinEdit1->setFocus();
    f.bsSkinEdit1->clear();
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(f.bsSkinEdit3->text(), QStringLiteral("陳大文"));

    typeInto(f.bsSkinEdit1, QStringLiteral("Z999"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(answerer.seen, QStringList{kOldMissing});
    QCOMPARE(answerer.iconNames, QStringList{QStringLiteral("Warning")});
    // An entry is the role number followed by the accessible name, so the box must present itself
    // as a dialog and be named after its kind.
    QCOMPARE(answerer.accessibility, QStringList{QStringLiteral("%1 Warning").arg(int(QAccessible::Dialog))});
    QVERIFY(f.bsSkinEdit1->text().isEmpty());
    QVERIFY(f.bsSkinEdit3->text().isEmpty());
    // Tab had asked for the next field; the rejection must win over that move.
    QCOMPARE(QApplication::focusWidget(), f.bsSkinEdit1);
    // The dialog stood centred on the screen.
    const QPoint centre = f.screen()->availableGeometry().center();
    QVERIFY(qAbs(answerer.geometries.first().center().x() - centre.x()) <= 1);
}

// The Tab out of bsSkinEdit1 heads for bsSkinEdit2, and the rejection brings the focus back. If
// that return counted as leaving bsSkinEdit2, its code A001 would be checked too and a second box
// would follow the first.
void FormMainTest::tabFromFailingFieldShowsOneDialog()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    f.bsSkinEdit2->setText(QStringLiteral("A001")); // in use, but not yet checked
    typeInto(f.bsSkinEdit1, QStringLiteral("Z999"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(answerer.seen, QStringList{kOldMissing});
    QCOMPARE(QApplication::focusWidget(), f.bsSkinEdit1);
    // A rejected code is cleared from its field, so the text still being here shows that the new
    // code was not checked.
    QCOMPARE(f.bsSkinEdit2->text(), QStringLiteral("A001"));
}

// Pressing the mouse on OK takes the focus from bsSkinEdit2, whose check then rejects the code
// with a box in the middle of the click. The rest of that click must be lost: the button does not
// fire and no run starts.
void FormMainTest::clickOnOkWithRejectedNewCodeIsDropped()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    QSignalSpy okClicks(f.bsSkinButton1, &QAbstractButton::clicked);
    typeInto(f.bsSkinEdit1, QStringLiteral("A002"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    // The Tab before this has put the focus into bsSkinEdit2, so these keys land there and the
    // field is left for the first time by the mouse press below.
    QTest::keyClicks(f.bsSkinEdit2, QStringLiteral("A001"));
    QTest::mouseClick(f.bsSkinButton1, Qt::LeftButton);
    QCOMPARE(answerer.seen, QStringList{kNewInUse});
    QCOMPARE(okClicks.count(), 0);
    // The box came between press and release, so the button must not be left looking pressed.
    QVERIFY(!f.bsSkinButton1->isDown());
    QCOMPARE(QApplication::focusWidget(), f.bsSkinEdit2);
    QVERIFY(f.bsSkinEdit2->text().isEmpty());
    // Still the value the gauge opens with. A run changes it from its first step, so 50 means that
    // none began.
    QCOMPARE(f.bsSkinGauge1->value(), 50);
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID FROM SALES")), QStringList{"A002"});

    // The field was cleared, so the next press goes through: the run refuses the blank code.
    QTest::mouseClick(f.bsSkinButton1, Qt::LeftButton);
    QCOMPARE(okClicks.count(), 1);
    QCOMPARE(answerer.seen.last(), QStringLiteral("Warning: 新代號不可為空白..!"));
}

// Stored, the code would end in a line break that nobody can type at a till.
void FormMainTest::pastedNewCodeWithLineBreakIsRefused()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    typeInto(f.bsSkinEdit1, QStringLiteral("A002"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QApplication::clipboard()->setText(QStringLiteral("N914\n"));
    // Typing cannot bring a line break into the field, as Enter inserts nothing; the clipboard
    // can.
    QTest::keyClick(f.bsSkinEdit2, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.bsSkinEdit2->text(), QStringLiteral("N914\n"));
    QTest::mouseClick(f.bsSkinButton1, Qt::LeftButton);
    QCOMPARE(answerer.seen, QStringList{QStringLiteral("Warning: 新員工代號不可含有控制字元..!")});
    QCOMPARE(QApplication::focusWidget(), f.bsSkinEdit2);
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID FROM SALES")), QStringList{"A002"});
    // STARTING WITH would find the code stored with its line break as well as one stored with the
    // break trimmed off, so a count of 0 rules out both.
    QCOMPARE(committed(QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE EMPLOYEE_ID STARTING WITH 'N914'")),
             QStringList{"0"});
    QVERIFY(f.isVisible());
}

// Clicking Exit also leaves the old code field, so its check runs first and the click that caused
// it is dropped. The check clears the field, and the next click therefore finds nothing to look up
// and closes the window.
void FormMainTest::clickOnExitWithRejectedOldCodeKeepsProgramRunning()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    typeInto(f.bsSkinEdit1, QStringLiteral("Z999"));
    QTest::mouseClick(f.bsSkinButton2, Qt::LeftButton);
    QCOMPARE(answerer.seen, QStringList{kOldMissing});
    QVERIFY(f.isVisible());
    QTest::mouseClick(f.bsSkinButton2, Qt::LeftButton); // the field is empty now: Exit works
    QVERIFY(!f.isVisible());
}

void FormMainTest::buttonKeys()
{
    app::TFormMain &f = *form_;
    QSignalSpy ok(f.bsSkinButton1, &QAbstractButton::clicked);
    QSignalSpy exit(f.bsSkinButton2, &QAbstractButton::clicked);
    DialogAnswerer answerer;
    f.bsSkinButton1->setFocus();
    QTest::keyPress(f.bsSkinButton1, Qt::Key_Space);
    // Space presses the button and fires on release, which is why press and release are sent apart
    // here. Return, further down, fires with a single key click.
    QVERIFY(f.bsSkinButton1->isDown());
    QCOMPARE(ok.count(), 0);
    QTest::keyRelease(f.bsSkinButton1, Qt::Key_Space);
    QCOMPARE(ok.count(), 1); // blank new code: warned
    QVERIFY(!f.bsSkinButton1->isDown());
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);
    QCOMPARE(ok.count(), 2);
    // With two buttons an arrow in any direction leads to the other one, so Down and Left wrap
    // around. No setFocus precedes the first arrow: it reaches bsSkinButton2 only if the second
    // warning left the focus on bsSkinButton1.
    for (auto [key, expected] : {std::pair{Qt::Key_Right, f.bsSkinButton2},
                                 {Qt::Key_Down, f.bsSkinButton1},
                                 {Qt::Key_Left, f.bsSkinButton2},
                                 {Qt::Key_Up, f.bsSkinButton1}}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    // Arrows only move the focus. The two boxes counted below belong to the Space and the Return
    // on OK, both refused for the blank new code.
    QCOMPARE(exit.count(), 0);
    QCOMPARE(answerer.seen.size(), 2);
}

void FormMainTest::renameByMouseAdvancesGaugeWithImmediateRepaints()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    int paints = 0;
    // Counts the gauge's paint events from outside, without needing anything from the gauge
    // itself.
    struct PaintCounter : QObject {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            // False lets the event go on to the gauge. Returning true would swallow the paint and
            // the gauge would never be drawn.
            return false;
        }
    } counter(&paints);
    f.bsSkinGauge1->installEventFilter(&counter);
    QList<int> values, paintsAtChange;
    // Notes how many paints had happened by the time of each change. Two changes with the same
    // count mean that the first of them was not drawn before the second arrived.
    connect(f.bsSkinGauge1, &app::SkinGauge::valueChanged, this, [&](int value) {
        values << value;
        paintsAtChange << paints;
    });

    typeInto(f.bsSkinEdit1, QStringLiteral("A002"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(f.bsSkinEdit3->text(), QStringLiteral("林美惠"));
    QTest::keyClicks(f.bsSkinEdit2, QStringLiteral("A009"));
    QTest::mouseClick(f.bsSkinButton1, Qt::LeftButton);

    QCOMPARE(answerer.seen, QStringList{kDone});
    QCOMPARE(answerer.iconNames, QStringList{QStringLiteral("Information")});
    // Two passes, each counting tables from 0. For the three tables with EMPLOYEE_ID the maximum
    // drops to 3, which pulls the opening 50 down to 3, then 0, 1, 2, 3 follow. For the two with
    // CHG_USER the maximum drops to 2, which pulls 3 down to 2, then 0, 1, 2 follow.
    QCOMPARE(values, (QList<int>{3, 0, 1, 2, 3, 2, 0, 1, 2}));
    // Starts at 1 because a change is compared with the one before it. At least one paint must lie
    // between the two, so the run has to repaint by itself instead of waiting for the event loop.
    for (qsizetype i = 1; i < paintsAtChange.size(); ++i)
        QVERIFY2(paintsAtChange[i] > paintsAtChange[i - 1], "the gauge did not repaint at once");
    QCOMPARE(f.bsSkinGauge1->maximum(), 2);
    // A successful run leaves both codes in their fields, and the steps below use them: A009 is
    // now taken and A002 no longer exists.
    QCOMPARE(f.bsSkinEdit1->text(), QStringLiteral("A002"));
    QCOMPARE(f.bsSkinEdit2->text(), QStringLiteral("A009"));
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID, CHG_USER FROM SALES")), QStringList{"A009|A009"});
    QCOMPARE(committed(QStringLiteral("SELECT CHG_USER FROM STOCK")), QStringList{"A009"});

    // After the run the new code is in use and the old one is gone.
    f.bsSkinEdit2->setFocus();
    // Leaving bsSkinEdit2 backwards runs the same check as leaving it forwards. The rejection
    // clears the field, so moving to bsSkinEdit1 afterwards raises no further box.
    QTest::keyClick(f.bsSkinEdit2, Qt::Key_Backtab);
    QCOMPARE(answerer.seen.last(), kNewInUse);
    f.bsSkinEdit1->setFocus();
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(answerer.seen.last(), kOldMissing);
    QVERIFY(f.bsSkinEdit1->text().isEmpty() && f.bsSkinEdit3->text().isEmpty());
}

void FormMainTest::databaseErrorShowsErrorBoxAndChangesNothing()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    // bsSkinEdit1 has held the focus since the window opened, so moving to the button looks A002
    // up and finds it. bsSkinEdit2 is filled without ever having the focus, so its code reaches
    // the run without an exit check. Other tests below fill the fields this way for the same
    // reason.
    f.bsSkinEdit1->setText(QStringLiteral("A002"));
    f.bsSkinEdit2->setText(QStringLiteral("X999")); // STOCK's trigger refuses it in the second pass
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);
    QCOMPARE(answerer.seen.size(), 1);
    const QString shown = answerer.seen.first();
    QVERIFY2(
        shown.startsWith(app::applicationTitle() + QStringLiteral(": dbExpress Error: SQL Error\nSQL Server Error: ")),
        qPrintable(shown));
    // The box must also tell the operator that the updates made so far were undone.
    QVERIFY2(shown.endsWith(QStringLiteral("\n所有更新已復原，資料未變更..!")), qPrintable(shown));
    QCOMPARE(answerer.iconNames, QStringList{QStringLiteral("Error")});
    // By the time STOCK refuses, the first pass over EMPLOYEE_ID has been through SALES and
    // EMPLOYEE. The old codes in both tables show that this work was rolled back and not only the
    // failing statement.
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID, CHG_USER FROM SALES")), QStringList{"A002|A002"});
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY 1")), (QStringList{"A001", "A002"}));
    // A failed run keeps the new code so that it can be corrected, whereas the exit check clears a
    // code it rejects.
    QCOMPARE(f.bsSkinEdit2->text(), QStringLiteral("X999"));
    // The window stays usable: a corrected code renames.
    f.bsSkinEdit2->setText(QStringLiteral("A010"));
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);
    QCOMPARE(answerer.seen.last(), kDone);
    QCOMPARE(committed(QStringLiteral("SELECT CHG_USER FROM STOCK")), QStringList{"A010"});
}

void FormMainTest::runIsJournaledBeforeItsMessageShows_data()
{
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("renamed") << "A009" << kDone << "renamed";
    // This is the run's own wording, with 已存在於 where the field's check in kNewInUse says 已存在. It
    // shows that the code in use was refused by the run and not on leaving the field.
    QTest::newRow("refused") << "A001" << QStringLiteral("Warning: 新員工代號已存在於目前資料中..!") << "refused";
}

// A box the operator leaves open neither holds back the record nor counts in the run's time: the
// record is on file while the box shows, and it is the only one.
void FormMainTest::runIsJournaledBeforeItsMessageShows()
{
    QFETCH(QString, newCode);
    QFETCH(QString, message);
    QFETCH(QString, outcome);
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    QList<rename::JournalRecord> whileShown;
    // Called while the box is still open, so this is what the journal holds before the operator
    // answers. Up to five records are asked for so that a surplus one would be noticed.
    answerer.beforeAnswer = [&] { whileShown = rename::lastJournalRecords(5); };
    f.bsSkinEdit1->setText(QStringLiteral("A002"));
    f.bsSkinEdit2->setText(newCode);
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);
    QCOMPARE(answerer.seen, QStringList{message});
    QCOMPARE(whileShown.size(), 1);
    QCOMPARE(rename::journalWord(whileShown.first().outcome), outcome);
    QCOMPARE(whileShown.first().connection, QStringLiteral("Vondal"));
    const QList<rename::JournalRecord> after = rename::lastJournalRecords(5);
    QCOMPARE(after.size(), 1);
    // The same duration before and after the answer: the record was neither rewritten nor extended
    // once the box closed.
    QCOMPARE(after.first().durationMs, whileShown.first().durationMs);
}

// EmpCode --connection Branch: the window's lookups and rename go to [Branch]; [Vondal] has none.
void FormMainTest::windowWorksOnTheSectionItWasGiven()
{
    // The window built by init works on the default section, so it is dropped before the
    // connections file is replaced.
    form_.reset();
    fixture::ConnectionOptions branch;
    branch.section = QStringLiteral("Branch");
    // The database that init filled, reached under another section name, which is why the lookup
    // below finds the same people.
    branch.database = ws_->path(QStringLiteral("shop.fdb"));
    fixture::writeFile(ws_->connectionsFile(), fixture::connectionsFileText(branch).toUtf8());
    // Local to the test, so it is gone before cleanup removes the workspace.
    app::TFormMain f(QStringLiteral("Branch"));
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    DialogAnswerer answerer;
    typeInto(f.bsSkinEdit1, QStringLiteral("A002"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(f.bsSkinEdit3->text(), QStringLiteral("林美惠"));
    QTest::keyClicks(f.bsSkinEdit2, QStringLiteral("A009"));
    QTest::mouseClick(f.bsSkinButton1, Qt::LeftButton);
    QCOMPARE(answerer.seen, QStringList{kDone});
    // value(0) gives an empty record when the journal has none, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(rename::lastJournalRecords(1).value(0).connection, QStringLiteral("Branch"));
}

// The code has 11 characters, an A and ten digits, against columns of VARCHAR(10). The box must
// name the column, its type and both codes, so that the operator can see which limit was met.
void FormMainTest::newCodeTooLongForItsColumnsShowsErrorBox()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    f.bsSkinEdit1->setText(QStringLiteral("A002"));
    f.bsSkinEdit2->setText(QStringLiteral("A0000000009")); // one character over every code column
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);
    QCOMPARE(answerer.seen.size(), 1);
    const QString shown = answerer.seen.first();
    QVERIFY2(shown.startsWith(app::applicationTitle() + QStringLiteral(": ")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("EMPLOYEE.EMPLOYEE_ID 是 VARCHAR(10)，有資料使用原員工代號 A002，"
                                           "卻容不下新員工代號 A0000000009..!\n")),
             qPrintable(shown));
    // These words say that nothing was updated, unlike those after a database error, which say
    // that updates were undone: this refusal comes before the first change.
    QVERIFY2(shown.endsWith(QStringLiteral("\n未更新任何資料..!")), qPrintable(shown));
    QCOMPARE(answerer.iconNames, QStringList{QStringLiteral("Error")});
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY 1")), (QStringList{"A001", "A002"}));
    // Kept, so that the operator can shorten it.
    QCOMPARE(f.bsSkinEdit2->text(), QStringLiteral("A0000000009"));
}

void FormMainTest::mergeOfHistoriesIsAskedNoByDefault_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes"); // the focus moved to Yes before the key
    QTest::newRow("Enter on the default No") << int(Qt::Key_Return) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter on Yes") << int(Qt::Key_Return) << true;
}

// A code given again: SALES still holds rows of a former A009.
constexpr std::chrono::milliseconds kOperatorThinksMs{5000};

void FormMainTest::mergeOfHistoriesIsAskedNoByDefault()
{
    QFETCH(int, key);
    QFETCH(bool, yes);
    {
        // The braces end the writer before the window starts its run, so it cannot hold on to its
        // row meanwhile.
        Channels writer;
        writer.statements.execute(QStringLiteral("INSERT INTO SALES VALUES (2, 'A009', 'A009')"), {});
    }
    app::TFormMain &f = *form_;
    DialogAnswerer answerer(key);
    QStringList buttons;
    // Called for every box, so after a Yes it runs again for the closing message. That is why the
    // comparison of buttons below looks at the first two entries only.
    answerer.beforeAnswer = [&] {
        auto *dialog = QApplication::activeModalWidget();
        // As assistive technology reads them: role and name.
        for (auto *button : dialog->findChildren<app::SkinButton *>())
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button))
                buttons << QStringLiteral("%1 %2").arg(int(iface->role())).arg(iface->text(QAccessible::Name));
        // The key alone would answer No, since No holds the focus at first. Boxes without a Yes
        // button, such as the closing message, are left as they are.
        if (auto *yesButton = dialog->findChild<app::SkinButton *>(QStringLiteral("Yes")); yes && yesButton)
            yesButton->setFocus();
        // The operator takes a while to answer: the journal's duration leaves that time out.
        if (yes && answerer.seen.size() == 1)
            std::this_thread::sleep_for(kOperatorThinksMs);
    };
    f.bsSkinEdit1->setText(QStringLiteral("A002"));
    f.bsSkinEdit2->setText(QStringLiteral("A009"));
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);

    // first() on an empty list is an error in Qt, so a missing question has to fail here.
    QVERIFY(!answerer.seen.isEmpty());
    const QString question = answerer.seen.first();
    // One SALES row, counted as 2: the question counts a row once per column holding the new code,
    // and sale 2 has A009 in both EMPLOYEE_ID and CHG_USER.
    QVERIFY2(question.startsWith(QStringLiteral("Confirm: 新員工代號 A009 已有 2 筆資料")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("會與原員工代號 A002 的資料合併")), qPrintable(question));
    QVERIFY2(question.endsWith(QStringLiteral("確定要合併嗎？")), qPrintable(question));
    const QString pushButton = QString::number(int(QAccessible::Button));
    QCOMPARE(buttons.mid(0, 2), (QStringList{pushButton + " Yes", pushButton + " No"}));
    // One record is expected whatever the answer, since a declined merge is journaled too.
    const QList<rename::JournalRecord> records = rename::journalRecords();
    QCOMPARE(records.size(), 1);
    if (yes) {
        QCOMPARE(answerer.seen.mid(1), QStringList{kDone});
        QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID || '/' || CHG_USER FROM SALES ORDER BY 1")),
                 (QStringList{"A009/A009", "A009/A009"}));
        QCOMPARE(rename::journalWord(records.first().outcome), QStringLiteral("renamed"));
        QVERIFY(records.first().mergeAllowed);
        QCOMPARE(records.first().merged.size(), 2); // both columns of SALES
        // The limit is the sleep itself. A duration that included the operator's wait would come
        // to at least 5000 ms.
        QVERIFY2(records.first().durationMs < kOperatorThinksMs.count(),
                 qPrintable(QString::number(records.first().durationMs)));
        return;
    }
    // Declined: the question said what it would join, and nothing repeats it.
    QCOMPARE(answerer.seen.size(), 1);
    // The row of the former A009 and the sale of A002 both stand as they were; declining changes
    // neither.
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID || '/' || CHG_USER FROM SALES ORDER BY 1")),
             (QStringList{"A002/A002", "A009/A009"}));
    QCOMPARE(rename::journalWord(records.first().outcome), QStringLiteral("refused"));
    QVERIFY(!records.first().mergeAllowed);
    QVERIFY(f.isVisible() && f.bsSkinButton1->isEnabled());
}

void FormMainTest::mergeGrownWhileAskedIsAskedAgain_data()
{
    QTest::addColumn<bool>("yesAgain");
    QTest::newRow("yes again") << true;
    QTest::newRow("no the second time") << false;
}

// While the question stands open, a till writes one more sale with the new code: renamed, the
// run would merge it too, so the operator is asked again with the larger count.
void FormMainTest::mergeGrownWhileAskedIsAskedAgain()
{
    QFETCH(bool, yesAgain);
    {
        Channels writer;
        writer.statements.execute(QStringLiteral("INSERT INTO SALES VALUES (2, 'A009', 'A009')"), {});
    }
    app::TFormMain &f = *form_;
    DialogAnswerer answerer(Qt::Key_Return);
    answerer.beforeAnswer = [&] {
        auto *dialog = QApplication::activeModalWidget();
        // Only the first question is met by a new sale. Writing one at the second as well would
        // make the count grow again and the questions would not end.
        if (answerer.seen.size() == 1) {
            Channels till;
            till.statements.execute(QStringLiteral("INSERT INTO SALES VALUES (3, 'A009', 'A009')"), {});
        }
        // The first question is always allowed, the second according to the row of the table. The
        // closing message has neither button, so for it the search finds nothing and the key
        // simply closes it.
        const bool yes = answerer.seen.size() == 1 || yesAgain;
        if (auto *button = dialog->findChild<app::SkinButton *>(yes ? QStringLiteral("Yes") : QStringLiteral("No")))
            button->setFocus();
    };
    f.bsSkinEdit1->setText(QStringLiteral("A002"));
    f.bsSkinEdit2->setText(QStringLiteral("A009"));
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);

    QVERIFY2(answerer.seen.size() >= 2, qPrintable(answerer.seen.join(u'|')));
    QVERIFY2(answerer.seen[0].startsWith(QStringLiteral("Confirm: 新員工代號 A009 已有 2 筆資料")),
             qPrintable(answerer.seen[0]));
    // Sales 2 and 3 each hold A009 in two columns, hence 4 where the first question said 2.
    QVERIFY2(answerer.seen[1].startsWith(QStringLiteral("Confirm: 新員工代號 A009 已有 4 筆資料")),
             qPrintable(answerer.seen[1]));
    // Asking twice still makes one run and therefore one record.
    const QList<rename::JournalRecord> records = rename::journalRecords();
    QCOMPARE(records.size(), 1);
    if (yesAgain) {
        QCOMPARE(answerer.seen.mid(2), QStringList{kDone});
        QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID || '/' || CHG_USER FROM SALES ORDER BY 1")),
                 (QStringList{"A009/A009", "A009/A009", "A009/A009"}));
        QVERIFY(records.first().mergeAllowed);
        quint64 merged = 0;
        for (const auto &merge : records.first().merged)
            merged += merge.rows;
        QCOMPARE(merged, quint64(4)); // what the second question counted, both columns of SALES
        return;
    }
    QCOMPARE(answerer.seen.size(), 2);
    // The till's sale stays, because it was committed separately, and the sale of A002 keeps its
    // code.
    QCOMPARE(committed(QStringLiteral("SELECT EMPLOYEE_ID || '/' || CHG_USER FROM SALES ORDER BY 1")),
             (QStringList{"A002/A002", "A009/A009", "A009/A009"}));
    QCOMPARE(rename::journalWord(records.first().outcome), QStringLiteral("refused"));
    // The first Yes was given for 2 and the count had become 4, so it does not carry over: the run
    // is recorded as not allowed and with nothing merged.
    QVERIFY(!records.first().mergeAllowed);
    QVERIFY(records.first().merged.isEmpty());
}

// While the operator reads the merge question, a till changes the sale of the old code and
// writes another, and does not wait for any lock: the question holds none of their rows. Once
// allowed, the rename takes the till's rows too.
void FormMainTest::mergeQuestionHoldsNoneOfTheTillsRows()
{
    {
        Channels writer;
        writer.statements.execute(QStringLiteral("INSERT INTO SALES VALUES (2, 'A009', 'A009')"), {});
    }
    // The till gives up at once on a row that another transaction holds.
    fixture::ConnectionOptions till = options_;
    till.section = QStringLiteral("Till");
    till.waitOnLocks = false;
    fixture::ConnectionOptions both = options_;
    // Appends the till's section to the connections file, which then serves the window and the
    // till side by side.
    both.extraLines = u'\n' + fixture::connectionsFileText(till);
    ws_->useConnection(both);

    app::TFormMain &f = *form_;
    DialogAnswerer answerer(Qt::Key_Return);
    QStringList tillErrors;
    answerer.beforeAnswer = [&] {
        if (answerer.seen.size() == 1) {
            // The update touches the very row that the rename is about to change, so it would be
            // refused if the question were holding a lock. The insert adds a second row for the
            // rename to pick up.
            for (const QString &sql : {QStringLiteral("UPDATE SALES SET SALE_NO = 10 WHERE EMPLOYEE_ID = 'A002'"),
                                       QStringLiteral("INSERT INTO SALES VALUES (11, 'A002', 'A002')")}) {
                try {
                    Channels channels(QStringLiteral("Till"));
                    channels.statements.execute(sql, {});
                } catch (const db::DbError &error) {
                    // Kept as text and checked after the run. Let out of the callback, the
                    // exception would pass through the dialog's event loop, which Qt does not
                    // support.
                    tillErrors << error.message();
                }
            }
        }
        auto *dialog = QApplication::activeModalWidget();
        if (auto *yes = dialog->findChild<app::SkinButton *>(QStringLiteral("Yes")))
            yes->setFocus();
    };
    f.bsSkinEdit1->setText(QStringLiteral("A002"));
    f.bsSkinEdit2->setText(QStringLiteral("A009"));
    f.bsSkinButton1->setFocus();
    QTest::keyClick(f.bsSkinButton1, Qt::Key_Return);

    QVERIFY2(tillErrors.isEmpty(), qPrintable(tillErrors.join(u'\n')));
    // The question and the closing message, with no second question in between. The till wrote
    // rows of the old code A002, and only the rows of the new code are counted, so the number the
    // operator agreed to still holds.
    QCOMPARE(answerer.seen.size(), 2);
    QVERIFY2(answerer.seen[0].startsWith(QStringLiteral("Confirm: 新員工代號 A009 已有 2 筆資料")),
             qPrintable(answerer.seen[0]));
    QCOMPARE(answerer.seen[1], kDone);
    // The rows are sorted as text, which puts 10 and 11 before 2. Sale 1 appears as 10, so the
    // till's update survived the rename, and the inserted sale 11 was renamed too.
    QCOMPARE(committed(QStringLiteral("SELECT SALE_NO || '/' || EMPLOYEE_ID || '/' || CHG_USER FROM SALES ORDER BY 1")),
             (QStringList{"10/A009/A009", "11/A009/A009", "2/A009/A009"}));
    const QList<rename::JournalRecord> records = rename::journalRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(rename::journalWord(records.first().outcome), QStringLiteral("renamed"));
    QVERIFY(records.first().mergeAllowed);
}

void FormMainTest::connectionFailureKeepsFieldsAndWindowUsable()
{
    form_.reset();
    const QString missing = ws_->path(QStringLiteral("gone/dbxconnections.ini"));
    // The folder of this file does not exist either, so the first lookup fails on reading the
    // settings and never reaches a server.
    fixture::pointSettingsAt(ws_->path(QStringLiteral("config")), missing);
    form_ = std::make_unique<app::TFormMain>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    typeInto(f.bsSkinEdit1, QStringLiteral("A001"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(answerer.seen,
             QStringList{app::applicationTitle() +
                         QStringLiteral(": Driver/Connection Registry File '%1' not found.").arg(missing)});
    // Without a connection nobody knows whether the code exists, so it stays in the field, unlike
    // a code that was looked up and not found.
    QCOMPARE(f.bsSkinEdit1->text(), QStringLiteral("A001"));
    QVERIFY(f.isVisible());
}

void FormMainTest::argumentsTheWindowCannotUseAreSaidInABox_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name, the toolkit's taken out
    QTest::addColumn<QString>("said");          // empty: the window starts
    QTest::addColumn<int>("exitCode");
    // In this table 64 goes with a command line that is wrong in itself, and 1 with a well-formed
    // one that names a section the file lacks. The exit code is compared only where a refusal is
    // expected.
    QTest::newRow("an unknown option") << QStringList{"--bogus"}
                                       << "視窗不認得參數「--bogus」；命令列的選項請見 EmpCode --help..!" << 64;
    QTest::newRow("a stray argument") << QStringList{"--connection", "Vondal", "shop.fdb"}
                                      << "視窗不認得參數「shop.fdb」；命令列的選項請見 EmpCode --help..!" << 64;
    QTest::newRow("--connection without its value")
        << QStringList{"--connection"} << "--connection 缺少它的值..!" << 64;
    // An argument starting with a dash must not be taken for the name of the section, otherwise
    // the operator would be told that a section called -platform is missing.
    QTest::newRow("--connection followed by the toolkit's option")
        << QStringList{"--connection", "-platform", "offscreen"} << "--connection 缺少它的值..!" << 64;
    // The two spellings, with an equals sign and with a separate value, count as the same option.
    QTest::newRow("two sections") << QStringList{"--connection=Vondal", "--connection", "Other"}
                                  << "視窗只開啟一個資料庫：--connection 只能給一次..!" << 64;
    QTest::newRow("a section the file does not have")
        << QStringList{"--connection", "NOPE"} << "連線設定檔 %F 中沒有 [NOPE] 這一節..!" << 1;
    QTest::newRow("its section") << QStringList{"--connection", "Vondal"} << "" << 0;
    QTest::newRow("no arguments") << QStringList() << "" << 0;
}

// Started from a desktop, nobody reads standard error: what keeps the window from starting is
// shown in the skin's error box, which assistive technology reads as the program's dialog.
void FormMainTest::argumentsTheWindowCannotUseAreSaidInABox()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QFETCH(int, exitCode);
    // The path of the connections file differs from run to run, so the table holds %F in its
    // place.
    said.replace(QStringLiteral("%F"), ws_->connectionsFile());
    // The list starts with the program's name, as on a real command line. A row of the table holds
    // what follows it.
    const std::optional<app::WindowRefusal> refusal =
        app::whyTheWindowCannotStart(QStringList{QStringLiteral("EmpCode")} + arguments);
    if (said.isEmpty()) {
        QVERIFY2(!refusal, qPrintable(refusal ? refusal->text : QString()));
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->text, said);
    QCOMPARE(refusal->exitCode, exitCode);
    form_.reset(); // the box comes before any window
    DialogAnswerer answerer;
    app::showStartupError(refusal->text);
    QCOMPARE(answerer.seen, QStringList{app::applicationTitle() + QStringLiteral(": ") + said});
    // This box is named after the program, where the warnings of the window are named after their
    // kind.
    QCOMPARE(answerer.accessibility,
             QStringList{QStringLiteral("%1 %2").arg(int(QAccessible::Dialog)).arg(app::applicationTitle())});
}

void FormMainTest::characterOutsideCodePageShowsError()
{
    app::TFormMain &f = *form_;
    DialogAnswerer answerer;
    // The character lies beyond U+FFFF, so QString stores it as two units. The message must name
    // the whole code point and not one of the halves.
    f.bsSkinEdit1->setText(QStringLiteral("A\U0001F600")); // as pasted: keys cannot type it
    f.bsSkinEdit1->setFocus();
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY2(answerer.seen.first().contains(QStringLiteral("U+1F600")), qPrintable(answerer.seen.first()));
    // The text stays for correction, because a code that cannot be written in the database's code
    // page was never looked up.
    QCOMPARE(f.bsSkinEdit1->text(), QStringLiteral("A\U0001F600"));
}

void FormMainTest::dialogsCloseWithEnterOrEscape_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void FormMainTest::dialogsCloseWithEnterOrEscape()
{
    QFETCH(int, key);
    app::TFormMain &f = *form_;
    DialogAnswerer answerer(key);
    typeInto(f.bsSkinEdit1, QStringLiteral("Z999"));
    QTest::keyClick(f.bsSkinEdit1, Qt::Key_Tab);
    QCOMPARE(answerer.seen, QStringList{kOldMissing});
    // The same key must close the box and go no further: no box is left open, and the window
    // behind it has not closed on Escape.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(f.isVisible());
}

void FormMainTest::captionButtons()
{
    app::TFormMain &f = *form_;
    app::SkinForm &frame = *f.bsBusinessSkinForm1;
    // Taken before the first toggle, so both rolling up and maximizing have to restore the exact
    // position and size and not merely a similar one.
    const QRect normal = f.geometry();
    frame.toggleRollUp();
    QVERIFY(frame.rolledUp());
    QVERIFY(!f.bsSkinPanel2->isVisible());
    // Rolled up, the window is as high as its frame alone.
    QCOMPARE(f.height(), frame.frameSize().height());
    frame.toggleRollUp();
    QCOMPARE(f.geometry(), normal);
    QVERIFY(f.bsSkinPanel2->isVisible());
    frame.toggleMaximize();
    QCOMPARE(f.geometry(), f.screen()->availableGeometry());
    frame.toggleMaximize();
    QCOMPARE(f.geometry(), normal);
    // Checked after the toggles, so the limits must be back in force by then: never smaller than
    // the frame, never larger than the free part of the screen.
    QCOMPARE(f.minimumSize(), frame.frameSize());
    QCOMPARE(f.maximumSize(), f.screen()->availableGeometry().size());

    // The system menu is a popup: opening it runs no field check.
    DialogAnswerer answerer;
    typeInto(f.bsSkinEdit1, QStringLiteral("Z999"));
    // Armed before the menu opens, because a menu running its own event loop would not let the
    // next statement be reached until something closes it.
    QTimer::singleShot(50, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    frame.showSystemMenu();
    // The popup takes the focus from a field holding an unknown code. Were that treated as leaving
    // the field, there would be a warning here and the text would be gone.
    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(f.bsSkinEdit1->text(), QStringLiteral("Z999"));
}

void FormMainTest::dragCaptionMovesAndBorderResizes()
{
    app::TFormMain &f = *form_;
    QWidget *caption = f.bsBusinessSkinForm1->captionBar();
    // Takes the caption by its middle. The points are in the caption's own coordinates, so the
    // shift is added to the grip.
    const auto dragCaption = [caption](QPoint by) {
        const QPoint grip(caption->width() / 2, caption->height() / 2);
        QTest::mousePress(caption, Qt::LeftButton, {}, grip);
        QTest::mouseMove(caption, grip + by);
        QTest::mouseRelease(caption, Qt::LeftButton, {}, grip + by);
    };
    const QPoint start = f.pos();
    dragCaption(QPoint(40, 25));
    QCOMPARE(f.pos(), start + QPoint(40, 25));

    // Maximized, the window stays where it is; restored, the caption moves it again.
    f.bsBusinessSkinForm1->toggleMaximize();
    const QRect maximized = f.geometry();
    dragCaption(QPoint(40, 25));
    QCOMPARE(f.geometry(), maximized);
    f.bsBusinessSkinForm1->toggleMaximize();
    // Back at the place it had before maximizing, so the drag tried while maximized has not been
    // remembered either.
    QCOMPARE(f.pos(), start + QPoint(40, 25));
    dragCaption(QPoint(-10, -5));
    // Measured from the very first position: 40 - 10 = 30 and 25 - 5 = 20.
    QCOMPARE(f.pos(), start + QPoint(30, 20));

    // The right border widens the window; it cannot shrink below the frame's own size.
    const QSize size = f.size();
    // Two pixels inside the right edge and halfway down, well away from the corners, so only the
    // width may change.
    const QPoint border(f.width() - 2, f.height() / 2);
    QTest::mousePress(&f, Qt::LeftButton, {}, border);
    QTest::mouseMove(&f, border + QPoint(30, 0));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, border + QPoint(30, 0));
    QCOMPARE(f.size(), size + QSize(30, 0));
    // Measured again, because the window is now 30 pixels wider and the old point would miss the
    // border.
    const QPoint newBorder(f.width() - 2, f.height() / 2);
    QTest::mousePress(&f, Qt::LeftButton, {}, newBorder);
    // Far more than the window's width, so without the lower limit the size would turn negative.
    QTest::mouseMove(&f, newBorder - QPoint(5000, 0));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, newBorder - QPoint(5000, 0));
    QCOMPARE(f.width(), f.bsBusinessSkinForm1->frameSize().width());
}

void FormMainTest::exitAndCloseEndTheProgram_data()
{
    QTest::addColumn<bool>("exitButton"); // else the caption's close button
    QTest::newRow("離開") << true;
    QTest::newRow("caption close button") << false;
}

void FormMainTest::exitAndCloseEndTheProgram()
{
    QFETCH(bool, exitButton);
    // A plain QAbstractButton pointer, since the Exit button and the caption's close button are
    // different classes that are clicked the same way.
    QAbstractButton *button = form_->bsSkinButton2;
    if (!exitButton) {
        button = nullptr;
        // The caption buttons are told apart by the glyph they draw.
        for (auto *captionButton : form_->bsBusinessSkinForm1->captionBar()->findChildren<app::CaptionButton *>())
            if (captionButton->glyph() == app::CaptionGlyph::Close)
                button = captionButton;
        // Without a close button the click below would be sent to a null widget.
        QVERIFY(button);
    }
    // The program's own loop ends with exit code 0 when the window closes.
    QTimer::singleShot(0, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    // Ends the loop after ten seconds with a code that fails the comparison, so a window that
    // refuses to close shows up as a failed test and not as one that hangs.
    QTimer::singleShot(10000, [] { QApplication::exit(99); }); // a window that never closes
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form_->isVisible());
}

// Supplies main() with a QApplication and runs the slots. The class with Q_OBJECT sits in a source
// file and not in a header, so moc's output has to be included after it.
QTEST_MAIN(FormMainTest)
#include "form_main_test.moc"
