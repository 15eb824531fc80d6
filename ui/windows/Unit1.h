#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "app/BackgroundBuild.h"
#include "inventory/json.h"

class QCheckBox;
class QCloseEvent;
class QColorDialog;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QShortcut;
class QToolButton;
class TBevel;
class TCHButton;
class TColorSwatch;
class TForm2;
class TPageControl;

namespace bidquill {
struct TListing;
}

// The main window: every value of a listing, the list of picture links, the three page colours
// and the template path; "Build Page" makes the page from them.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `onBuildProgress` is told of each build's progress on the build's thread (a test holds a
  // build up with it; see TBackgroundBuild).
  explicit TForm1(QWidget* parent = nullptr, TBackgroundBuild::ProgressHook onBuildProgress = {});

  // Shows a message with the caption "Error" in a modal box centred on the screen.
  void ShowError(const std::string& message);

  // The listing as the controls and colour codes hold it at this moment.
  bidquill::TListing GatherListing() const;

  // Opens a listing file: fills every value of the window from it and names it in the title.
  // Nothing is built. A file that cannot be read or is no listing changes nothing and throws
  // (FileError or ListingFileError).
  void OpenListingFile(const QString& file);

  // The files named when the program was started: the first listing file among them is opened,
  // with an error shown when that fails.
  void OpenStartArguments(const QStringList& files);

  // Whether a file is taken for a listing file: its name ends in ".json".
  static bool IsListingFileName(const QString& file);

  // The listing file the window's values were last opened from or saved to; empty when none.
  QString ListingFile;

  // The source code window that shows each page built; set by the start-up code.
  TForm2* Form2 = nullptr;
  // Where the page file is written; empty means beside the program.
  std::filesystem::path OutputFolder;

  // The colour codes set through the swatches; empty until a swatch is first used.
  std::string BgColorCode;
  std::string TextColorCode;
  std::string LinkColorCode;

  TPageControl* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  TCHButton* CHButton1 = nullptr;  // "Build Page"
  TCHButton* CHButton2 = nullptr;  // "Exit"
  // Runs the builds of "Build Page" off the GUI thread.
  TBackgroundBuild* PageBuild = nullptr;

  // Page "Settings".
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;  // name of item
  QLabel* Label2 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;  // description
  QLabel* Label3 = nullptr;
  QLineEdit* Edit2 = nullptr;  // shipping
  QLabel* Label5 = nullptr;
  QLineEdit* Edit3 = nullptr;  // condition
  QLabel* Label4 = nullptr;
  QLineEdit* Edit4 = nullptr;  // e-mail address

  // Page "Settings 2".
  QCheckBox* CheckBox2 = nullptr;
  QLineEdit* Edit9 = nullptr;  // image address
  QLabel* Label7 = nullptr;
  QComboBox* ComboBox1 = nullptr;       // picture links
  QToolButton* SpeedButton4 = nullptr;  // "Delete"
  QLineEdit* Edit7 = nullptr;           // link to add
  QToolButton* SpeedButton3 = nullptr;  // "Add"
  TBevel* Bevel2 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* Edit8 = nullptr;  // URL of other auctions
  TBevel* Bevel1 = nullptr;
  QLabel* Label17 = nullptr;
  TColorSwatch* Shape1 = nullptr;  // background colour
  QLabel* Label10 = nullptr;
  TColorSwatch* Shape2 = nullptr;  // text colour
  QLabel* Label11 = nullptr;
  TColorSwatch* Shape3 = nullptr;  // link colour
  QCheckBox* CheckBox1 = nullptr;
  QLineEdit* Edit6 = nullptr;  // background image
  QLabel* Label6 = nullptr;
  QLineEdit* Edit5 = nullptr;           // template path
  QToolButton* SpeedButton1 = nullptr;  // "Browse"

  QColorDialog* ColorDialog1 = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  // Listing files: Ctrl+O opens one, Ctrl+S saves the values (asking where the first time).
  QFileDialog* OpenDialog2 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  QShortcut* OpenListingKey = nullptr;
  QShortcut* SaveListingKey = nullptr;

 public slots:
  void FormCreate();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton1Click();
  void Shape1MouseDown();
  void Shape2MouseDown();
  void Shape3MouseDown();
  void CHButton1Click();
  void CHButton2Click();
  // The seller edits the combo box's text part.
  void ComboBox1Change();
  // Ctrl+O and Ctrl+S.
  void OpenListingKeyPress();
  void SaveListingKeyPress();

 protected:
  // Closing the window stops a running build.
  void closeEvent(QCloseEvent* event) override;
  // Files dropped anywhere on the window: a listing file opens, any other file becomes the
  // template path. The controls would take them as text otherwise.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateSettingsPage();
  void CreateSettings2Page();
  void SetTabOrder();
  void PickSwatchColor(TColorSwatch* swatch, std::string& colorCode);
  void DeselectLinkKeepingText();
  void FillControls(const bidquill::TListing& listing);
  void SetListingFile(const QString& file);
  void DropFiles(const QList<QUrl>& urls);

  // The fields of the open listing file that this program does not know: saved with it again.
  std::vector<bidquill::json::Member> listingOtherFields_;
};
