#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace bidquill {

// Turns the bytes of a template file into work text: everything from the first zero byte on is
// dropped, and every line break becomes CR LF. A CR LF pair stays as it is; a lone CR and a lone
// LF each become CR LF, so LF CR gives two breaks. Other bytes, including those above 0x7F, are
// kept as they are (the trail byte of a double-byte character is never a CR or an LF).
// The work is linear in the bytes, whatever their breaks. A stop request is looked at between
// parts of a few megabytes and ends the conversion with BuildCancelled.
std::string ToWorkText(std::string_view bytes, std::stop_token stop = {});

// Reads the whole template file, keeping other processes from writing it meanwhile, and returns
// its work text. Throws FileError `Cannot open file "<absolute path>". <reason>` when the file
// cannot be opened or read, and BuildCancelled when a stop is requested while it is read.
std::string ReadTemplateFile(const std::filesystem::path& file, std::stop_token stop = {});

}  // namespace bidquill
