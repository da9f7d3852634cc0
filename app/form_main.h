// The program's one window: the two code fields, the name field, the gauge and the OK and Exit
// buttons, with the handlers bound to them. It owns the skin, the data-access objects and the
// message dialog, and lends itself to its handlers' work (app/form) as their FormPort.
#pragma once

#include "db/channels.h"
#include "form/form_port.h"

#include <QWidget>

#include <functional>

namespace vondal::app {

class SkinButton;
class SkinData;
class SkinEdit;
class SkinForm;
class SkinGauge;
class SkinLabel;
class SkinMessage;
class SkinPanel;
class StoredSkin;

class TFormMain : public QWidget, private FormPort {
    Q_OBJECT
  public:
    explicit TFormMain(QWidget *parent = nullptr);
    // On another section of the connections file than [Vondal].
    explicit TFormMain(const QString &connectionName, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Skin components.
    StoredSkin *bsCompressedStoredSkin1;
    SkinData *bsSkinData1;
    // Controls.
    SkinPanel *bsSkinPanel1;
    SkinPanel *bsSkinPanel2;
    SkinPanel *bsSkinPanel3;
    SkinLabel *bsSkinLabel1;
    SkinLabel *bsSkinLabel2;
    SkinEdit *bsSkinEdit1;
    SkinEdit *bsSkinEdit2;
    SkinEdit *bsSkinEdit3;
    SkinGauge *bsSkinGauge1;
    SkinButton *bsSkinButton1;
    SkinButton *bsSkinButton2;
    SkinForm *bsBusinessSkinForm1;
    // Data access.
    db::Channels dataAccess;
    db::SqlConnection &SQLConnection1 = dataAccess.connection;
    db::LookupChannel &ClientDataSet1 = dataAccess.lookup;
    db::StatementChannel &SQLQuery1 = dataAccess.statements;
    // The message dialog.
    SkinMessage *bsSkinMessage1;

  public slots:
    void bsSkinEdit1Exit();
    void bsSkinEdit2Exit();
    void bsSkinButton1Click();
    void bsSkinButton2Click();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void createControls(QWidget *client);
    void placeIn(QWidget *widget, int left, int top, int width, int height);
    void layOutClient(QWidget *client);
    void centreOnDesktop();
    // Runs a handler: an error it raises shows the error box.
    void guarded(const std::function<void()> &handler);
    // A field's exit check, never two at once: a failing check must not start another.
    void runFieldCheck(void (*check)(FormPort &, db::LookupChannel &));

    // FormPort
    QString oldCode() const override;
    QString newCode() const override;
    void setOldCode(const QString &text) override;
    void setNewCode(const QString &text) override;
    void setEmployeeName(const QString &text) override;
    void focusOldCode() override;
    void focusNewCode() override;
    void setGaugeMaximum(int maximum) override;
    void setGaugeValue(int value) override;
    void stillWorking(const QString &column, const QList<QByteArray> &tables, qint64 elapsedMs) override;
    void committing() override;
    void rollingBack() override;
    void countingLeftBehind() override;
    void showMessage(const QString &text, MessageKind kind) override;
    bool allowHistoryMerge(const QList<rename::HistoryMerge> &merges) override;

    QWidget *client_ = nullptr; // the area under the caption that holds the three panels
    bool checking_ = false;
    bool workingNoteShown_ = false;
    bool counting_ = false; // after the commit, the rows left behind are being counted
    // How long the server may be at one table before the gauge says so.
    static constexpr qint64 kSayWorkingAfterMs = 2000;
};

} // namespace vondal::app
