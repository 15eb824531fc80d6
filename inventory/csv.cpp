#include "inventory/csv.h"

#include <array>
#include <initializer_list>

#include "check/page_encoding.h"
#include "inventory/json.h"
#include "inventory/utf8.h"

namespace bidquill {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The first of ',', ';' and tab that the first line holds outside quotes; ',' when none.
char Separator(std::string_view text) {
  bool quoted = false;
  bool semicolon = false;
  bool tab = false;
  for (const char byte : text) {
    if (byte == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (byte == ',') {
        return ',';
      }
      if (byte == '\r' || byte == '\n') {
        break;
      }
      semicolon = semicolon || byte == ';';
      tab = tab || byte == '\t';
    }
  }
  return semicolon ? ';' : tab ? '\t' : ',';
}

// The bytes a scan of the text stops at, looked up by byte: a large table is scanned byte by byte
// once, and most of its bytes are none of them.
class StopBytes {
 public:
  StopBytes(std::initializer_list<char> bytes) {
    for (const char byte : bytes) {
      stops_[static_cast<unsigned char>(byte)] = true;
    }
  }
  // The place of the first stop byte from `at` on, or the text's size when there is none.
  std::size_t Next(std::string_view text, std::size_t at) const {
    while (at < text.size() && !stops_[static_cast<unsigned char>(text[at])]) {
      ++at;
    }
    return at;
  }

 private:
  std::array<bool, 256> stops_{};
};

}  // namespace

std::string_view TableText(std::string_view bytes, std::string& converted) {
  if (bytes.starts_with(kUtf8Mark)) {
    bytes.remove_prefix(kUtf8Mark.size());
    if (IsValidUtf8(bytes)) {
      return bytes;
    }
    converted = ValidUtf8(bytes);
    return converted;
  }
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
      bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    throw json::Error({},
                      "the table is saved as UTF-16 or UTF-32 text; save it as CSV (UTF-8 or the "
                      "Windows code page)");
  }
  if (IsValidUtf8(bytes)) {
    return bytes;
  }
  converted = Windows1252ToUtf8(bytes);
  return converted;
}

CsvTable ParseCsv(std::string_view text) {
  const char separator = Separator(text);
  const StopBytes quotedStops = {'"', '\r', '\n'};
  const StopBytes plainStops = {'"', '\r', '\n', separator};
  CsvTable table;
  std::vector<CsvRecord>& records = table.records;
  std::size_t at = 0;
  std::size_t line = 1;
  std::size_t lineStart = 0;
  // The column of a byte of the current line, for messages.
  const auto fail = [&](std::size_t offset, const std::string& problem) {
    json::Position where = json::PositionAt(text.substr(lineStart), offset - lineStart);
    where.line += line - 1;
    throw json::Error(where, problem);
  };
  const auto newLine = [&](std::size_t next) {
    ++line;
    lineStart = next;
  };
  // The text of a quoted cell beginning at `at`, which is left after the closing quote.
  const auto quotedCell = [&]() -> std::string_view {
    const std::size_t quoteAt = at;
    const std::size_t quoteLine = line;
    const std::size_t quoteLineStart = lineStart;
    const std::size_t start = ++at;
    bool doubled = false;
    for (;;) {
      at = quotedStops.Next(text, at);
      if (at == text.size()) {
        line = quoteLine;
        lineStart = quoteLineStart;
        fail(quoteAt, "the quote that begins this cell is never closed");
      }
      if (text[at] == '"') {
        if (at + 1 < text.size() && text[at + 1] == '"') {
          doubled = true;
          at += 2;
          continue;
        }
        break;
      }
      // A line break inside the quotes belongs to the cell.
      at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
      newLine(at);
    }
    const std::string_view cell = text.substr(start, at++ - start);
    if (!doubled) {
      return cell;
    }
    std::string& single = table.unquoted.emplace_back();
    for (std::size_t from = 0; from < cell.size(); ++from) {
      single += cell[from];
      from += cell[from] == '"' ? 1 : 0;
    }
    return single;
  };
  while (at < text.size()) {
    CsvRecord record;
    record.line = line;
    // Most records have as many cells as the header.
    record.cells.reserve(records.empty() ? 0 : records.front().cells.size());
    for (;;) {
      if (at < text.size() && text[at] == '"') {
        record.cells.push_back(quotedCell());
        if (at < text.size() && text[at] != separator && text[at] != '\r' && text[at] != '\n') {
          fail(at,
               "text after the closing quote of a cell (a quote inside a cell is written "
               "twice)");
        }
      } else {
        const std::size_t start = at;
        at = plainStops.Next(text, at);
        if (at < text.size() && text[at] == '"') {
          fail(at,
               "a quote inside a cell that does not begin with one (such a cell is written "
               "in quotes, with the quote written twice)");
        }
        record.cells.push_back(text.substr(start, at - start));
      }
      if (at < text.size() && text[at] == separator) {
        ++at;
        continue;
      }
      break;
    }
    if (at < text.size()) {
      at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
      newLine(at);
    }
    records.push_back(std::move(record));
  }
  return table;
}

}  // namespace bidquill
