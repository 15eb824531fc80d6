// Look and behaviour of the command button, driven with real events on a shown window.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/ErrorDisplay.h"
#include "support/next_dialog.h"
#include "support/next_message.h"
#include "ui/controls/CHButton.h"
#include "ui/controls/WindowFont.h"

namespace {

using bidquill::testing::NextDialog;

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kNavy = 0xFF000080;
constexpr QRgb kSkyBlue = 0xFFA6CAF0;
constexpr QRgb kBlack = 0xFF000000;

std::string Hex(QRgb color) {
  return QColor::fromRgb(color).name().toStdString();
}

QImage Grab(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Renders the widget at the given device pixel ratio, as a screen with that ratio would.
QImage RenderAt(QWidget* widget, double ratio) {
  QImage image(std::ceil(widget->width() * ratio), std::ceil(widget->height() * ratio),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  widget->render(&image);
  return image;
}

// Every pixel of the dotted focus outline from (6, 6) to (w - 6, h - 6): each side has every
// second pixel set, counted from its top or left corner.
bool IsFocusDot(int x, int y, int w, int h) {
  const int l = 6, t = 6, r = w - 6, b = h - 6;
  const bool onRow = (y == t || y == b) && x >= l && x <= r && (x - l) % 2 == 0;
  const bool onColumn = (x == l || x == r) && y >= t && y <= b && (y - t) % 2 == 0;
  return onRow || onColumn;
}

// A shown, active window with an edit box (which holds the focus at the start) and the two
// button sizes of the program.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->setFont(bidquill::WindowFont());
    QPalette palette = window_->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    window_->setPalette(palette);
    window_->resize(260, 80);
    edit_ = new QLineEdit(window_.get());
    edit_->setGeometry(8, 40, 100, 21);
    wide_ = AddButton("Select All", QRect(8, 8, 99, 25));
    narrow_ = AddButton("Copy", QRect(120, 8, 97, 25));
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    edit_->setFocus();
    ASSERT_TRUE(edit_->hasFocus());
  }

  void TearDown() override {
    window_.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::topLevelWidgets().isEmpty(); }));
  }

  TCHButton* AddButton(const QString& caption, const QRect& geometry) {
    auto* button = new TCHButton(window_.get());
    button->SetCaption(caption);
    button->setGeometry(geometry);
    QObject::connect(button, &TCHButton::OnClick, [this] { ++clicks_; });
    return button;
  }

  std::vector<TCHButton*> Buttons() const { return {wide_, narrow_}; }

  std::unique_ptr<QWidget> window_;
  QLineEdit* edit_ = nullptr;
  TCHButton* wide_ = nullptr;
  TCHButton* narrow_ = nullptr;
  int clicks_ = 0;
};

// --- Look ---------------------------------------------------------------------------------------

TEST_F(ButtonTest, BevelEdgesCornersAndFaceReleasedAndPressed) {
  for (TCHButton* button : Buttons()) {
    button->SetCaption(QString());  // the whole face must be the face colour
    const int w = button->width(), h = button->height();
    for (bool pressed : {false, true}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << (pressed ? " pressed" : " released"));
      if (pressed) {
        QTest::mousePress(button, Qt::LeftButton);
      }
      ASSERT_EQ(button->IsPressed(), pressed);
      const QImage image = Grab(button);
      ASSERT_EQ(image.size(), QSize(w, h));
      const QRgb raised = pressed ? kNavy : kBlue;
      const QRgb sunken = pressed ? kBlue : kNavy;

      // The corners that decide which edge owns them, for both nested frames.
      struct Corner {
        int x, y;
        QRgb color;
      };
      const Corner corners[] = {
          {0, 0, raised},     {w - 1, 0, sunken}, {0, h - 1, sunken}, {w - 1, h - 1, sunken},
          {1, 1, raised},     {w - 2, 1, sunken}, {1, h - 2, sunken}, {w - 2, h - 2, sunken},
          {w - 3, 1, raised}, {1, h - 3, raised}, {2, 2, kSkyBlue},   {w - 3, h - 3, kSkyBlue},
      };
      for (const Corner& c : corners) {
        EXPECT_EQ(Hex(image.pixel(c.x, c.y)), Hex(c.color)) << "corner " << c.x << "," << c.y;
      }

      // Every pixel: frame i is the ring i pixels in; its right and bottom edges (including the
      // top-right and bottom-left corners) take the second colour.
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const int ring = std::min({x, y, w - 1 - x, h - 1 - y});
          // A press gives the focus, so the pressed button also shows its focus dots.
          QRgb expected = button->hasFocus() && IsFocusDot(x, y, w, h) ? kBlack : kSkyBlue;
          if (ring < 2) {
            expected = (x == w - 1 - ring || y == h - 1 - ring) ? sunken : raised;
          }
          if (image.pixel(x, y) != expected && ++wrong <= 5) {
            ADD_FAILURE() << "pixel " << x << "," << y << " is " << Hex(image.pixel(x, y))
                          << ", expected " << Hex(expected);
          }
        }
      }
      EXPECT_EQ(wrong, 0);
      QTest::mouseRelease(button, Qt::LeftButton);
    }
  }
}

