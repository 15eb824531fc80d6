#include "app/BackgroundBuild.h"

#include <climits>
#include <utility>

#include <QProgressBar>
#include <QProgressDialog>
#include <QWidget>

#include "app/ErrorDisplay.h"
#include "app/TextConversion.h"
#include "engine/errors.h"
#include "ui/controls/BackgroundPriority.h"

namespace {

// How often the progress dialog catches up with the build.
constexpr int kProgressTickMs = 100;

// How far a number of bytes is shifted down so that the template's size fits a progress bar.
int ShiftToFit(std::size_t total) {
  int shift = 0;
  while ((total >> shift) > static_cast<std::size_t>(INT_MAX)) {
    ++shift;
  }
  return shift;
}

bool IsCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const bidquill::BuildCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

struct TBackgroundBuild::Build {
  std::shared_ptr<bidquill::PageBuildRun> run;
  Windows windows;
  // The thread of the step under way; its own stop source is the build's.
  std::jthread thread;
  bool cancelled = false;
};

TBackgroundBuild::TBackgroundBuild(QWidget* window, ProgressHook onProgress)
    : QObject(window), window_(window), onProgress_(std::move(onProgress)) {
  progressDelay_.setSingleShot(true);
  progressDelay_.setInterval(kProgressDelayMs);
  connect(&progressDelay_, &QTimer::timeout, this, &TBackgroundBuild::ShowProgress);
  progressTick_.setInterval(kProgressTickMs);
  connect(&progressTick_, &QTimer::timeout, this, &TBackgroundBuild::UpdateProgress);
}

TBackgroundBuild::~TBackgroundBuild() {
  // An outcome the thread hands back from now on is dropped with this object's queued calls. A
  // save that is already putting its file in place finishes that first, which takes no time.
  if (build_ != nullptr && build_->thread.joinable()) {
    build_->thread.request_stop();
    build_->thread.join();
  }
}

void TBackgroundBuild::Start(const bidquill::TListing& listing,
                             const std::filesystem::path& outputFolder, Windows windows) {
  if (build_ != nullptr && !build_->cancelled) {
    return;  // one build at a time
  }
  auto build = std::make_unique<Build>();
  build->run =
      std::make_shared<bidquill::PageBuildRun>(listing, outputFolder, bidquill::QtKnowsEncoding);
  build->windows = std::move(windows);
  if (!build->run->TemplateChosen()) {
    build->windows.showError(bidquill::kNoTemplateMessage);
    return;
  }
  if (build_ != nullptr) {
    pending_ = std::move(build);  // the last one asked for
    return;
  }
  Begin(std::move(build));
}

void TBackgroundBuild::Begin(std::unique_ptr<Build> build) {
  build_ = std::move(build);
  done_ = 0;
  total_ = 0;
  progressDelay_.start();
  RunStep(
      [this, run = build_->run, onProgress = onProgress_](std::stop_token stop) {
        run->MakePage(stop, [&](std::size_t done, std::size_t total) {
          done_.store(done, std::memory_order_relaxed);
          total_.store(total, std::memory_order_relaxed);
          if (onProgress) {
            onProgress(Step::kMaking, stop);
          }
        });
      },
      &TBackgroundBuild::PageMade);
}

void TBackgroundBuild::RunStep(std::function<void(std::stop_token)> step,
                               void (TBackgroundBuild::*done)(std::exception_ptr)) {
  try {
    build_->thread = std::jthread([this, step = std::move(step), done](std::stop_token stop) {
      // The build gives way to the windows, which then stay alive on a machine busy with it.
      bidquill::RunBelowTheWindows();
      std::exception_ptr error;
      try {
        step(stop);
      } catch (...) {
        error = std::current_exception();
      }
      // The thread's last act: it never waits for the GUI thread.
      QMetaObject::invokeMethod(
          this,
          [this, error, done] {
            build_->thread.join();
            (this->*done)(error);
          },
          Qt::QueuedConnection);
    });
  } catch (...) {
    End(std::current_exception());  // no thread could be started
  }
}

void TBackgroundBuild::PageMade(std::exception_ptr error) {
  if (build_->cancelled || error) {
    End(error);
    return;
  }
  const std::shared_ptr<const bidquill::PageBuildRun> run = build_->run;
  try {
    SetProgressLabel(QStringLiteral("Showing the page..."));
    build_->windows.showPage(std::shared_ptr<const std::string>(run, &run->Page()),
                             run->Findings());
  } catch (...) {
    End(std::current_exception());
    return;
  }
  SetProgressLabel(QStringLiteral("Saving the page..."));
  RunStep(
      [run = build_->run, onProgress = onProgress_](std::stop_token stop) {
        if (onProgress) {
          onProgress(Step::kSaving, stop);
        }
        run->Save(stop);
      },
      &TBackgroundBuild::PageSaved);
}

void TBackgroundBuild::PageSaved(std::exception_ptr error) {
  if (build_->cancelled && IsCancellation(error)) {
    // The previous page file is kept: so is what the windows showed.
    build_->windows.takeBackPage();
  } else {
    // Saved, or not saved for another reason than the stop (the page stays shown so that it can
    // still be copied). A cancel that came once the new page had taken the old one's place was too
    // late to keep the old one, and the windows show the page the file holds.
    build_->windows.pageSaved(build_->run->PageFile(), !error);
  }
  End(error);
}

void TBackgroundBuild::End(const std::exception_ptr& error) {
  progressDelay_.stop();
  CloseProgress();
  // A cancelled build shows nothing, not even the error that its stop may have caused.
  if (error && !build_->cancelled && !IsCancellation(error)) {
    bidquill::ShowGeneralError(bidquill::SellerTextOf(error));
  }
  build_.reset();
  emit Finished();
  if (pending_ != nullptr) {
    Begin(std::move(pending_));
  }
}

void TBackgroundBuild::Cancel() {
  pending_.reset();
  if (build_ == nullptr || build_->cancelled) {
    return;
  }
  build_->cancelled = true;
  build_->thread.request_stop();
  progressDelay_.stop();
  CloseProgress();
}

void TBackgroundBuild::ShowProgress() {
  if (build_ == nullptr || build_->cancelled) {
    return;
  }
  auto* dialog = new QProgressDialog(window_);
  dialog->setObjectName(QStringLiteral("ProgressDialog"));
  dialog->setWindowTitle(QString::fromLatin1(bidquill::kApplicationTitle));
  dialog->setLabelText(QStringLiteral("Building the page..."));
  dialog->setCancelButtonText(QStringLiteral("Cancel"));
  // The bar is set directly: QProgressDialog::setValue would run the event loop.
  auto* bar = new QProgressBar(dialog);
  dialog->setBar(bar);
  // It stays until the build ends, also when the template is done and only saving is left.
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  // Not modal: "Exit" and the main window's own close button stay usable during a build, and the
  // window system delivers no close to a window that a modal dialog blocks.
  dialog->setWindowModality(Qt::NonModal);
  // "Cancel", Escape and the dialog's close button all stop the build.
  connect(dialog, &QProgressDialog::canceled, this, &TBackgroundBuild::Cancel);
  connect(dialog, &QDialog::rejected, this, &TBackgroundBuild::Cancel);
  progress_ = dialog;
  progressBar_ = bar;
  UpdateProgress();
  dialog->show();
  progressTick_.start();
}

void TBackgroundBuild::UpdateProgress() {
  if (progressBar_ == nullptr) {
    return;
  }
  // Until the template has been read its size is unknown: a range of 0 to 0 shows a busy bar.
  const std::size_t total = total_.load(std::memory_order_relaxed);
  const int shift = ShiftToFit(total);
  progressBar_->setRange(0, static_cast<int>(total >> shift));
  progressBar_->setValue(static_cast<int>(done_.load(std::memory_order_relaxed) >> shift));
}

void TBackgroundBuild::SetProgressLabel(const QString& text) {
  if (progress_ != nullptr) {
    progress_->setLabelText(text);
    UpdateProgress();
  }
}

void TBackgroundBuild::CloseProgress() {
  progressTick_.stop();
  if (progress_ != nullptr) {
    // Closed by the build, not by the seller: it no longer stands for a cancel.
    progress_->disconnect(this);
    progress_->hide();
    progress_->deleteLater();
  }
  progress_ = nullptr;
  progressBar_ = nullptr;
}
