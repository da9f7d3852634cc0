/*
 * Builds the rename window and ties its events to the work behind them. Leaving a code field runs
 * that field's check through runFieldCheck, and OK runs the rename through renameFromForm; both go
 * through guarded, which turns an exception into an error box. The work calls back into this same
 * object as its FormPort, to read the codes, move the focus and drive the gauge. Three flags link
 * those callbacks: checking_ holds off field checks, counting_ chooses the wording of the waiting
 * note, and workingNoteShown_ tells whether a waiting note is to be cleared.
 */
#include "form_main.h"

#include "caption_bar.h"
#include "db/db_error.h"
#include "error_box.h"
#include "form/field_checks.h"
#include "form/form_rename.h"
#include "form/window_texts.h"
#include "rename/journal/recorded_rename.h"
#include "rename/plan/history_merge.h"
#include "rename/plan/table_discovery.h"
#include "rename/run/outcome.h"
#include "skin_button.h"
#include "skin_data.h"
#include "skin_edit.h"
#include "skin_form.h"
#include "skin_gauge.h"
#include "skin_label.h"
#include "skin_message.h"
#include "skin_panel.h"
#include "stored_skin.h"

#include <QApplication>
#include <QScreen>

#include <utility>

namespace vondal::app {
namespace {

// Design pixels, scaled by px() where they are used. At scale 1 the two strips take 82 of the 215,
// which leaves the middle panel 133.
constexpr int kClientWidth = 507;
constexpr int kClientHeight = 215;
constexpr int kStripHeight = 41;
constexpr int kGaugeHeight = 20;

} // namespace

TFormMain::TFormMain(QWidget *parent) : TFormMain(QStringLiteral("Vondal"), parent) {}

// The order of creation matters: the skin data reads the stored skin, the controls keep the skin
// data, and the frame takes the finished client. dataAccess is built before the body runs, so the
// handlers find it ready.
TFormMain::TFormMain(const QString &connectionName, QWidget *parent) : QWidget(parent), dataAccess(connectionName)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("員工代號更新"));
    setAccessibleName(windowTitle());
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    setBackgroundRole(QPalette::Button);

    bsCompressedStoredSkin1 = new StoredSkin(this);
    bsCompressedStoredSkin1->setObjectName(QStringLiteral("bsCompressedStoredSkin1"));
    bsSkinData1 = new SkinData(*bsCompressedStoredSkin1, this);
    bsSkinData1->setObjectName(QStringLiteral("bsSkinData1"));

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    createControls(client_);
    bsBusinessSkinForm1 = new SkinForm(
        this, client_, *bsSkinData1,
        CaptionButtons{.systemMenu = true, .minimize = true, .maximize = true, .rollUp = true, .close = true}, true);
    bsBusinessSkinForm1->setObjectName(QStringLiteral("bsBusinessSkinForm1"));
    bsSkinMessage1 = new SkinMessage(*bsSkinData1, this);
    bsSkinMessage1->setObjectName(QStringLiteral("bsSkinMessage1"));

    const int border = bsBusinessSkinForm1->border();
    // The border and caption are added as they come, already in window pixels; only the client's
    // design size is scaled.
    resize(bsSkinData1->px(kClientWidth) + 2 * border,
           bsSkinData1->px(kClientHeight) + bsBusinessSkinForm1->captionBar()->height() + 2 * border);
    // Comes after the resize, since centring uses the window's final size.
    centreOnDesktop();
    bsSkinEdit1->setFocus();
}

TFormMain::~TFormMain() = default;

// Scales each of the four numbers on its own. At 1.25, a label at left 32 with width 75 goes to 40
// with width 94.
void TFormMain::placeIn(QWidget *widget, int left, int top, int width, int height)
{
    const SkinData &s = *bsSkinData1;
    widget->setGeometry(s.px(left), s.px(top), s.px(width), s.px(height));
}

