/*
 * Registers the fallback families with Qt on the first call, then builds a new font for each
 * caller.
 */
#include "ui/controls/WindowFont.h"

#include <QStringList>

namespace bidquill {

QFont WindowFont() {
  static const QString kFamily = QStringLiteral("MS Sans Serif");
  // The static's initialiser runs once, before the first font is made; Qt's substitution table is
  // application-wide.
  static const bool substitutesRegistered = [] {
    QFont::insertSubstitutions(
        kFamily,
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"), QStringLiteral("Geneva"),
         QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica"),
         QStringLiteral("DejaVu Sans")});
    return true;
  }();
  (void)substitutesRegistered;
  QFont font(kFamily);
  // Pixels, unlike points, do not scale with the screen's logical DPI.
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace bidquill
