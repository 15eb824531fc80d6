#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "engine/listing.h"
#include "run/page_build.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

// Runs the page builds of "Build Page" one at a time with the run's file work off the GUI thread,
// so that the window stays alive. The run's steps (see PageBuildRun) are the same as in one go,
// and the seller sees them in the same order: the template check, the page in the windows, then
// the page file saved, with any error in the same box as before.
//
// The steps that read and write run on a thread of their own, each handing its outcome back to
// the GUI thread in a queued call; no thread ever waits for the GUI thread, so a build can always
// be stopped and waited for. A build that is still running after half a second shows a progress
// dialog beside the main window, whose "Cancel" stops it. The dialog leaves the main window
// usable, so that "Exit" and closing the window work at any moment.
//
// A cancelled build leaves the windows and the page file as they were before it: every step
// reacts to the stop within a fraction of a second, a page already shown is taken back, and the
// previous page file is kept unless the new one has already taken its place. A "Build Page" that
// comes while a cancelled build is still winding down starts as soon as it has.
class TBackgroundBuild : public QObject {
  Q_OBJECT

 public:
  // The steps of a build that run on its thread.
  enum class Step { kMaking, kSaving };
  // Called on the build's thread with each report of the page's making, before the report is
  // shown, and once before the page is saved; a test holds a build up with it. It must return
  // soon once `stop` is requested.
  using ProgressHook = std::function<void(Step step, std::stop_token stop)>;

  // What a build tells the windows.
  struct Windows {
    // The template path names no file: the message for the seller, shown at once.
    std::function<void(const std::string& message)> showError;
    // The page is made: show it with its findings. `page` stays valid as long as it is kept.
    std::function<void(std::shared_ptr<const std::string> page,
                       const std::vector<bidquill::Finding>& findings)>
        showPage;
    // The build was cancelled after its page was shown: show again what was shown before.
    std::function<void()> takeBackPage;
    // The build has ended with its page shown: `file` is the page file it was to be saved as
    // (empty when not even that is known) and `saved` whether the file now holds it.
    std::function<void(const std::filesystem::path& file, bool saved)> pageSaved;
  };

  // `window` is the main window: the progress dialog belongs to it.
  explicit TBackgroundBuild(QWidget* window, ProgressHook onProgress = {});
  // Stops a running build and waits for its thread, which ends within a fraction of a second.
  ~TBackgroundBuild() override;

  // How long a build runs before the progress dialog shows.
  static constexpr int kProgressDelayMs = 500;

  // Starts building the page of `listing` and saving it in `outputFolder` (empty: beside the
  // program), unless a build is running: then it does nothing. A template path that names no
  // file is answered through windows.showError at once.
  void Start(const bidquill::TListing& listing, const std::filesystem::path& outputFolder,
             Windows windows);

  // Whether a build is running: from Start until its outcome has been shown and its thread has
  // ended.
  bool IsRunning() const { return build_ != nullptr; }

  // Stops the running build; see the class comment.
  void Cancel();

 signals:
  // A build has ended, whatever its outcome, its outcome has been shown and its thread has ended.
  void Finished();

 private:
  // One build: its run, and where it has got to.
  struct Build;
  // Starts the build's first step.
  void Begin(std::unique_ptr<Build> build);
  // Runs step on the build's thread and hands whatever it threw to `done` on the GUI thread.
  void RunStep(std::function<void(std::stop_token)> step,
               void (TBackgroundBuild::*done)(std::exception_ptr));
  void PageMade(std::exception_ptr error);
  void PageSaved(std::exception_ptr error);
  // Ends the build: closes the progress dialog and shows the error, if any, unless cancelled.
  void End(const std::exception_ptr& error = {});

  void ShowProgress();
  void UpdateProgress();
  void SetProgressLabel(const QString& text);
  void CloseProgress();

  QWidget* window_;
  ProgressHook onProgress_;
  std::unique_ptr<Build> build_;
  // A build asked for while a cancelled one winds down; it starts once that one has ended.
  std::unique_ptr<Build> pending_;
  // Bytes of the template done and in all, as the build's thread last reported them.
  std::atomic<std::size_t> done_ = 0;
  std::atomic<std::size_t> total_ = 0;
  QTimer progressDelay_;
  QTimer progressTick_;
  QPointer<QProgressDialog> progress_;
  QPointer<QProgressBar> progressBar_;
};
