#pragma once

// Listing files: the values of the main window, and the template path, as UTF-8 JSON.
//
//   {
//     "Version": 1,
//     "ItemName": "Antique brass desk lamp",
//     "Description": "Solid brass.\r\nFully working.",
//     "PictureLinks": ["https://example.com/front.jpg", "https://example.com/side.jpg"],
//     "BgColorCode": "#FFFFF0",
//     "UseBackgroundImage": false,
//     ...
//   }
//
// The names are those of the listing record's fields. Texts are strings, PictureLinks a list of
// strings, UseBackgroundImage and ShowImage true or false, the three colour codes empty or "#"
// and six hexadecimal digits (read in either case, kept in upper case). A field left out is
// empty (or false). The line breaks of Description are CR LF pairs, as the window gives them; a
// lone CR or LF read from a file becomes one. Fields this program does not know are kept, in
// their order, and written again when the listing is saved. "Version" is required: a file of a
// later version than kListingFileVersion is refused. A file of several listings is a JSON array
// of such objects.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listing.h"
#include "files/file_error.h"
#include "inventory/json.h"

namespace bidquill {

inline constexpr int kListingFileVersion = 1;

// What a field of the listing record holds, which decides how files and tables write it.
enum class FieldKind {
  kText,
  kLines,      // text whose line breaks are CR LF pairs
  kColorCode,  // empty, or "#" and six hexadecimal digits
  kSwitch,     // true or false
  kLinks,      // the picture links, a list of texts
};

// A field of the listing record as files and tables name it, and where it is in the record:
// `text` for the kinds held as text, `flag` for a switch; neither for the links.
struct ListingField {
  const char* name;
  FieldKind kind;
  std::string TListing::*text = nullptr;
  bool TListing::*flag = nullptr;
};

// The listing record's fields, in the record's order.
inline constexpr ListingField kListingFields[] = {
    {"ItemName", FieldKind::kText, &TListing::ItemName},
    {"Description", FieldKind::kLines, &TListing::Description},
    {"Shipping", FieldKind::kText, &TListing::Shipping},
    {"Condition", FieldKind::kText, &TListing::Condition},
    {"EMailAddress", FieldKind::kText, &TListing::EMailAddress},
    {"PictureLinks", FieldKind::kLinks},
    {"AuctionsUrl", FieldKind::kText, &TListing::AuctionsUrl},
    {"BgColorCode", FieldKind::kColorCode, &TListing::BgColorCode},
    {"TextColorCode", FieldKind::kColorCode, &TListing::TextColorCode},
    {"LinkColorCode", FieldKind::kColorCode, &TListing::LinkColorCode},
    {"UseBackgroundImage", FieldKind::kSwitch, nullptr, &TListing::UseBackgroundImage},
    {"BackgroundImage", FieldKind::kText, &TListing::BackgroundImage},
    {"ShowImage", FieldKind::kSwitch, nullptr, &TListing::ShowImage},
    {"ImageUrl", FieldKind::kText, &TListing::ImageUrl},
    {"TemplatePath", FieldKind::kText, &TListing::TemplatePath},
};

// One listing of a listing file: the record, and the fields of the file this program does not
// know, as they were read.
struct ListingEntry {
  TListing listing;
  std::vector<json::Member> otherFields;
};

// A listing file whose text is not a listing: `where` and `problem` say what is wrong (see
// json::Error). It is a file that cannot be read, told to the seller as such.
class ListingFileError : public FileError {
 public:
  ListingFileError(const std::filesystem::path& file, const json::Error& error);

  const std::filesystem::path& file() const { return file_; }
  json::Position where() const { return where_; }
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path file_;
  json::Position where_;
  std::string problem_;
};

// The listings of a listing file's text: one (an object) or several (an array of objects).
// Throws json::Error when the text is not a listing file this program reads.
std::vector<ListingEntry> ParseListings(std::string_view text, bool* severalListings = nullptr);

// The one listing of a listing file's text; an array is refused with json::Error.
ListingEntry ParseListing(std::string_view text);

// The text of a listing file holding the listing (UTF-8 JSON, written with this program's
// version).
std::string ListingFileText(const ListingEntry& entry);

// A colour code as the listing keeps it: empty, or "#" and six upper-case hexadecimal digits.
// Returns false when the text is neither, in either case.
bool NormalColorCode(std::string_view text, std::string& code);

// The text with every line break (CR LF, a lone CR or a lone LF) a CR LF pair.
std::string CrLfLineBreaks(std::string_view text);

// Reads a listing file. Throws FileError `Cannot open file "<path>". <reason>` when it cannot be
// read and ListingFileError when its text is not a listing.
ListingEntry ReadListingFile(const std::filesystem::path& file);

// Saves the listing as the file, as safely as a page is saved: the old file is replaced only once
// the new one is whole on disk. Throws FileError as WritePageFile does.
void SaveListingFile(const std::filesystem::path& file, const ListingEntry& entry);

}  // namespace bidquill
