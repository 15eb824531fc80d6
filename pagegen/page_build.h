#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

#include "pagegen/expansion_control.h"
#include "pagegen/listing.h"
#include "pagegen/page_check.h"

namespace bidquill {

using MessageSink = std::function<void(const std::string&)>;

// Name of the page file written beside the program.
inline constexpr const char* kPageFileName = "lotvane.html";

// One press of "Build Page": checks the template path, reads and expands the template, hands the
// page to ShowSource and saves it as "lotvane.html" in the folder of the running executable.
// A missing template is reported through ShowError; a file that cannot be opened, created or
// written throws FileError. `stop` and `progress` go to the expansion (see ExpandTemplate): a stop
// request ends the run with BuildCancelled before anything is shown or saved. A `trace`, when
// given, is filled in by the expansion before ShowSource is called.
void BuildPage(const TListing& listing, const MessageSink& ShowError, const MessageSink& ShowSource,
               std::stop_token stop = {}, const ProgressCallback& progress = {},
               PageTrace* trace = nullptr);

// The same run, saving the page in the given folder.
void BuildPageInFolder(const TListing& listing, const MessageSink& ShowError,
                       const MessageSink& ShowSource, const std::filesystem::path& outputFolder,
                       std::stop_token stop = {}, const ProgressCallback& progress = {},
                       PageTrace* trace = nullptr);

}  // namespace bidquill
