// The message dialog: one modal dialog per call, in the skin, with the kind's caption and the
// system's icon, one "OK" button that Enter and Escape both press, centred on the screen. A
// confirmation has "Yes" and "No" instead, No the default: Escape answers No, Enter presses the
// button that has the focus (No until the operator moves it).
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

namespace vondal::app {

class SkinData;

enum class MessageDlgType { Warning, Error, Information, Confirmation };

class SkinMessageDialog : public QDialog {
    Q_OBJECT
  public:
    SkinMessageDialog(const SkinData &skin, const QString &caption, const QString &text, MessageDlgType type,
                      QWidget *parent);
    QString text() const { return text_; }

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    QString text_;
    bool question_;
};

// How many message dialogs have been shown so far: a button tells by it that one ran while its
// press was taking the focus (such a press never gets its release).
int modalDialogsShown();

// Runs a message dialog modally and hands the activation back to its owner afterwards.
int execMessageDialog(SkinMessageDialog &dialog, QWidget *owner);

class SkinMessage : public QObject {
    Q_OBJECT
  public:
    SkinMessage(const SkinData &skin, QWidget *owner);
    // Shows the dialog and returns when it closes; the result is always QDialog::Accepted (OK).
    int messageDlg(const QString &text, MessageDlgType type);
    // A confirmation: true only when the operator answers Yes.
    bool askYesNo(const QString &text);

  private:
    const SkinData &skin_;
    QPointer<QWidget> owner_;
};

} // namespace vondal::app
