#include "inventory/listing_table.h"

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "inventory/ascii_case.h"
#include "inventory/csv.h"
#include "inventory/json.h"
#include "inventory/listing_file.h"
#include "inventory/system_text.h"

namespace bidquill {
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

std::vector<std::string_view> LinesOf(std::string_view cell) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at <= cell.size()) {
    const std::size_t end = std::min(cell.find_first_of("\r\n", at), cell.size());
    if (end > at) {
      lines.push_back(cell.substr(at, end - at));
    }
    at = end + 1;
  }
  return lines;
}

// Puts a cell into a field of the listing other than the picture links. Returns false, with the
// problem, when the cell is no value of the field.
bool SetField(TListing& listing, const ListingField& field, std::string_view cell,
              std::string& problem) {
  const auto color = [&](std::string& code) {
    if (!NormalColorCode(Trimmed(cell), code)) {
      problem = "\"" + std::string(cell) +
                "\" is not a colour code: empty or \"#\" and six hexadecimal digits";
      return false;
    }
    return true;
  };
  const auto truth = [&](bool& value) {
    if (!Truth(cell, value)) {
      problem = "\"" + std::string(cell) +
                "\" is neither true nor false (true/false, yes/no, 1/0, x or empty)";
      return false;
    }
    return true;
  };
  const auto text = [&] { return SystemTextFromUtf8(cell); };
  switch (field.kind) {
    case FieldKind::kText:
      listing.*field.text = text();
      break;
    case FieldKind::kLines:
      listing.*field.text = CrLfLineBreaks(text());
      break;
    case FieldKind::kColorCode:
      return color(listing.*field.text);
    case FieldKind::kSwitch:
      return truth(listing.*field.flag);
    case FieldKind::kLinks:
      break;  // read by the columns of the links
  }
  return true;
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

// The listing of the record under the header numbered `number`; nothing for a row whose cells are
// all empty.
std::optional<TableRow> RowOf(const CsvRecord& record, std::size_t number, const Columns& columns) {
  const bool blank = std::all_of(record.cells.begin(), record.cells.end(),
                                 [](std::string_view cell) { return cell.empty(); });
  if (blank) {
    return std::nullopt;
  }
  TableRow row;
  row.row = number;
  const auto cell = [&](std::size_t column) {
    return column < record.cells.size() ? record.cells[column] : std::string_view();
  };
  for (std::size_t column = columns.fields.size(); column < record.cells.size(); ++column) {
    if (!record.cells[column].empty() && row.error.empty()) {
      row.error = "the row has " + std::to_string(record.cells.size()) +
                  " cells, but the header names only " + std::to_string(columns.fields.size()) +
                  " columns";
    }
  }
  if (columns.name) {
    row.name = cell(*columns.name);
  }
  for (std::size_t column = 0; column < columns.fields.size() && row.error.empty(); ++column) {
    const ListingField* field = columns.fields[column];
    if (field == nullptr) {
      continue;
    }
    std::string problem;
    if (!SetField(row.listing, *field, cell(column), problem)) {
      row.errorField = field->name;
      row.error = problem;
    }
  }
  if (columns.pictureList) {
    for (const std::string_view link : LinesOf(cell(*columns.pictureList))) {
      row.listing.PictureLinks.push_back(SystemTextFromUtf8(link));
    }
  }
  for (const auto& [number, column] : columns.pictureNumbers) {
    if (!cell(column).empty()) {
      row.listing.PictureLinks.push_back(SystemTextFromUtf8(cell(column)));
    }
  }
  return row;
}

// Below this many rows a table is made on one thread.
constexpr std::size_t kRowsPerThread = 1000;

// The rows of the records under the header (records[0]), in order. A large table is made on
// several threads at once, each filling the places of a stretch of the records: checking and
// copying the values takes longer than splitting the text into cells.
std::vector<TableRow> RowsOf(const std::vector<CsvRecord>& records, const Columns& columns) {
  const std::size_t count = records.size() - 1;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), count / kRowsPerThread), 1, 64);
  std::vector<TableRow> rows(count);
  std::vector<char> blank(count, 0);
  const auto make = [&](std::size_t stretch) {
    const std::size_t begin = count * stretch / threads;
    const std::size_t end = count * (stretch + 1) / threads;
    for (std::size_t place = begin; place < end; ++place) {
      if (std::optional<TableRow> row = RowOf(records[place + 1], place + 1, columns)) {
        rows[place] = std::move(*row);
      } else {
        blank[place] = 1;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t stretch = 1; stretch < threads; ++stretch) {
      helpers.emplace_back(make, stretch);
    }
    make(0);
  }
  // The blank rows' places go.
  std::size_t kept = 0;
  for (std::size_t place = 0; place < count; ++place) {
    if (blank[place] == 0) {
      if (kept != place) {
        rows[kept] = std::move(rows[place]);
      }
      ++kept;
    }
  }
  rows.resize(kept);
  return rows;
}

}  // namespace

ListingTable ListingsFromCsv(std::string_view bytes, const std::string& nameColumn) {
  std::string converted;
  const CsvTable csv = ParseCsv(TableText(bytes, converted));
  const std::vector<CsvRecord>& records = csv.records;
  if (records.empty()) {
    throw json::Error({}, "the table is empty: it has no header row");
  }
  const Columns columns = ReadHeader(records.front(), nameColumn);
  ListingTable table;
  table.unusedColumns = columns.unused;
  table.rows = RowsOf(records, columns);
  return table;
}

ListingTable ListingsFromJson(std::string_view bytes, const std::string& nameColumn) {
  std::vector<ListingEntry> entries = ParseListings(bytes);
  ListingTable table;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    TableRow row;
    row.row = index + 1;
    row.listing = std::move(entries[index].listing);
    if (!nameColumn.empty()) {
      for (const auto& [name, value] : entries[index].otherFields) {
        if (name == nameColumn &&
            (value.kind() == json::Kind::kString || value.kind() == json::Kind::kNumber)) {
          row.name = value.text();
        }
      }
      const TListing& l = row.listing;
      const std::pair<const char*, const std::string*> texts[] = {
          {"ItemName", &l.ItemName},       {"Shipping", &l.Shipping},
          {"Condition", &l.Condition},     {"EMailAddress", &l.EMailAddress},
          {"AuctionsUrl", &l.AuctionsUrl}, {"ImageUrl", &l.ImageUrl}};
      for (const auto& [field, value] : texts) {
        if (nameColumn == field) {
          row.name = Utf8FromSystemText(*value);
        }
      }
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace bidquill
