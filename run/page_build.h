#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "check/page_check.h"
#include "check/page_encoding.h"
#include "engine/expansion_control.h"
#include "engine/listing.h"
#include "engine/page_trace.h"

namespace bidquill {

using MessageSink = std::function<void(const std::string&)>;

// Name of the page file written beside the program.
inline constexpr const char* kPageFileName = "lotvane.html";

// What the seller is told when the template path names no existing file.
inline constexpr const char* kNoTemplateMessage = "You must select a template";

// The page file of a run that saves in `folder`: "lotvane.html" there, or in the folder of the
// running executable when `folder` is empty. Throws FileError `Cannot create file "lotvane.html".
// <reason>` when the system does not tell the executable's folder.
std::filesystem::path PageFileIn(const std::filesystem::path& folder);

// One press of "Build Page", as its steps in their order:
//   1. TemplateChosen: whether the listing's TemplatePath names an existing file; when it does not,
//      the seller is told kNoTemplateMessage and the run ends;
//   2. MakePage: the template read (line breaks made CR LF), filled in with the trace of where
//      each part came from, and checked;
//   3. the page shown, by the caller (it is shown before it is saved, so that the seller can still
//      copy it when it cannot be saved);
//   4. Save: the page written to the page file, replacing the previous one only once it is safely
//      on disk.
// A caller with a window runs steps 2 and 4 on a worker thread and shows the page in between
// (app/BackgroundBuild); BuildPage below takes the steps in one go. Both go through these steps.
//
// A stop request ends step 2 or 4 with BuildCancelled within a part of the work: before anything
// is shown when it comes during step 2, and with the previous page file kept when it comes before
// the new page has taken its place. MakePage and Save throw FileError when the template cannot be
// opened or the page file cannot be created or written, and MakePage PageTooLargeError.
class PageBuildRun {
 public:
  // `outputFolder` empty: beside the program. `isKnown` tells the check which encodings the page
  // can be shown in (see page_encoding.h).
  PageBuildRun(TListing listing, std::filesystem::path outputFolder, EncodingKnown isKnown);

  bool TemplateChosen() const;

  void MakePage(std::stop_token stop = {}, const ProgressCallback& progress = {});
  // What MakePage made.
  const std::string& Page() const { return page_; }
  const PageTrace& Trace() const { return trace_; }
  const std::vector<Finding>& Findings() const { return findings_; }

  void Save(std::stop_token stop = {});
  // The page file Save writes, once it has started (empty when the program's folder, where it
  // goes by default, could not be told), and the same once the page is there.
  const std::filesystem::path& PageFile() const { return pageFile_; }
  const std::filesystem::path& SavedFile() const { return savedFile_; }

 private:
  TListing listing_;
  std::filesystem::path outputFolder_;
  EncodingKnown isKnown_;
  std::string page_;
  PageTrace trace_;
  std::vector<Finding> findings_;
  std::filesystem::path pageFile_;
  std::filesystem::path savedFile_;
};

// The encodings every system can show a page in, for callers without a converter of their own:
// UTF-8 and windows-1252.
bool CommonEncoding(const std::string& name);

// The whole run in one go: ShowError for a missing template, ShowSource with the page before it
// is saved as "lotvane.html" in the folder of the running executable. Errors as for the steps. A
// `trace`, when given, is filled in before ShowSource is called.
void BuildPage(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
               std::stop_token stop = {}, const ProgressCallback& progress = {},
               PageTrace* trace = nullptr);

// The same run, saving the page in the given folder.
void BuildPageInFolder(const TListing& listing, const MessageSink& ShowError,
                       const MessageSink& ShowSource, const std::filesystem::path& outputFolder,
                       std::stop_token stop = {}, const ProgressCallback& progress = {},
                       PageTrace* trace = nullptr);

}  // namespace bidquill
