#pragma once

// The listings of a batch: the rows of a CSV table, or the listings of a listing file.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listing.h"

namespace bidquill {

struct TableRow {
  std::size_t row = 0;  // 1 for the first listing (the row under the header)
  // The UTF-8 text of the column the page's file name is taken from; empty when none was asked
  // for or the cell is empty.
  std::string name;
  // What is wrong with the row's values, when anything is; such a row gives no page.
  std::string errorField;
  std::string error;
};

// The listings of a batch. A row's listing is made when it is asked for, into a listing the
// caller keeps: a large table is not copied into thousands of listings before the first page can
// be built, and a thread that builds one page after another uses the same memory for each.
class ListingTable {
 public:
  // Where the values of the rows are kept.
  class Source;

  ListingTable() = default;
  explicit ListingTable(std::shared_ptr<const Source> source);

  std::vector<TableRow> rows;
  // Columns of the header that are no field of the listing (nor the name column): not used.
  std::vector<std::string> unusedColumns;

  // Puts the values of rows[index] into `listing`, in place of everything it held. Safe to call
  // from several threads at once, each with a listing of its own.
  void Fill(std::size_t index, TListing& listing) const;
  // The listing of rows[index].
  TListing Listing(std::size_t index) const;

 private:
  std::shared_ptr<const Source> source_;
};

// The listings of a CSV table (see TableText and ParseCsv). The header row names the
// columns with the listing record's field names (see kListingFields; case and surrounding
// spaces do not matter). The picture links are either one column PictureLinks, one link per line
// of the cell, or numbered columns PictureLinks1, PictureLinks2, ... in the order of their
// numbers; empty lines and empty cells give no link. UseBackgroundImage and ShowImage take
// true/false, yes/no, 1/0, x or an empty cell (false). Colour codes are empty or "#" and six
// hexadecimal digits. Line breaks inside a Description cell become CR LF pairs. Rows whose cells
// are all empty are left out (their numbers are not reused). `nameColumn`, when not empty, names
// the column the file names come from: any column of the header. The table keeps the bytes: every
// row's values are checked here, and made into a listing by Fill.
//
// Throws json::Error for a damaged table, one without a known field in its header, or a
// `nameColumn` the header does not have.
ListingTable ListingsFromCsv(std::string bytes, const std::string& nameColumn);

// The listings of a listing file (one listing, or a JSON array of them). `nameColumn` names a
// field of the listings, known or not, whose text (or number) is the file name. Throws
// json::Error as ParseListings does.
ListingTable ListingsFromJson(std::string_view bytes, const std::string& nameColumn);

}  // namespace bidquill
