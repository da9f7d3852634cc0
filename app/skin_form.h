// Gives a frameless window the skin's frame: caption bar with its buttons, a border that resizes
// the window, maximizing within the screen's available area, rolling up to the caption, and the
// system menu.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMenu;
class QWidget;

namespace vondal::app {

class CaptionBar;
class CaptionButton;
class SkinData;

struct CaptionButtons {
    bool systemMenu = false;
    bool minimize = false;
    bool maximize = false;
    bool rollUp = false;
    bool close = false;
};

class SkinForm : public QObject {
    Q_OBJECT
  public:
    // Lays the caption bar and the client widget out inside the window's border.
    SkinForm(QWidget *window, QWidget *client, const SkinData &skin, CaptionButtons buttons, bool sizeable);

    CaptionBar *captionBar() const { return caption_; }
    bool rolledUp() const { return rolledUp_; }
    bool maximized() const { return maximized_; }
    int border() const { return border_; }
    // The frame's own size: what the window can shrink to.
    QSize frameSize() const;

  public slots:
    void toggleRollUp();
    void toggleMaximize();
    void showSystemMenu();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    Qt::Edges edgesAt(const QPoint &pos) const;
    void paintBorder();
    void updateLimits();
    void resizeByHand(const QPoint &globalPos);
    void setCaptionGlyphs();

    QWidget *window_;
    QWidget *client_;
    const SkinData &skin_;
    CaptionBar *caption_;
    QPointer<CaptionButton> maximizeButton_;
    QPointer<CaptionButton> rollUpButton_;
    QPointer<CaptionButton> systemMenuButton_;
    int border_;
    bool sizeable_;
    bool rolledUp_ = false;
    bool maximized_ = false;
    int unrolledHeight_ = 0;
    QRect normalGeometry_;
    Qt::Edges resizing_;
    QPoint resizeStart_;
    QRect resizeStartGeometry_;
};

} // namespace vondal::app