// Runs before the frame and the message dialog exist, so nothing here may use them; the skin data
// and client_ are already set.
void TFormMain::createControls(QWidget *client)
{
    const SkinData &skin = *bsSkinData1;
    auto named = [](QWidget *widget, const char *name, const QString &accessibleName) {
        widget->setObjectName(QLatin1String(name));
        widget->setAccessibleName(accessibleName);
        return widget;
    };
    bsSkinPanel1 = new SkinPanel(skin, client);
    bsSkinPanel2 = new SkinPanel(skin, client);
    bsSkinPanel3 = new SkinPanel(skin, client);
    named(bsSkinPanel1, "bsSkinPanel1", QStringLiteral("上方面板"));
    named(bsSkinPanel2, "bsSkinPanel2", QStringLiteral("代號面板"));
    named(bsSkinPanel3, "bsSkinPanel3", QStringLiteral("按鈕面板"));

    bsSkinLabel1 = new SkinLabel(skin, QStringLiteral("原員工代號"), bsSkinPanel2);
    bsSkinLabel2 = new SkinLabel(skin, QStringLiteral("新員工代號"), bsSkinPanel2);
    named(bsSkinLabel1, "bsSkinLabel1", bsSkinLabel1->text());
    named(bsSkinLabel2, "bsSkinLabel2", bsSkinLabel2->text());
    placeIn(bsSkinLabel1, 32, 24, 75, 21);
    placeIn(bsSkinLabel2, 32, 56, 75, 21);

    bsSkinEdit1 = new SkinEdit(skin, bsSkinPanel2);
    bsSkinEdit2 = new SkinEdit(skin, bsSkinPanel2);
    bsSkinEdit3 = new SkinEdit(skin, bsSkinPanel2);
    named(bsSkinEdit1, "bsSkinEdit1", QStringLiteral("原員工代號"));
    named(bsSkinEdit2, "bsSkinEdit2", QStringLiteral("新員工代號"));
    named(bsSkinEdit3, "bsSkinEdit3", QStringLiteral("員工姓名"));
    bsSkinLabel1->setBuddy(bsSkinEdit1);
    bsSkinLabel2->setBuddy(bsSkinEdit2);
    placeIn(bsSkinEdit1, 128, 24, 121, 20);
    placeIn(bsSkinEdit2, 128, 56, 121, 20);
    // The name field starts at 248, one design pixel inside the old-code field's right edge (128 +
    // 121 = 249), so the two borders overlap.
    placeIn(bsSkinEdit3, 248, 24, 217, 20);

    bsSkinGauge1 = new SkinGauge(skin, bsSkinPanel2);
    named(bsSkinGauge1, "bsSkinGauge1", QStringLiteral("處理進度"));

    bsSkinButton1 = new SkinButton(skin, QStringLiteral("確定"), bsSkinPanel3);
    bsSkinButton2 = new SkinButton(skin, QStringLiteral("離開"), bsSkinPanel3);
    named(bsSkinButton1, "bsSkinButton1", bsSkinButton1->text());
    named(bsSkinButton2, "bsSkinButton2", bsSkinButton2->text());
    placeIn(bsSkinButton1, 160, 8, 75, 25);
    placeIn(bsSkinButton2, 272, 8, 75, 25);
    bsSkinButton1->setArrowGroup({bsSkinButton1, bsSkinButton2});
    bsSkinButton2->setArrowGroup({bsSkinButton1, bsSkinButton2});

    setTabOrder(bsSkinEdit1, bsSkinEdit2);
    setTabOrder(bsSkinEdit2, bsSkinEdit3);
    setTabOrder(bsSkinEdit3, bsSkinButton1);
    setTabOrder(bsSkinButton1, bsSkinButton2);

    connect(bsSkinEdit1, &SkinEdit::exited, this, &TFormMain::bsSkinEdit1Exit);
    connect(bsSkinEdit2, &SkinEdit::exited, this, &TFormMain::bsSkinEdit2Exit);
    connect(bsSkinButton1, &QAbstractButton::clicked, this, &TFormMain::bsSkinButton1Click);
    connect(bsSkinButton2, &QAbstractButton::clicked, this, &TFormMain::bsSkinButton2Click);

    // The gauge hangs at the bottom of the middle panel; the strips keep their height and the
    // middle panel takes what the window gives or takes.
    connect(bsSkinPanel2, &SkinPanel::resized, this, [this] {
        // In a middle panel of 507 by 133 at scale 1, the gauge lies at (1, 112) and measures 505
        // by 20.
        const int inset = bsSkinData1->px(1), height = bsSkinData1->px(kGaugeHeight);
        bsSkinGauge1->setGeometry(inset, bsSkinPanel2->height() - inset - height, bsSkinPanel2->width() - 2 * inset,
                                  height);
    });
    client->resize(skin.px(kClientWidth), skin.px(kClientHeight));
    // The first layout is done by hand, because the event filter that handles later resizes is
    // installed only afterwards.
    layOutClient(client);
    client->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == client_ && event->type() == QEvent::Resize)
        layOutClient(client_);
    // The resize is passed on, not consumed, so the client still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void TFormMain::layOutClient(QWidget *client)
{
    const int strip = bsSkinData1->px(kStripHeight);
    const int width = client->width(), height = client->height();
    bsSkinPanel1->setGeometry(0, 0, width, strip);
    // In a client too low for both strips, the bottom one stops just under the top one and is cut
    // off. With height 60 and strips of 41, it sits at 41 instead of 19, and the middle panel gets
    // height 0.
    bsSkinPanel3->setGeometry(0, qMax(strip, height - strip), width, strip);
    bsSkinPanel2->setGeometry(0, strip, width, qMax(0, height - 2 * strip));
}

void TFormMain::centreOnDesktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->availableGeometry();
    QPoint topLeft = desktop.center() - QPoint(width() / 2, height() / 2);
    // A window larger than the desktop starts at 0: 900 wide on an 800 wide desktop would
    // otherwise begin at -51.
    move(qMax(0, topLeft.x()), qMax(0, topLeft.y()));
}

