#pragma once

// The file names of the pages of a batch.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bidquill {

// The longest name part PageFileNames makes, in bytes of UTF-8, before a number that tells two
// rows apart and the ".html".
inline constexpr std::size_t kMaxNameBytes = 120;

// A text as the name part of a file that every common system accepts, or empty when nothing of it
// is left: the characters Windows forbids in names (< > : " / \ | ? *) and control characters
// become "_", white space and dots at either end are dropped (Windows drops those at the end, and a
// leading dot hides a file elsewhere), the names Windows keeps for devices (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, also with anything after a dot) get a "_" added, and the text is cut to
// kMaxNameBytes at a character boundary. The result is never "." or ".." and holds no separator,
// so it names a file inside the folder it is put in.
std::string SafeFileNamePart(std::string_view utf8);

// One file name per row (UTF-8, ending in ".html"): the safe name part of `wanted[i]`, or
// "row-<rows[i]>" when that is empty. No two names are the same, also where a file system does not
// tell capitals from small letters: a name already given gets "-2", "-3", ... added.
std::vector<std::string> PageFileNames(const std::vector<std::string>& wanted,
                                       const std::vector<std::size_t>& rows);

}  // namespace bidquill
