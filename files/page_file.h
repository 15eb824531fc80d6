#pragma once

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace bidquill {

// Saves the page as the whole contents of file: its bytes exactly, nothing added. The old file
// is replaced only once the new contents are safely on disk, so a failure leaves it as it was
// and leaves no stray file behind. Throws FileError `Cannot create file "<absolute path>".
// <reason>` when the file cannot be created or replaced (among others: its folder is missing or
// not writable, a folder stands in its place, or it exists and is read-only), and
// "Stream write error" when writing stops part-way (for example the disk is full). A stop request
// that comes before the new page has taken the old one's place ends the writing with
// BuildCancelled, and leaves the old file as it was and no stray file behind.
void WritePageFile(const std::filesystem::path& file, std::string_view page,
                   std::stop_token stop = {});

}  // namespace bidquill
