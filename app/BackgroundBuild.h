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

#include "check/page_check.h"
#include "engine/listing.h"
#include "run/page_build.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

// Runs the page builds of "Build Page" one at a time with the file work off the GUI thread, so
// that the window stays alive. The seller sees what a build done in one go shows, in the same
// order: the template check, the page in the source window, then the page file saved, with any
// error in the same box as before.
//
// A build goes in two steps on a thread of its own, each handing its outcome back to the GUI
// thread in a queued call: reading and filling in the template and checking the page, then, once
// the page is shown with its findings, saving it. No thread ever waits for the GUI thread, so a
// build can always be stopped and waited for. A build that is still running after half a second
// shows a progress dialog, window-modal to the main window, whose "Cancel" stops it.
class TBackgroundBuild : public QObject {
  Q_OBJECT

 public:
  // `window` is the main window: the progress dialog belongs to it.
  explicit TBackgroundBuild(QWidget* window);
  // Stops a running build and waits for its thread, which ends within a part of the work.
  ~TBackgroundBuild() override;

  // How long a build runs before the progress dialog shows.
  static constexpr int kProgressDelayMs = 500;

  // Shows a page just built, with the page check's findings on it. The page is shared with the
  // save that follows.
  using PageSink = std::function<void(std::shared_ptr<const std::string> page,
                                      const std::vector<bidquill::Finding>& findings)>;

  // Starts building the page of listing and saving it in outputFolder (empty: beside the
  // program), unless a build is running: then it does nothing. A template path that names no
  // file is answered through ShowError at once, as the run does. ShowSource shows the page.
  void Start(const bidquill::TListing& listing, const std::filesystem::path& outputFolder,
             const bidquill::MessageSink& ShowError, const PageSink& ShowSource);

  // Whether a build is running: from Start until its outcome has been shown.
  bool IsRunning() const { return running_; }

  // Stops the running build: it shows nothing more and leaves the previous page file as it was,
  // unless the new one has already taken its place.
  void Cancel();

  // Called on the build's thread with each report of its progress, before the report is shown;
  // a test holds a build up with it. It must return soon once `stop` is requested. Set it while
  // no build runs.
  std::function<void(std::stop_token stop)> OnProgress;

 signals:
  // A build has ended, whatever its outcome, and its outcome has been shown.
  void Finished();

 private:
  // What a step on the build's thread came to: its page and the findings on it, or the error that
  // ended it.
  struct StepOutcome {
    std::string page;
    std::vector<bidquill::Finding> findings;
    std::exception_ptr error;
  };
  using StepDone = void (TBackgroundBuild::*)(StepOutcome);

  // Runs step on a fresh thread and hands its outcome to `done` on the GUI thread.
  void RunStep(std::function<void(std::stop_token, StepOutcome&)> step, StepDone done);
  void PageMade(StepOutcome outcome);
  void PageSaved(StepOutcome outcome);
  // Ends the build: closes the progress dialog and shows the error, if any, unless cancelled.
  void End(const std::exception_ptr& error = {});

  void ShowProgress();
  void UpdateProgress();
  void SetProgressLabel(const QString& text);
  void CloseProgress();

  QWidget* window_;
  PageSink showSource_;
  std::filesystem::path outputFolder_;
  bool running_ = false;
  bool cancelled_ = false;
  std::stop_source stop_;
  std::jthread thread_;
  // Bytes of the template done and in all, as the build's thread last reported them.
  std::atomic<std::size_t> done_ = 0;
  std::atomic<std::size_t> total_ = 0;
  QTimer progressDelay_;
  QTimer progressTick_;
  QPointer<QProgressDialog> progress_;
  QPointer<QProgressBar> progressBar_;
};
