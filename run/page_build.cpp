#include "run/page_build.h"

#include <string>
#include <utility>

#include "engine/errors.h"
#include "engine/template.h"
#include "files/file_error.h"
#include "files/os_files.h"
#include "files/page_file.h"
#include "files/template_file.h"

namespace bidquill {

std::filesystem::path PageFileIn(const std::filesystem::path& folder) {
  if (!folder.empty()) {
    return folder / kPageFileName;
  }
  std::filesystem::path programFolder;
  const auto status = os::ExecutableFolder(programFolder);
  if (!status.ok) {
    throw FileFailureNamed(FileAction::kCreate, kPageFileName, status.reason);
  }
  return programFolder / kPageFileName;
}

PageBuildRun::PageBuildRun(TListing listing, std::filesystem::path outputFolder,
                           EncodingKnown isKnown)
    : listing_(std::move(listing)),
      outputFolder_(std::move(outputFolder)),
      isKnown_(std::move(isKnown)) {}

bool PageBuildRun::TemplateChosen() const {
  return !listing_.TemplatePath.empty() &&
         os::IsExistingFile(os::PathFromText(listing_.TemplatePath));
}

void PageBuildRun::MakePage(std::stop_token stop, const ProgressCallback& progress) {
  ExpandOptions options;
  options.stop = stop;
  options.progress = progress;
  // The page is the one large buffer of the run: filled in large pages where the system has them,
  // it costs far fewer page faults.
  options.reserve = os::ReserveBuffer;
  TraceInto(options, trace_);
  page_ = ExpandTemplate(ReadTemplateFile(os::PathFromText(listing_.TemplatePath), stop), listing_,
                         options);
  // A stop asked for in the last progress report still counts: nothing is shown.
  if (stop.stop_requested()) {
    throw BuildCancelled();
  }
  findings_ = CheckPage(page_, listing_, trace_, isKnown_, stop);
}

void PageBuildRun::Save(std::stop_token stop) {
  // The folder is asked for only now, so that everything before happens whatever becomes of it.
  pageFile_ = PageFileIn(outputFolder_);
  WritePageFile(pageFile_, page_, std::move(stop));
  savedFile_ = pageFile_;
}

bool CommonEncoding(const std::string& name) {
  return name == kUtf8 || name == kWindows1252;
}

void BuildPageInFolder(const TListing& listing, const MessageSink& ShowError,
                       const MessageSink& ShowSource, const std::filesystem::path& outputFolder,
                       std::stop_token stop, const ProgressCallback& progress, PageTrace* trace) {
  PageBuildRun run(listing, outputFolder, CommonEncoding);
  if (!run.TemplateChosen()) {
    ShowError(kNoTemplateMessage);
    return;
  }
  run.MakePage(stop, progress);
  if (trace != nullptr) {
    *trace = run.Trace();
  }
  ShowSource(run.Page());
  run.Save(std::move(stop));
}

void BuildPage(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
               std::stop_token stop, const ProgressCallback& progress, PageTrace* trace) {
  BuildPageInFolder(listing, ShowError, ShowSource, {}, std::move(stop), progress, trace);
}

}  // namespace bidquill
