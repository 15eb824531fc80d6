/*
 * Turns the text of a listing file into ListingEntry records and back. Reading goes from
 * ReadListingFile through ParseListing and ParseListings to EntryOf, which checks the version
 * first and then sorts the object's members into record fields, by way of the kListingFields
 * table, and other fields kept as JSON. Saving runs the other way: ListingFileText builds one JSON
 * object from the same table and SaveListingFile hands its text to WritePageFile. Texts are system
 * text in the record and UTF-8 in the JSON, so they are converted in both directions. Content
 * problems are thrown as json::Error with a line and column, and ReadListingFile adds the file to
 * them.
 */
#include "inventory/listing_file.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/token_table.h"
#include "files/file_error.h"
#include "files/os_files.h"
#include "files/page_file.h"
#include "inventory/ascii_case.h"
#include "inventory/system_text.h"

namespace bidquill {
namespace {

constexpr const char* kVersionName = "Version";

// The fields the tokens' values come from are named as the record's fields are here, so that a
// finding's field and a table's column name the same thing.
static_assert(std::all_of(std::begin(tokens::kTokenRows), std::end(tokens::kTokenRows),
                          [](const tokens::TokenRow& row) {
                            // A token whose row names no field passes; a name that is missing from
                            // kListingFields stops the build.
                            return row.field.empty() ||
                                   std::any_of(std::begin(kListingFields), std::end(kListingFields),
                                               [&](const ListingField& field) {
                                                 return row.field == field.name;
                                               });
                          }),
              "each token's field is a field of the listing record");

// `text` must be the very text `at` was parsed from, because the value holds only a byte offset
// into it.
[[noreturn]] void Fail(std::string_view text, const json::Value& at, const std::string& problem) {
  throw json::Error(json::PositionAt(text, at.offset()), problem);
}

std::string Text(std::string_view text, const json::Value& value, const std::string& name) {
  if (value.kind() != json::Kind::kString) {
    Fail(text, value, name + " must be text in double quotes");
  }
  return SystemTextFromUtf8(value.text());
}

bool Boolean(std::string_view text, const json::Value& value, const std::string& name) {
  if (value.kind() != json::Kind::kBoolean) {
    Fail(text, value, name + " must be true or false");
  }
  return value.boolean();
}

std::string ColorCode(std::string_view text, const json::Value& value, const std::string& name) {
  if (value.kind() != json::Kind::kString) {
    Fail(text, value, name + " must be a colour code in double quotes");
  }
  std::string code;
  if (!NormalColorCode(value.text(), code)) {
    Fail(text, value,
         name + " must be empty or \"#\" and six hexadecimal digits, such as \"#FF0000\"");
  }
  return code;
}

void CheckVersion(std::string_view text, const json::Value& object) {
  const auto& members = object.members();
  // Parse refuses duplicate names, so the first match is the only one.
  const auto version = std::find_if(members.begin(), members.end(),
                                    [](const json::Member& m) { return m.first == kVersionName; });
  if (version == members.end()) {
    Fail(text, object, "this is not a Bidquill listing: it has no \"Version\" field");
  }
  const json::Value& value = version->second;
  const std::string& number = value.text();
  // The number is judged by its text, so a sign, fraction or exponent is refused: -1, 1.0 and 1e0
  // all hold a character that is not a digit.
  const bool whole = value.kind() == json::Kind::kNumber &&
                     number.find_first_not_of("0123456789") == std::string::npos;
  if (!whole || number.front() == '0') {
    Fail(text, value, "\"Version\" must be a whole number from 1 on");
  }
  const std::string current = std::to_string(kListingFileVersion);
  // Compares the versions as decimal text, so a number too long for any integer type cannot
  // overflow. Without leading zeros the longer text is the greater number: against "1", "10" is
  // refused by its length and "2" by the character comparison.
  if (number.size() > current.size() || (number.size() == current.size() && number > current)) {
    Fail(text, value,
         "the listing was saved by a newer Bidquill (listing file version " + number +
             "); this program reads listing files up to version " + current);
  }
}

// Reads the value of a field of the record into the listing.
void ReadField(std::string_view text, const json::Value& value, const ListingField& field,
               TListing& listing) {
  const std::string name = field.name;
  switch (field.kind) {
    case FieldKind::kText:
      listing.*field.text = Text(text, value, name);
      break;
    case FieldKind::kLines:
      listing.*field.text = CrLfLineBreaks(Text(text, value, name));
      break;
    case FieldKind::kColorCode:
      listing.*field.text = ColorCode(text, value, name);
      break;
    case FieldKind::kSwitch:
      listing.*field.flag = Boolean(text, value, name);
      break;
    case FieldKind::kLinks:
      if (value.kind() != json::Kind::kArray) {
        Fail(text, value, name + " must be a list of texts in brackets [ ]");
      }
      for (const json::Value& link : value.items()) {
        // Appends, so the listing must come in with no links; EntryOf passes a new one, and a name
        // occurs only once in an object. An error points at the link itself, not at the list.
        listing.PictureLinks.push_back(Text(text, link, "each of " + name));
      }
      break;
  }
}

ListingEntry EntryOf(std::string_view text, const json::Value& object) {
  if (object.kind() != json::Kind::kObject) {
    Fail(text, object, "a listing is a JSON object in braces { }");
  }
  // Comes before any field is read, so that a file of a later version is reported as such and not
  // by the first field this program cannot read.
  CheckVersion(text, object);
  ListingEntry entry;
  TListing& listing = entry.listing;
  for (const auto& [name, value] : object.members()) {
    // Not kept among the other fields: ListingFileText writes its own "Version", and a second one
    // would make a file that Parse refuses.
    if (name == kVersionName) {
      continue;
    }
    const auto field = std::find_if(std::begin(kListingFields), std::end(kListingFields),
                                    [&](const ListingField& f) { return name == f.name; });
    if (field != std::end(kListingFields)) {
      ReadField(text, value, *field, listing);
    } else {
      // A field of the record written in other capitals is a mistake, not a field of its own.
      for (const ListingField& known : kListingFields) {
        // For example, "itemname" is refused with a message giving "ItemName". Were it kept as an
        // unknown field, its value would be missing from the record without a word.
        if (SameIgnoringAsciiCase(name, known.name) || SameIgnoringAsciiCase(name, kVersionName)) {
          Fail(text, value,
               "the field \"" + name + "\" is written \"" +
                   (SameIgnoringAsciiCase(name, kVersionName) ? kVersionName : known.name) + "\"");
        }
      }
      entry.otherFields.emplace_back(name, value);
    }
  }
  return entry;
}

json::Value String(std::string_view systemText) {
  return json::Value::String(Utf8FromSystemText(systemText));
}

}  // namespace

ListingFileError::ListingFileError(const std::filesystem::path& file, const json::Error& error)
    : FileError("The listing file \"" + os::PathText(os::AbsolutePath(file)) +
                "\" cannot be read: " + error.what()),
      file_(file),
      where_(error.where()),
      problem_(error.problem()) {}

// On false, `code` is left as it was, since the result is built in a local string and moved out
// only after the last digit passes.
bool NormalColorCode(std::string_view text, std::string& code) {
  if (text.empty()) {
    code.clear();
    return true;
  }
  if (text.size() != 7 || text[0] != '#') {
    return false;
  }
  std::string normal = "#";
  for (const char digit : text.substr(1)) {
    if (digit >= 'a' && digit <= 'f') {
      // In ASCII a small letter is 32 above its capital: 'a' is 97 and 'A' is 65.
      normal += static_cast<char>(digit - 32);
    } else if ((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F')) {
      normal += digit;
    } else {
      return false;
    }
  }
  code = std::move(normal);
  return true;
}

std::string CrLfLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char byte = text[at];
    if (byte == '\r' || byte == '\n') {
      out += "\r\n";
      // Skips the LF of a pair so that it counts as one break: "a\r\nb\nc" becomes "a\r\nb\r\nc".
      // An LF followed by a CR is two breaks.
      if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        ++at;
      }
    } else {
      out += byte;
    }
  }
  return out;
}