// Catches every exception, since Qt does not support one leaving a slot. The exception is read as
// a run's end, so an interruption shows no box.
void TFormMain::guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        const rename::RunEnd end = rename::runEndOf(std::current_exception());
        if (endsInError(end))
            showErrorBox(*bsSkinData1, this, end.detail);
    }
}

// A check may move the focus or open a dialog, which makes a field report its exit again;
// checking_ drops that nested call.
void TFormMain::runFieldCheck(void (*check)(FormPort &, db::LookupChannel &))
{
    if (checking_)
        return;
    checking_ = true;
    guarded([this, check] { check(*this, ClientDataSet1); });
    // Reached even when the check throws, because guarded catches it. The error box is put up
    // while the flag is still set.
    checking_ = false;
}

void TFormMain::bsSkinEdit1Exit()
{
    runFieldCheck(checkOldCodeOnExit);
}

void TFormMain::bsSkinEdit2Exit()
{
    runFieldCheck(checkNewCodeOnExit);
}

void TFormMain::bsSkinButton1Click()
{
    guarded([this] {
        // A success or a refused code has already been presented through showMessage when this
        // returns.
        const rename::RunEnd end = renameFromForm(*this, dataAccess);
        // An error, a stop or a declined merge ends without showMessage, so the note and counting_
        // are reset here too.
        bsSkinGauge1->setNote(QString());
        counting_ = false;
        if (endsInError(end))
            showErrorBox(*bsSkinData1, this, end.detail);
    });
}

void TFormMain::bsSkinButton2Click()
{
    close();
}

QString TFormMain::oldCode() const
{
    return bsSkinEdit1->text();
}
QString TFormMain::newCode() const
{
    return bsSkinEdit2->text();
}
void TFormMain::setOldCode(const QString &text)
{
    bsSkinEdit1->setText(text);
}
void TFormMain::setNewCode(const QString &text)
{
    bsSkinEdit2->setText(text);
}
void TFormMain::setEmployeeName(const QString &text)
{
    bsSkinEdit3->setText(text);
}
// If this takes the focus from the other code field during a check, that field's own exit check is
// skipped, as checking_ is set.
void TFormMain::focusOldCode()
{
    bsSkinEdit1->setFocus(Qt::OtherFocusReason);
}
void TFormMain::focusNewCode()
{
    bsSkinEdit2->setFocus(Qt::OtherFocusReason);
}
void TFormMain::setGaugeMaximum(int maximum)
{
    bsSkinGauge1->setMaximum(maximum);
}
void TFormMain::setGaugeValue(int value)
{
    // Progress clears only a note that stillWorking put up; otherwise the note is left alone.
    if (workingNoteShown_) {
        bsSkinGauge1->setNote(QString());
        workingNoteShown_ = false;
    }
    bsSkinGauge1->setValue(value);
}

void TFormMain::stillWorking(const QString & /*column*/, const QList<QByteArray> &tables, qint64 elapsedMs)
{
    // The run waits for the server on this thread: the window paints and takes signals meanwhile,
    // but takes no keys or clicks until the run is over.
    if (elapsedMs >= kSayWorkingAfterMs) {
        // The seconds are whole ones, rounded down: 1999 ms shows nothing, while 2000 and 2999 ms
        // both show 2.
        const QString names = rename::readableTableNames(tables);
        bsSkinGauge1->setNote(counting_ ? texts::countingStillWorking(names, elapsedMs / 1000)
                                        : texts::stillWorking(names, elapsedMs / 1000));
        workingNoteShown_ = true;
    }
    // A focus that moves meanwhile must not start a field's check on the run's connection.
    const bool wasChecking = std::exchange(checking_, true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Puts back the earlier value, not false, so that a caller already holding the flag keeps it.
    checking_ = wasChecking;
}

void TFormMain::committing()
{
    // The gauge is full: the wait that follows is the commit's, not a hang.
    bsSkinGauge1->setNote(texts::committing());
}

void TFormMain::countingLeftBehind()
{
    // From here on stillWorking says that the rename is committed, until showMessage or the end of
    // the click resets this.
    counting_ = true;
    bsSkinGauge1->setNote(texts::countingLeftBehind());
}

void TFormMain::rollingBack()
{
    bsSkinGauge1->setNote(texts::rollingBack());
}

// Called in the middle of the rename, which waits for the answer; only a yes lets the histories be
// joined.
bool TFormMain::allowHistoryMerge(const QList<rename::HistoryMerge> &merges)
{
    return bsSkinMessage1->askYesNo(rename::historyMergeQuestion(merges));
}

void TFormMain::showMessage(const QString &text, MessageKind kind)
{
    bsSkinGauge1->setNote(QString()); // whatever the message says, the commit is over
    counting_ = false;
    bsSkinMessage1->messageDlg(text,
                               kind == MessageKind::Warning ? MessageDlgType::Warning : MessageDlgType::Information);
}

} // namespace vondal::app
