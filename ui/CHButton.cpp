/*
 * A bare QWidget that keeps no caption and always reads as unpressed.
 */
#include "ui/CHButton.h"

TCHButton::TCHButton(QWidget* parent) : QWidget(parent) {}
void TCHButton::SetCaption(const QString&) {}
QString TCHButton::Caption() const { return {}; }
bool TCHButton::IsPressed() const { return false; }
