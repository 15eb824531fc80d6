#include "app/BackgroundBuild.h"

#include <climits>
#include <memory>
#include <utility>

#include <QProgressBar>
#include <QProgressDialog>
#include <QWidget>

#include "app/ErrorDisplay.h"
#include "app/TextConversion.h"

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

}  // namespace

TBackgroundBuild::TBackgroundBuild(QWidget* window) : QObject(window), window_(window) {
  progressDelay_.setSingleShot(true);
  progressDelay_.setInterval(kProgressDelayMs);
  connect(&progressDelay_, &QTimer::timeout, this, &TBackgroundBuild::ShowProgress);
  progressTick_.setInterval(kProgressTickMs);
  connect(&progressTick_, &QTimer::timeout, this, &TBackgroundBuild::UpdateProgress);
}

TBackgroundBuild::~TBackgroundBuild() {
  // An outcome the thread hands back from now on is dropped with this object's queued calls.
  stop_.request_stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void TBackgroundBuild::Start(const bidquill::TListing& listing,
                             const std::filesystem::path& outputFolder,
                             const bidquill::MessageSink& ShowError, const PageSink& ShowSource) {
  if (running_) {
    return;
  }
  if (!bidquill::TemplateChosen(listing)) {
    ShowError(bidquill::kNoTemplateMessage);
    return;
  }
  running_ = true;
  cancelled_ = false;
  stop_ = std::stop_source();
  done_ = 0;
  total_ = 0;
  showSource_ = ShowSource;
  outputFolder_ = outputFolder;
  progressDelay_.start();
  RunStep(
      [this, listing, onProgress = OnProgress](std::stop_token stop, StepOutcome& outcome) {
        bidquill::PageTrace trace;
        outcome.page = bidquill::MakePage(
            listing, stop,
            [&](std::size_t done, std::size_t total) {
              done_.store(done, std::memory_order_relaxed);
              total_.store(total, std::memory_order_relaxed);
              if (onProgress) {
                onProgress(stop);
              }
            },
            &trace);
        // The check reads the whole page too: it is done here, off the GUI thread.
        outcome.findings =
            bidquill::CheckPage(outcome.page, listing, trace, bidquill::QtKnowsEncoding);
      },
      &TBackgroundBuild::PageMade);
}

void TBackgroundBuild::RunStep(std::function<void(std::stop_token, StepOutcome&)> step,
                               StepDone done) {
  try {
    thread_ = std::jthread([this, step = std::move(step), done, stop = stop_.get_token()] {
      auto outcome = std::make_shared<StepOutcome>();
      try {
        step(stop, *outcome);
      } catch (...) {
        outcome->error = std::current_exception();
      }
      // The thread's last act: it never waits for the GUI thread.
      QMetaObject::invokeMethod(
          this,
          [this, outcome, done] {
            thread_.join();
            (this->*done)(std::move(*outcome));
          },
          Qt::QueuedConnection);
    });
  } catch (...) {
    End(std::current_exception());  // no thread could be started
  }
}

void TBackgroundBuild::PageMade(StepOutcome outcome) {
  if (cancelled_ || outcome.error) {
    End(outcome.error);
    return;
  }
  // The window and the save share the page: neither copies it on the GUI thread, and the last
  // to let it go frees it, off the GUI thread.
  const auto page = std::make_shared<const std::string>(std::move(outcome.page));
  try {
    SetProgressLabel(QStringLiteral("Showing the page..."));
    showSource_(page, outcome.findings);
  } catch (...) {
    End(std::current_exception());
    return;
  }
  SetProgressLabel(QStringLiteral("Saving the page..."));
  RunStep(
      [page, folder = outputFolder_](std::stop_token stop, StepOutcome&) {
        bidquill::SavePage(*page, folder.empty() ? bidquill::ProgramFolder() : folder, stop);
      },
      &TBackgroundBuild::PageSaved);
}

void TBackgroundBuild::PageSaved(StepOutcome outcome) {
  End(outcome.error);
}

void TBackgroundBuild::End(const std::exception_ptr& error) {
  progressDelay_.stop();
  CloseProgress();
  showSource_ = nullptr;
  // A cancelled build shows nothing, not even the error that its stop may have caused.
  if (error && !cancelled_) {
    bidquill::ShowGeneralError(bidquill::SellerTextOf(error));
  }
  running_ = false;
  emit Finished();
}

void TBackgroundBuild::Cancel() {
  if (!running_ || cancelled_) {
    return;
  }
  cancelled_ = true;
  stop_.request_stop();
  progressDelay_.stop();
  CloseProgress();
}

void TBackgroundBuild::ShowProgress() {
  if (!running_ || cancelled_) {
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
  dialog->setWindowModality(Qt::WindowModal);
  // "Cancel", Escape and the window's close button all stop the build.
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
    progress_->repaint();  // now: the event loop may not run again for a while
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
