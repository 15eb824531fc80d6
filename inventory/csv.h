#pragma once

// Tables of listings as spreadsheets save them: CSV (RFC 4180).

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace bidquill {

// A table file's bytes as UTF-8 text: a UTF-8 byte-order mark is dropped, text that is UTF-8 is
// taken as it is, and anything else is read as Windows-1252, the code page spreadsheets save
// "CSV" in on western Windows systems. The text is a view of `bytes` where they are UTF-8
// already, else of `converted`, which then holds them converted. Throws json::Error for a UTF-16
// or UTF-32 file, whose byte-order mark says so.
std::string_view TableText(std::string_view bytes, std::string& converted);

struct CsvRecord {
  std::size_t line = 1;  // where the record begins
  // Views of the text parsed, or of CsvTable::unquoted for a cell that held quotes written twice.
  std::vector<std::string_view> cells;
};

struct CsvTable {
  std::vector<CsvRecord> records;
  // The cells that held quotes written twice, with each made single. Their places stay put.
  std::deque<std::string> unquoted;
};

// The records of CSV text. Cells are separated by commas, or by semicolons or tabs when the first
// line holds none of the earlier ones outside quotes (as spreadsheets in some countries save CSV).
// A cell in double quotes may hold separators, line breaks and quotes written twice; a record
// ends at a line break outside quotes (CR LF, LF or CR). A line break at the end of the text ends
// the last record. Throws json::Error, naming the line and column, for a quote that is never
// closed, text after a closing quote, or a quote inside a cell that does not begin with one.
// The cells are views of `text`, which must outlive them, wherever it holds them as they are.
CsvTable ParseCsv(std::string_view text);

}  // namespace bidquill
