#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFocusEvent;
class QHideEvent;
class QMouseEvent;
class QPaintEvent;
class QShowEvent;
class QWindow;

// A flat command button with a two-colour bevel, a solid face, a centred caption and a dotted
// focus mark.
//
// Behaviour: a press of the left or right mouse button, or a double-click, gives the button the
// keyboard focus; only the left button presses it. The pressed look lasts until the left button
// is released, wherever the pointer went meanwhile. OnClick is raised synchronously while the
// button still looks pressed, when the left button is released over the button after a press that
// began on it; the second press of a double-click looks pressed but raises no second click. The
// keyboard never activates the button (no Space, no Enter, no accelerator keys), and hover and the
// wheel change nothing. The button is a tab stop.
//
// The look is set through the public settings below; their defaults are the program's standard
// command button, so a window only sets the geometry and the caption.
class TCHButton : public QWidget {
  Q_OBJECT

 public:
  // Colours as RGB values.
  using TColor = QRgb;
  static constexpr TColor clBlack = 0xFF000000;
  static constexpr TColor clNavy = 0xFF000080;
  static constexpr TColor clBlue = 0xFF0000FF;
  static constexpr TColor clSkyBlue = 0xFFA6CAF0;

  enum TFillStyle { fsNormal };  // solid face, no gradient, picture or glyph
  enum TBorderStyle { bsNone, bsNormal };
  enum TCaptionAlignment { tgCenter };
  // Shown while the button is the focused control of its window, whether that window is active or
  // not (behind a dialog, say); gone once the focus moves to another control of the window.
  enum TFocusMode { cmAuto };
  enum TFocusStyle { csDot };
  enum TButtonMode { bmButton };  // push button: pressed only while the left button is held

  struct TFill {
    TFillStyle Style = fsNormal;
    bool Transparent = false;  // true leaves the face unpainted
  };
  struct TBorder {
    TBorderStyle Style = bsNormal;
    int Width = 2;                   // nested one-pixel frames along the outer edge
    TColor HighlightColor = clBlue;  // top and left while released
    TColor ShadowColor = clNavy;     // right and bottom while released
  };
  struct TCaptionLayout {
    TCaptionAlignment Alignment = tgCenter;
    bool Antialiasing = true;
  };
  struct TFocus {
    bool Active = true;
    TFocusMode Mode = cmAuto;
    TFocusStyle Style = csDot;
    int Step = 2;   // distance between dots, counted from the top or left corner
    int Width = 1;  // size of each dot
    TColor Color = clBlack;
  };
  struct TStyle {
    TButtonMode Mode = bmButton;
  };

  explicit TCHButton(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  QString Caption() const;
  bool IsPressed() const;

  TColor Color = clSkyBlue;
  TFill Fill;
  TBorder Border;
  TCaptionLayout CaptionLayout;
  TFocus Focus;
  TStyle Style;

 signals:
  void OnClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Press(QMouseEvent* event, bool clickOnRelease);
  void SetPressed(bool pressed);
  bool ShowsFocusMark() const;

  QString caption_;
  bool pressed_ = false;
  bool clickOnRelease_ = false;
  // The window whose moves of the focus repaint the focus mark.
  QPointer<QWindow> watchedWindow_;
  QMetaObject::Connection focusMoves_;
};
