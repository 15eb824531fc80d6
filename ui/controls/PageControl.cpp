#include "ui/controls/PageControl.h"

#include <QProxyStyle>
#include <QStyleOption>
#include <QTabBar>

namespace {

// The platform's look for everything but the place of the pages, which the page control fixes.
class PagePlaceStyle : public QProxyStyle {
 public:
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override {
    if (element == SE_TabWidgetTabContents || element == SE_TabWidgetTabPane) {
      return option->rect.adjusted(TPageControl::kPageLeft, TPageControl::kPageTop,
                                   -TPageControl::kPageMargin, -TPageControl::kPageMargin);
    }
    return QProxyStyle::subElementRect(element, option, widget);
  }
};

}  // namespace

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
  auto* style = new PagePlaceStyle;
  style->setParent(this);
  setStyle(style);
  // No frame around the pages, as with flat buttons.
  setDocumentMode(true);
  tabBar()->setExpanding(false);
  tabBar()->setDrawBase(false);
}

void TPageControl::SetTabWidth(int width) {
  // The one-pixel border is part of the width.
  tabBar()->setStyleSheet(QStringLiteral(R"(
QTabBar::tab {
  width: %1px; height: 20px; margin: 0px; padding: 0px;
  border: 1px solid transparent; background: transparent;
}
QTabBar::tab:selected {
  border-color: palette(dark) palette(light) palette(light) palette(dark);
  background: palette(midlight);
}
)")
                              .arg(width - 2));
}
