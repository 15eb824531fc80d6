#include "ui/Unit2.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent) {}
void TForm2::ShowSource(const std::string&) {}
void TForm2::CHButton1Click() {}
void TForm2::CHButton2Click() {}
