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
namespace {

// The run itself. The output folder is asked for only when the page is saved, so that
// everything before (the template check, the page shown) happens whatever becomes of it.
template <typename OutputFolder>
void RunBuild(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
              std::stop_token stop, const ProgressCallback& progress, PageTrace* trace,
              const OutputFolder& outputFolder) {
  if (!TemplateChosen(listing)) {
    ShowError(kNoTemplateMessage);
    return;
  }
  const std::string page = MakePage(listing, stop, progress, trace);

  // Shown before it is saved: if saving fails, the seller can still copy the page.
  ShowSource(page);

  SavePage(page, outputFolder(), std::move(stop));
}

}  // namespace

bool TemplateChosen(const TListing& listing) {
  return !listing.TemplatePath.empty() &&
         os::IsExistingFile(os::PathFromText(listing.TemplatePath));
}

std::string MakePage(const TListing& listing, std::stop_token stop,
                     const ProgressCallback& progress, PageTrace* trace) {
  ExpandOptions options;
  options.stop = stop;
  options.progress = progress;
  // The page is the one large buffer of the run: filled in large pages where the system has them,
  // it costs far fewer page faults.
  options.reserve = os::ReserveBuffer;
  if (trace != nullptr) {
    TraceInto(options, *trace);
  }
  std::string page = ExpandTemplate(ReadTemplateFile(os::PathFromText(listing.TemplatePath), stop),
                                    listing, options);
  // A stop asked for in the last progress report still counts: nothing is shown.
  if (stop.stop_requested()) {
    throw BuildCancelled();
  }
  return page;
}

std::filesystem::path ProgramFolder() {
  std::filesystem::path folder;
  const auto status = os::ExecutableFolder(folder);
  if (!status.ok) {
    throw FileFailureNamed(FileAction::kCreate, kPageFileName, status.reason);
  }
  return folder;
}

void SavePage(std::string_view page, const std::filesystem::path& folder, std::stop_token stop) {
  WritePageFile(folder / kPageFileName, page, std::move(stop));
}

void BuildPage(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
               std::stop_token stop, const ProgressCallback& progress, PageTrace* trace) {
  RunBuild(listing, ShowError, ShowSource, std::move(stop), progress, trace, ProgramFolder);
}

void BuildPageInFolder(const TListing& listing, const MessageSink& ShowError,
                       const MessageSink& ShowSource, const std::filesystem::path& outputFolder,
                       std::stop_token stop, const ProgressCallback& progress, PageTrace* trace) {
  RunBuild(listing, ShowError, ShowSource, std::move(stop), progress, trace,
           [&outputFolder] { return outputFolder; });
}

}  // namespace bidquill
