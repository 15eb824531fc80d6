#include "inventory/listing_table.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "inventory/ascii_case.h"
#include "inventory/csv.h"
#include "inventory/json.h"
#include "inventory/listing_file.h"
#include "inventory/system_text.h"

namespace bidquill {

class ListingTable::Source {
 public:
  virtual ~Source() = default;
  // The listing of the row numbered `row` into `listing`, in place of all it held.
  virtual void Fill(std::size_t row, TListing& listing) const = 0;
};

namespace {

constexpr std::string_view kPictureLinks = "PictureLinks";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The number of a column PictureLinks<number> (from 1), or nothing.
std::optional<std::size_t> PictureColumnNumber(std::string_view lowerName) {
  const std::string prefix = AsciiLowered(kPictureLinks);
  if (!lowerName.starts_with(prefix) || lowerName.size() == prefix.size() ||
      lowerName.size() > prefix.size() + 6) {
    return std::nullopt;
  }
  std::size_t number = 0;
  for (const char digit : lowerName.substr(prefix.size())) {
    if (digit < '0' || digit > '9') {
      return std::nullopt;
    }
    number = number * 10 + static_cast<std::size_t>(digit - '0');
  }
  if (number == 0) {
    return std::nullopt;
  }
  return number;
}

struct RowError {
  std::string field;
  std::string message;
};

bool Truth(std::string_view cell, bool& value) {
  const std::string lower = AsciiLowered(Trimmed(cell));
  if (lower.empty() || lower == "false" || lower == "no" || lower == "0") {
    value = false;
    return true;
  }
  if (lower == "true" || lower == "yes" || lower == "1" || lower == "x") {
    value = true;
    return true;
  }
  return false;
}

// The place of the first CR or LF from `at` on, or the text's size. (A plain loop: the cells are
// short, and find_first_of looks up every byte in the set with a call of its own.)
std::size_t LineBreakFrom(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
    ++at;
  }
  return at;
}

// Calls `use` with each line of the cell that is not empty, in order.
template <typename Use>
void ForEachLine(std::string_view cell, Use use) {
  std::size_t at = 0;
  while (at <= cell.size()) {
    const std::size_t end = LineBreakFrom(cell, at);
    if (end > at) {
      use(cell.substr(at, end - at));
    }
    at = end + 1;
  }
}

// What is wrong with a cell as the value of a field; empty when it is a value of the field.
std::string CellProblem(const ListingField& field, std::string_view cell) {
  switch (field.kind) {
    case FieldKind::kColorCode:
      if (std::string code; !NormalColorCode(Trimmed(cell), code)) {
        return "\"" + std::string(cell) +
               "\" is not a colour code: empty or \"#\" and six hexadecimal digits";
      }
      break;
    case FieldKind::kSwitch:
      if (bool value = false; !Truth(cell, value)) {
        return "\"" + std::string(cell) +
               "\" is neither true nor false (true/false, yes/no, 1/0, x or empty)";
      }
      break;
    case FieldKind::kText:
    case FieldKind::kLines:
    case FieldKind::kLinks:
      break;
  }
  return {};
}

// Whether the text holds a line break other than CR LF.
bool HasLoneLineBreak(std::string_view text) {
  for (std::size_t at = LineBreakFrom(text, 0); at < text.size();
       at = LineBreakFrom(text, at + 1)) {
    if (text[at] == '\n' || at + 1 == text.size() || text[at + 1] != '\n') {
      return true;
    }
    ++at;  // past the LF of the pair
  }
  return false;
}

// Puts a cell, which CellProblem found to be a value of the field, into a field of the listing
// other than the picture links.
void PutField(TListing& listing, const ListingField& field, std::string_view cell) {
  switch (field.kind) {
    case FieldKind::kText:
      AssignSystemText(listing.*field.text, cell);
      break;
    case FieldKind::kLines: {
      std::string& text = listing.*field.text;
      AssignSystemText(text, cell);
      if (HasLoneLineBreak(text)) {
        text = CrLfLineBreaks(text);
      }
      break;
    }
    case FieldKind::kColorCode:
      NormalColorCode(Trimmed(cell), listing.*field.text);
      break;
    case FieldKind::kSwitch:
      Truth(cell, listing.*field.flag);
      break;
    case FieldKind::kLinks:
      break;  // read by the columns of the links
  }
}

// Empties every field of the listing but the picture links, keeping the memory of its texts.
void ClearListing(TListing& listing) {
  for (const ListingField& field : kListingFields) {
    if (field.text != nullptr) {
      (listing.*field.text).clear();
    }
    if (field.flag != nullptr) {
      listing.*field.flag = false;
    }
  }
}

// What each column of the header is.
struct Columns {
  std::vector<const ListingField*> fields;  // per column: its field, or none
  std::optional<std::size_t> pictureList;
  std::map<std::size_t, std::size_t> pictureNumbers;  // number -> column
  std::optional<std::size_t> name;
  std::vector<std::string> unused;
};

Columns ReadHeader(const CsvRecord& header, const std::string& nameColumn) {
  Columns columns;
  columns.fields.resize(header.cells.size());
  std::map<std::string, std::size_t> seen;
  bool anyField = false;
  const auto fail = [&](const std::string& problem) {
    throw json::Error({header.line, 1}, "the header row " + problem);
  };
  for (std::size_t column = 0; column < header.cells.size(); ++column) {
    const std::string_view name = Trimmed(header.cells[column]);
    const std::string lower = AsciiLowered(name);
    if (!lower.empty() && !seen.emplace(lower, column).second) {
      fail("names the column \"" + std::string(name) + "\" twice");
    }
    if (!nameColumn.empty() && lower == AsciiLowered(Trimmed(nameColumn))) {
      columns.name = column;
    }
    bool known = false;
    for (const ListingField& field : kListingFields) {
      if (lower == AsciiLowered(field.name)) {
        known = true;
        if (field.kind == FieldKind::kLinks) {
          columns.pictureList = column;
        } else {
          columns.fields[column] = &field;
        }
      }
    }
    if (const auto number = PictureColumnNumber(lower)) {
      known = true;
      columns.pictureNumbers[*number] = column;
    }
    anyField = anyField || known;
    if (!known && columns.name != column) {
      columns.unused.emplace_back(name);
    }
  }
  if (!anyField) {
    fail(
        "names no field of a listing (ItemName, Description, ... as in the README); the first "
        "row of the table must be its header");
  }
  if (columns.pictureList && !columns.pictureNumbers.empty()) {
    fail("has both a PictureLinks column and numbered PictureLinks columns; use one or the other");
  }
  if (!nameColumn.empty() && !columns.name) {
    throw json::Error({header.line, 1}, "the header row has no column \"" + nameColumn +
                                            "\" to take the file names from");
  }
  return columns;
}

// The cell of a column, empty where the record ends before it.
std::string_view CellOf(const CsvRecord& record, std::size_t column) {
  return column < record.cells.size() ? record.cells[column] : std::string_view();
}

// The row of the record under the header numbered `number`, its values checked but not yet made
// into a listing; nothing for a row whose cells are all empty.
std::optional<TableRow> RowOf(const CsvRecord& record, std::size_t number, const Columns& columns) {
  const bool blank = std::all_of(record.cells.begin(), record.cells.end(),
                                 [](std::string_view cell) { return cell.empty(); });
  if (blank) {
    return std::nullopt;
  }
  TableRow row;
  row.row = number;
  for (std::size_t column = columns.fields.size(); column < record.cells.size(); ++column) {
    if (!record.cells[column].empty() && row.error.empty()) {
      row.error = "the row has " + std::to_string(record.cells.size()) +
                  " cells, but the header names only " + std::to_string(columns.fields.size()) +
                  " columns";
    }
  }
  if (columns.name) {
    row.name = CellOf(record, *columns.name);
  }
  for (std::size_t column = 0; column < columns.fields.size() && row.error.empty(); ++column) {
    if (const ListingField* field = columns.fields[column]) {
      row.error = CellProblem(*field, CellOf(record, column));
      if (!row.error.empty()) {
        row.errorField = field->name;
      }
    }
  }
  return row;
}

// The picture links of the record into `links`, whose texts' memory is used again.
void PutLinks(const CsvRecord& record, const Columns& columns, std::vector<std::string>& links) {
  std::size_t count = 0;
  const auto add = [&](std::string_view link) {
    if (count == links.size()) {
      links.emplace_back();
    }
    AssignSystemText(links[count++], link);
  };
  if (columns.pictureList) {
    ForEachLine(CellOf(record, *columns.pictureList), add);
  }
  for (const auto& [number, column] : columns.pictureNumbers) {
    if (const std::string_view link = CellOf(record, column); !link.empty()) {
      add(link);
    }
  }
  links.resize(count);
}

// Puts the values of a record that RowOf found well into the listing, in place of all it held.
void FillListing(const CsvRecord& record, const Columns& columns, TListing& listing) {
  ClearListing(listing);
  for (std::size_t column = 0; column < columns.fields.size(); ++column) {
    if (const ListingField* field = columns.fields[column]) {
      PutField(listing, *field, CellOf(record, column));
    }
  }
  PutLinks(record, columns, listing.PictureLinks);
}

// The rows of the records under the header (records[0]), in order, without the blank ones.
std::vector<TableRow> RowsOf(const std::vector<CsvRecord>& records, const Columns& columns) {
  std::vector<TableRow> rows;
  rows.reserve(records.size() - 1);
  for (std::size_t number = 1; number < records.size(); ++number) {
    if (std::optional<TableRow> row = RowOf(records[number], number, columns)) {
      rows.push_back(std::move(*row));
    }
  }
  return rows;
}

// The file name text a listing file's listing gives for the field `nameColumn`, known or not.
std::string NameOf(const ListingEntry& entry, const std::string& nameColumn) {
  std::string name;
  for (const auto& [field, value] : entry.otherFields) {
    if (field == nameColumn &&
        (value.kind() == json::Kind::kString || value.kind() == json::Kind::kNumber)) {
      name = value.text();
    }
  }
  const TListing& l = entry.listing;
  const std::pair<const char*, const std::string*> texts[] = {
      {"ItemName", &l.ItemName},       {"Shipping", &l.Shipping},
      {"Condition", &l.Condition},     {"EMailAddress", &l.EMailAddress},
      {"AuctionsUrl", &l.AuctionsUrl}, {"ImageUrl", &l.ImageUrl}};
  for (const auto& [field, value] : texts) {
    if (nameColumn == field) {
      name = Utf8FromSystemText(*value);
    }
  }
  return name;
}

// A CSV table's text and records; row number n is record n, under the header.
struct CsvSource final : ListingTable::Source {
  explicit CsvSource(std::string tableBytes) : bytes(std::move(tableBytes)) {}
  void Fill(std::size_t row, TListing& listing) const override {
    FillListing(csv.records[row], columns, listing);
  }
  std::string bytes;      // as read
  std::string converted;  // the text, when the bytes are not UTF-8 as they are
  CsvTable csv;           // views of `bytes` or `converted`
  Columns columns;
};

// The listings of a listing file; row number n is listings[n - 1].
struct JsonSource final : ListingTable::Source {
  void Fill(std::size_t row, TListing& listing) const override { listing = listings[row - 1]; }
  std::vector<TListing> listings;
};

}  // namespace

