#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "check/page_check.h"
#include "engine/expansion_control.h"
#include "engine/listing.h"

namespace bidquill {

using MessageSink = std::function<void(const std::string&)>;

// Name of the page file written beside the program.
inline constexpr const char* kPageFileName = "lotvane.html";

// What the seller is told when the template path names no existing file.
inline constexpr const char* kNoTemplateMessage = "You must select a template";

// One press of "Build Page": checks the template path, reads and expands the template, hands the
// page to ShowSource and saves it as "lotvane.html" in the folder of the running executable.
// A missing template is reported through ShowError; a file that cannot be opened, created or
// written throws FileError. `stop` and `progress` go to the expansion (see ExpandTemplate): a stop
// request ends the run with BuildCancelled, before anything is shown or saved when it comes
// before the page is made, and with the previous page file kept when it comes before the new one
// has taken its place. A `trace`, when given, is filled in by the expansion before ShowSource
// is called.
void BuildPage(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
               std::stop_token stop = {}, const ProgressCallback& progress = {},
               PageTrace* trace = nullptr);

// The same run, saving the page in the given folder.
void BuildPageInFolder(const TListing& listing, const MessageSink& ShowError,
                       const MessageSink& ShowSource, const std::filesystem::path& outputFolder,
                       std::stop_token stop = {}, const ProgressCallback& progress = {},
                       PageTrace* trace = nullptr);

// The steps of the run, for a caller that takes them one at a time (the window does the file work
// on another thread). In the run's order:

// Whether the listing's TemplatePath names an existing file; when it does not, the run tells the
// seller kNoTemplateMessage and ends.
bool TemplateChosen(const TListing& listing);

// Reads the template (line breaks made CR LF) and fills it in. Throws FileError when it cannot be
// opened, PageTooLargeError, and BuildCancelled when a stop is requested before the page is done.
std::string MakePage(const TListing& listing, std::stop_token stop = {},
                     const ProgressCallback& progress = {}, PageTrace* trace = nullptr);

// The folder of the running executable, where the page is saved. Throws FileError
// `Cannot create file "lotvane.html". <reason>` when the system does not tell it.
std::filesystem::path ProgramFolder();

// Saves the page as "lotvane.html" in folder (see WritePageFile).
void SavePage(std::string_view page, const std::filesystem::path& folder,
              std::stop_token stop = {});

}  // namespace bidquill
