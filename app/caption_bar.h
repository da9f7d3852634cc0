// The skin's caption bar: the window's caption and its caption buttons, drawn by us. Dragging it
// moves the window; a double click maximizes or restores it.
#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QWidget>

namespace vondal::app {

class SkinData;

enum class CaptionGlyph { SystemMenu, Minimize, Maximize, Restore, RollUp, RollDown, Close };

class CaptionButton : public QAbstractButton {
    Q_OBJECT
  public:
    CaptionButton(const SkinData &skin, CaptionGlyph glyph, const QString &name, QWidget *parent);
    void setGlyph(CaptionGlyph glyph, const QString &name);
    CaptionGlyph glyph() const { return glyph_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void drawGlyph(QPainter &painter, const QRectF &box) const;
    const SkinData &skin_;
    CaptionGlyph glyph_;
};

class CaptionBar : public QWidget {
    Q_OBJECT
  public:
    CaptionBar(const SkinData &skin, QWidget *parent);
    // Adds a caption button; the system menu button goes to the left, the others to the right in
    // the order they are added.
    CaptionButton *addButton(CaptionGlyph glyph, const QString &name);
    void setActive(bool active);
    // Whether dragging the caption moves the window; the frame says so, since it alone knows
    // whether the window is maximized.
    void setMovable(bool movable) { movable_ = movable; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    void placeButtons();
    const SkinData &skin_;
    QList<CaptionButton *> left_;
    QList<CaptionButton *> right_;
    bool active_ = true;
    bool movable_ = true;
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace vondal::app