TEST_F(ButtonTest, CaptionIsCentredAntialiasedAndShiftsWhenPressed) {
  for (TCHButton* button : Buttons()) {
    SCOPED_TRACE(button->Caption().toStdString());
    button->Focus.Active = false;  // a press gives the focus; its dots would cross the caption
    const int w = button->width(), h = button->height();
    const QImage released = Grab(button);
    QTest::mousePress(button, Qt::LeftButton);
    const QImage pressed = Grab(button);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));

    // Reference: the caption in the window font and text colour on a bare face, centred with the
    // offsets rounded to the nearest pixel.
    const QSize face(w - 4, h - 4);
    QImage reference(face, QImage::Format_RGB32);
    reference.fill(kSkyBlue);
    {
      QPainter painter(&reference);
      QFont font = button->font();
      font.setStyleStrategy(QFont::PreferAntialias);
      painter.setFont(font);
      painter.setPen(Qt::black);
      const QFontMetrics metrics(font);
      const int x = static_cast<int>(
          std::floor((face.width() - metrics.horizontalAdvance(button->Caption())) / 2.0 + 0.5));
      const int y = static_cast<int>(std::floor((face.height() - metrics.height()) / 2.0 + 0.5));
      painter.drawText(x, y + metrics.ascent(), button->Caption());
    }
    EXPECT_EQ(released.copy(2, 2, face.width(), face.height()), reference);

    // Antialiased: the caption has shades between the face colour and the text colour.
    int shades = 0;
    for (int y = 2; y < h - 2; ++y) {
      for (int x = 2; x < w - 2; ++x) {
        const QRgb p = released.pixel(x, y);
        shades += p != kBlack && p != kSkyBlue;
      }
    }
    EXPECT_GT(shades, 20);

    // Pressed, the released face moves one pixel right and down; the uncovered strip is face.
    for (int y = 2; y < h - 3; ++y) {
      for (int x = 2; x < w - 3; ++x) {
        ASSERT_EQ(Hex(pressed.pixel(x + 1, y + 1)), Hex(released.pixel(x, y)))
            << "caption pixel " << x << "," << y;
      }
    }
    for (int i = 2; i < w - 2; ++i) {
      ASSERT_EQ(pressed.pixel(i, 2), kSkyBlue) << i;
    }
    for (int i = 2; i < h - 2; ++i) {
      ASSERT_EQ(pressed.pixel(2, i), kSkyBlue) << i;
    }
  }
}

TEST_F(ButtonTest, FocusMarkIsDottedAndOnlyOnTheFocusedButton) {
  for (TCHButton* button : Buttons()) {
    button->SetCaption(QString());  // leaves only the dots on the face
  }
  for (TCHButton* button : Buttons()) {
    const int w = button->width(), h = button->height();
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    for (bool pressed : {false, true}) {
      if (pressed) {
        QTest::mousePress(button, Qt::LeftButton);
      }
      const QImage image = Grab(button);
      int wrong = 0;
      for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
          const QRgb expected = IsFocusDot(x, y, w, h) ? kBlack : kSkyBlue;
          if (image.pixel(x, y) != expected && ++wrong <= 5) {
            ADD_FAILURE() << "pixel " << x << "," << y << " is " << Hex(image.pixel(x, y));
          }
        }
      }
      EXPECT_EQ(wrong, 0) << (pressed ? "pressed" : "released");
      QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
    }
  }
  // The focus is now on the narrow button: the wide one shows no mark, and neither does the
  // narrow one once the focus moves on to the edit box.
  EXPECT_EQ(Grab(wide_).pixel(6, 6), kSkyBlue);
  EXPECT_EQ(Grab(narrow_).pixel(6, 6), kBlack);
  edit_->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Grab(narrow_).pixel(6, 6), kSkyBlue);
}