std::vector<ListingEntry> ParseListings(std::string_view text, bool* severalListings) {
  const json::Value document = json::Parse(text);
  std::vector<ListingEntry> entries;
  // An empty array gives no entries and is no error here.
  if (document.kind() == json::Kind::kArray) {
    for (const json::Value& item : document.items()) {
      entries.push_back(EntryOf(text, item));
    }
  } else if (document.kind() == json::Kind::kObject) {
    entries.push_back(EntryOf(text, document));
  } else {
    Fail(text, document, "this is not a Bidquill listing: a listing file holds a JSON object");
  }
  // Set only on success, and by the form of the document, not the count: an array of one listing
  // is also "several".
  if (severalListings != nullptr) {
    *severalListings = document.kind() == json::Kind::kArray;
  }
  return entries;
}

ListingEntry ParseListing(std::string_view text) {
  bool several = false;
  std::vector<ListingEntry> entries = ParseListings(text, &several);
  if (several) {
    // Only white space or a byte-order mark can stand before the array, so the first '[' in the
    // text is where it begins.
    throw json::Error(json::PositionAt(text, text.find('[')), "this file holds a list of " +
                                                                  std::to_string(entries.size()) +
                                                                  " listings, not one listing");
  }
  // A document that is not an array has given exactly one entry by now, so front() exists.
  return std::move(entries.front());
}

// The value of a field of the record as a listing file writes it.
json::Value FieldValue(const TListing& listing, const ListingField& field) {
  switch (field.kind) {
    case FieldKind::kSwitch:
      return json::Value::Boolean(listing.*field.flag);
    case FieldKind::kLinks: {
      std::vector<json::Value> links;
      for (const std::string& link : listing.PictureLinks) {
        links.push_back(String(link));
      }
      return json::Value::Array(std::move(links));
    }
    // Covers the kinds held as text, whose `text` member pointer is set. A new kind without one
    // needs a case of its own, or this would go through a null member pointer.
    default:
      return String(listing.*field.text);
  }
}

std::string ListingFileText(const ListingEntry& entry) {
  const TListing& listing = entry.listing;
  std::vector<json::Member> members = {
      {kVersionName, json::Value::Number(std::to_string(kListingFileVersion))}};
  for (const ListingField& field : kListingFields) {
    members.emplace_back(field.name, FieldValue(listing, field));
  }
  // These names must differ from "Version" and the record's names, which EntryOf sees to; a
  // repeated name could not be read again.
  std::copy(entry.otherFields.begin(), entry.otherFields.end(), std::back_inserter(members));
  return json::Write(json::Value::Object(std::move(members)));
}

ListingEntry ReadListingFile(const std::filesystem::path& file) {
  std::string text;
  const os::Status status = os::ReadWholeFile(file, text);
  if (!status.ok) {
    throw FileFailure(FileAction::kOpen, file, status.reason);
  }
  try {
    return ParseListing(text);
  } catch (const json::Error& error) {
    // json::Error knows the place in the text but not the file; the new error carries both and can
    // be caught as a FileError.
    throw ListingFileError(file, error);
  }
}

void SaveListingFile(const std::filesystem::path& file, const ListingEntry& entry) {
  // The whole text is made before WritePageFile is called, so an exception while making it leaves
  // the old file untouched.
  WritePageFile(file, ListingFileText(entry));
}

}  // namespace bidquill
