#include "pagegen/page_build.h"

#include <string>
#include <utility>

#include "pagegen/file_error.h"
#include "pagegen/os_files.h"
#include "pagegen/page_file.h"
#include "pagegen/template.h"
#include "pagegen/template_file.h"

namespace bidquill {
namespace {

// The run itself. The output folder is asked for only when the page is saved, so that
// everything before (the template check, the page shown) happens whatever becomes of it.
template <typename OutputFolder>
void RunBuild(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
              const ExpandOptions& options, const OutputFolder& outputFolder) {
  std::string work;

  const auto templatePath = os::PathFromText(listing.TemplatePath);
  if (listing.TemplatePath.empty() || !os::IsExistingFile(templatePath)) {
    ShowError("You must select a template");
    return;
  }

  work = ReadTemplateFile(templatePath);
  work = ExpandTemplate(work, listing, options);

  // Shown before it is saved: if saving fails, the seller can still copy the page.
  ShowSource(work);

  WritePageFile(outputFolder() / kPageFileName, work);
}

ExpandOptions Controlled(std::stop_token stop, const ProgressCallback& progress, PageTrace* trace) {
  ExpandOptions options;
  options.stop = std::move(stop);
  options.progress = progress;
  if (trace != nullptr) {
    TraceInto(options, *trace);
  }
  return options;
}

}  // namespace

void BuildPage(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
               std::stop_token stop, const ProgressCallback& progress, PageTrace* trace) {
  RunBuild(listing, ShowError, ShowSource, Controlled(std::move(stop), progress, trace), [] {
    std::filesystem::path folder;
    const auto status = os::ExecutableFolder(folder);
    if (!status.ok) {
      throw FileError(std::string("Cannot create file \"") + kPageFileName + "\". " +
                      status.reason);
    }
    return folder;
  });
}

void BuildPageInFolder(const TListing& listing, const MessageSink& ShowError,
                       const MessageSink& ShowSource, const std::filesystem::path& outputFolder,
                       std::stop_token stop, const ProgressCallback& progress, PageTrace* trace) {
  RunBuild(listing, ShowError, ShowSource, Controlled(std::move(stop), progress, trace),
           [&outputFolder] { return outputFolder; });
}

}  // namespace bidquill