// The button as the screen shows it: what was last painted, not a fresh rendering.
QImage OnScreen(TCHButton* button) {
  const QPoint at = button->mapTo(button->window(), QPoint(0, 0));
  return button->screen()
      ->grabWindow(button->window()->winId(), at.x(), at.y(), button->width(), button->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

bool ShowsMark(TCHButton* button, bool shown) {
  return QTest::qWaitFor([&] { return (OnScreen(button).pixel(6, 6) == kBlack) == shown; });
}

TEST_F(ButtonTest, FocusMarkStaysWhileTheWindowIsInactiveUntilTheFocusMovesOn) {
  narrow_->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(ShowsMark(narrow_, true));

  // Another window comes to the front.
  QWidget other;
  other.resize(100, 50);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QTest::qWait(20);  // room for a repaint that would take the mark away
  EXPECT_TRUE(ShowsMark(narrow_, true));

  // The focus moves on inside the window while it is inactive, and back.
  edit_->setFocus();
  EXPECT_TRUE(ShowsMark(narrow_, false));
  narrow_->setFocus();
  EXPECT_TRUE(ShowsMark(narrow_, true));
  other.close();

  // A modal dialog in front of the window, as a handler's error box would be.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  bool markBehindDialog = false;
  NextDialog<QDialog> answer([&](QDialog& dialog) {
    QTest::qWait(20);
    markBehindDialog = ShowsMark(narrow_, true);
    dialog.accept();
  });
  QDialog dialog(window_.get());
  dialog.exec();
  ASSERT_TRUE(answer.Answered());
  EXPECT_TRUE(markBehindDialog);
}

TEST_F(ButtonTest, HighDpiKeepsLogicalGeometryWithSharpLines) {
  wide_->SetCaption(QString());
  wide_->setFocus();
  const QImage normal = Grab(wide_);
  // At twice the density every logical pixel is an exact 2 x 2 block of the same colour.
  const QImage doubled = RenderAt(wide_, 2.0);
  ASSERT_EQ(doubled.size(), QSize(198, 50));
  for (int y = 0; y < doubled.height(); ++y) {
    for (int x = 0; x < doubled.width(); ++x) {
      ASSERT_EQ(Hex(doubled.pixel(x, y)), Hex(normal.pixel(x / 2, y / 2))) << x << "," << y;
    }
  }
  // At a fractional density lines are widened or narrowed to whole device pixels: no pixel is a
  // blend, and each frame and each dot stays visible.
  const QImage scaled = RenderAt(wide_, 1.5);
  for (int y = 0; y < scaled.height(); ++y) {
    for (int x = 0; x < scaled.width(); ++x) {
      const QRgb p = scaled.pixel(x, y);
      ASSERT_TRUE(p == kBlue || p == kNavy || p == kSkyBlue || p == kBlack)
          << Hex(p) << " at " << x << "," << y;
    }
  }
  const int column = scaled.width() / 2;
  EXPECT_EQ(scaled.pixel(column, 0), kBlue);  // outer frame
  EXPECT_EQ(scaled.pixel(column, 2), kBlue);  // inner frame
  EXPECT_EQ(scaled.pixel(column, 3), kSkyBlue);
  EXPECT_EQ(scaled.pixel(9, 9), kBlack);  // the dot at (6, 6)
}

// --- Behaviour ----------------------------------------------------------------------------------

TEST_F(ButtonTest, MouseButtonsFocusPressAndClick) {
  struct Case {
    const char* name;
    QTest::MouseAction action;
    Qt::MouseButton button;
    bool focuses, presses, clicksOnRelease;
  };
  const Case cases[] = {
      {"left press", QTest::MousePress, Qt::LeftButton, true, true, true},
      {"right press", QTest::MousePress, Qt::RightButton, true, false, false},
      {"middle press", QTest::MousePress, Qt::MiddleButton, false, false, false},
      // A double-click event without the first press: pressed look, no click.
      {"left double-click", QTest::MouseDClick, Qt::LeftButton, true, true, false},
      {"right double-click", QTest::MouseDClick, Qt::RightButton, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit_->setFocus();
    clicks_ = 0;
    QTest::mouseEvent(c.action, wide_, c.button, {}, QPoint(50, 12));
    EXPECT_EQ(wide_->hasFocus(), c.focuses);
    EXPECT_EQ(wide_->IsPressed(), c.presses);
    EXPECT_EQ(Hex(Grab(wide_).pixel(0, 0)), Hex(c.presses ? kNavy : kBlue));
    EXPECT_EQ(clicks_, 0);
    QTest::mouseRelease(wide_, c.button, {}, QPoint(50, 12));
    EXPECT_FALSE(wide_->IsPressed());
    EXPECT_EQ(Hex(Grab(wide_).pixel(0, 0)), Hex(kBlue));
    EXPECT_EQ(clicks_, c.clicksOnRelease ? 1 : 0);
  }
}

TEST_F(ButtonTest, PressedUntilLeftReleaseAndClicksOnlyWhenReleasedOverIt) {
  struct Case {
    QPoint release;
    int clicks;
  };
  const Case cases[] = {
      {{98, 24}, 1},   // last pixel of the button
      {{0, 0}, 1},     // first pixel
      {{99, 12}, 0},   // just right of it
      {{50, 25}, 0},   // just below
      {{-1, 12}, 0},   // just left
      {{300, 200}, 0}  // far away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "release at " << c.release.x() << "," << c.release.y());
    clicks_ = 0;
    QTest::mousePress(wide_, Qt::LeftButton, {}, QPoint(10, 10));
    // Wandering off and pressing the other buttons keeps the pressed look.
    QTest::mouseMove(wide_, QPoint(400, 300));
    QTest::mousePress(wide_, Qt::RightButton, {}, QPoint(400, 300));
    QTest::mouseRelease(wide_, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_TRUE(wide_->IsPressed());
    EXPECT_EQ(Hex(Grab(wide_).pixel(0, 0)), Hex(kNavy));
    QTest::mouseMove(wide_, c.release);
    QTest::mouseRelease(wide_, Qt::LeftButton, {}, c.release);
    EXPECT_FALSE(wide_->IsPressed());
    EXPECT_EQ(clicks_, c.clicks);
  }

  // A release whose press began elsewhere does nothing.
  clicks_ = 0;
  QTest::mouseRelease(wide_, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks_, 0);

  // Hiding the window while the button is held leaves no stuck pressed button behind.
  QTest::mousePress(wide_, Qt::LeftButton);
  window_->hide();
  window_->show();
  EXPECT_FALSE(wide_->IsPressed());
  QTest::mouseRelease(wide_, Qt::LeftButton);
  EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonTest, DoubleClickShowsPressedLookButClicksOnce) {
  QTest::mousePress(wide_, Qt::LeftButton);
  QTest::mouseRelease(wide_, Qt::LeftButton);
  EXPECT_EQ(clicks_, 1);
  QTest::mouseDClick(wide_, Qt::LeftButton);
  EXPECT_TRUE(wide_->IsPressed());
  EXPECT_EQ(Hex(Grab(wide_).pixel(0, 0)), Hex(kNavy));
  QTest::mouseRelease(wide_, Qt::LeftButton);
  EXPECT_FALSE(wide_->IsPressed());
  EXPECT_EQ(clicks_, 1);
  // The next ordinary press clicks again.
  QTest::mouseClick(wide_, Qt::LeftButton);
  EXPECT_EQ(clicks_, 2);
}

TEST_F(ButtonTest, HandlerRunsWhileButtonLooksPressed) {
  // The handler opens a modal dialog; the button behind it is still pressed.
  bool seenPressed = false;
  QRgb cornerDuringDialog = 0;
  QObject::connect(wide_, &TCHButton::OnClick, [&] {
    QDialog dialog(window_.get());
    dialog.exec();
  });
  NextDialog<QDialog> answer([&](QDialog& dialog) {
    seenPressed = wide_->IsPressed();
    cornerDuringDialog = Grab(wide_).pixel(0, 0);
    dialog.accept();
  });
  QTest::mouseClick(wide_, Qt::LeftButton);
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(seenPressed);
  EXPECT_EQ(Hex(cornerDuringDialog), Hex(kNavy));
  EXPECT_FALSE(wide_->IsPressed());
  EXPECT_EQ(Hex(Grab(wide_).pixel(0, 0)), Hex(kBlue));
}

// A window's event handler, connected as the windows connect theirs.
class FailingHandler : public QObject {
 public:
  void Click() {
    ++clicks;
    if (fail) {
      throw bidquill::SellerError("Unable to insert a line");
    }
  }
  bool fail = true;
  int clicks = 0;
};

TEST_F(ButtonTest, HandlerErrorIsShownWhereTheHandlerRunsAndTheButtonIsReleased) {
  // Nothing is thrown through the button's event code (the plain application object here would
  // not catch it): the connection shows the error itself.
  FailingHandler handler;
  bidquill::ConnectHandler(wide_, &TCHButton::OnClick, &handler, &FailingHandler::Click);
  bidquill::testing::NextMessage message;
  QTest::mousePress(wide_, Qt::LeftButton);
  EXPECT_NO_THROW(QTest::mouseRelease(wide_, Qt::LeftButton));
  ASSERT_TRUE(message.Answered());
  EXPECT_EQ(message.Shown().caption, "Bidquill");
  EXPECT_EQ(message.Shown().text, "Unable to insert a line.");
  EXPECT_FALSE(wide_->IsPressed());
  EXPECT_EQ(Hex(Grab(wide_).pixel(0, 0)), Hex(kBlue));

  handler.fail = false;
  QTest::mouseClick(wide_, Qt::LeftButton);
  EXPECT_EQ(handler.clicks, 2);
}

TEST_F(ButtonTest, HandlerMayDeleteTheButton) {
  QPointer<TCHButton> button = wide_;
  QObject::connect(wide_, &TCHButton::OnClick, [&] { delete wide_; });
  QTest::mouseClick(wide_, Qt::LeftButton);
  EXPECT_TRUE(button.isNull());
}

TEST_F(ButtonTest, KeyboardNeverClicksButTabReachesTheButtons) {
  narrow_->SetCaption("&Copy");  // even an ampersand gives no accelerator
  narrow_->setFocus();
  ASSERT_TRUE(narrow_->hasFocus());
  const QImage before = Grab(narrow_);
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Key k : {Key{Qt::Key_Space, {}}, Key{Qt::Key_Return, {}}, Key{Qt::Key_Enter, {}},
                      Key{Qt::Key_C, Qt::AltModifier}}) {
    SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
    QTest::keyPress(narrow_, k.key, k.modifiers);
    EXPECT_FALSE(narrow_->IsPressed());
    QTest::keyRelease(narrow_, k.key, k.modifiers);
    EXPECT_EQ(Grab(narrow_), before);
  }
  EXPECT_EQ(clicks_, 0);

  // Tab stops: the edit box, then the buttons in creation order.
  edit_->setFocus();
  QTest::keyClick(edit_, Qt::Key_Tab);
  EXPECT_TRUE(wide_->hasFocus());
  QTest::keyClick(wide_, Qt::Key_Tab);
  EXPECT_TRUE(narrow_->hasFocus());
}

TEST_F(ButtonTest, HoverAndWheelChangeNothing) {
  const QImage before = Grab(wide_);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), wide_->mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(wide_, &enter);
  QTest::mouseMove(wide_, QPoint(20, 10));
  QWheelEvent wheel(QPointF(20, 10), wide_->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(wide_, &wheel);
  EXPECT_EQ(Grab(wide_), before);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(wide_, &leave);
  EXPECT_EQ(Grab(wide_), before);
  EXPECT_FALSE(wide_->hasFocus());
  EXPECT_EQ(clicks_, 0);
}

}  // namespace