ListingTable::ListingTable(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

void ListingTable::Fill(std::size_t index, TListing& listing) const {
  source_->Fill(rows[index].row, listing);
}

TListing ListingTable::Listing(std::size_t index) const {
  TListing listing;
  Fill(index, listing);
  return listing;
}

ListingTable ListingsFromCsv(std::string bytes, const std::string& nameColumn) {
  auto source = std::make_shared<CsvSource>(std::move(bytes));
  source->csv = ParseCsv(TableText(source->bytes, source->converted));
  const std::vector<CsvRecord>& records = source->csv.records;
  if (records.empty()) {
    throw json::Error({}, "the table is empty: it has no header row");
  }
  source->columns = ReadHeader(records.front(), nameColumn);
  ListingTable table(source);
  table.unusedColumns = source->columns.unused;
  table.rows = RowsOf(records, source->columns);
  return table;
}

ListingTable ListingsFromJson(std::string_view bytes, const std::string& nameColumn) {
  std::vector<ListingEntry> entries = ParseListings(bytes);
  auto source = std::make_shared<JsonSource>();
  ListingTable table(source);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    TableRow row;
    row.row = index + 1;
    if (!nameColumn.empty()) {
      row.name = NameOf(entries[index], nameColumn);
    }
    source->listings.push_back(std::move(entries[index].listing));
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace bidquill
