/*
 * Checks the way from table text to page files: TableText turns a spreadsheet's bytes into UTF-8,
 * ParseCsv splits text into records, ListingsFromCsv and ListingsFromJson build a ListingTable,
 * and PageFileNames gives its rows file names. A problem with the table as a whole is expected as
 * a thrown json::Error, while a wrong value in one row is expected as text in that row's error, so
 * the other rows stay usable. Rows are reached by index from 0, but each also keeps a row number
 * counted from 1 that includes blank rows. Tests built as lists of cases use SCOPED_TRACE to tell
 * which case failed.
 */
#include "inventory/listing_table.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "inventory/csv.h"
#include "inventory/json.h"
#include "inventory/page_names.h"

namespace bidquill {
namespace {

using Cells = std::vector<std::vector<std::string>>;

Cells CellsOf(std::string_view text) {
  Cells cells;
  // Binding the loop to a member of the returned temporary keeps the whole temporary alive until
  // the loop ends; the cells are copied into strings so that the result outlives it.
  for (const CsvRecord& record : ParseCsv(text).records) {
    cells.emplace_back(record.cells.begin(), record.cells.end());
  }
  return cells;
}

TEST(CsvTest, QuotesSeparatorsAndLineBreaks) {
  // The first line alone decides the separator. In "a;b\n\"1,5\";2" it has no comma, so semicolons
  // split, and the comma in the quoted "1,5" below stays part of its cell.
  const struct {
    const char* what;
    std::string text;
    Cells cells;
  } cases[] = {
      {"plain", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"LF and no final break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"old Mac breaks", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
      {"empty cells", "a,,\n,,", {{"a", "", ""}, {"", "", ""}}},
      {"quoted separator and doubled quote",
       "\"x, y\",\"say \"\"hi\"\"\"\n",
       {{"x, y", "say \"hi\""}}},
      {"line breaks inside quotes are kept",
       "\"one\r\ntwo\nthree\",b\r\nc,d",
       {{"one\r\ntwo\nthree", "b"}, {"c", "d"}}},
      {"empty quoted cell", "\"\",x", {{"", "x"}}},
      {"semicolons when the first line has no comma", "a;b\n\"1,5\";2", {{"a", "b"}, {"1,5", "2"}}},
      {"tabs", "a\tb\n1\t2", {{"a", "b"}, {"1", "2"}}},
      {"a comma wins over semicolons", "a;b,c\n", {{"a;b", "c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CellsOf(c.text), c.cells);
  }
}

TEST(CsvTest, DamagedTableIsRefusedWithItsPlace) {
  const struct {
    const char* what;
    std::string text;
    json::Position where;
  } cases[] = {
      {"quote never closed", "a,b\n1,\"two\nthree", {2, 3}},
      {"text after a closing quote", "a,b\n\"x\"y,2", {2, 4}},
      {"quote inside a plain cell", "a,b\nx\"y\",2", {2, 2}},
      {"column counts characters", "a,b\r\nä\"", {2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParseCsv(c.text);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const json::Error& error) {
      EXPECT_EQ(error.where(), c.where) << error.what();
    }
  }
}

TEST(CsvTest, EncodingsSpreadsheetsSaveIn) {
  const auto text = [](const std::string& bytes) {
    std::string converted;
    // The result may refer to `converted`, which ends with this call, so it is copied before
    // returning.
    return std::string(TableText(bytes, converted));
  };
  const std::string utf8 = "ItemName\nCafé – 5 €\n";
  EXPECT_EQ(text(utf8), utf8);
  EXPECT_EQ(text("\xEF\xBB\xBF" + utf8), utf8);
  // Windows-1252: é is E9, the en dash 96 and the euro sign 80.
  EXPECT_EQ(text("ItemName\nCaf\xE9 \x96 5 \x80\n"), utf8);
  // FF FE is the byte order mark of little-endian UTF-16, which is refused rather than converted.
  // The length is given because the text holds a zero byte, where a plain C string would end.
  EXPECT_THROW(text(std::string("\xFF\xFEI\0", 4)), json::Error);
}

// Header cells match field names without regard to case, outer spaces or a leading byte order
// mark, so " itemname " fills ItemName.
TEST(ListingTableTest, HeaderNamesTheFields) {
  const ListingTable table = ListingsFromCsv(
      "\xEF\xBB\xBF itemname ,Description,PictureLinks,ShowImage,UseBackgroundImage,BgColorCode,"
      "Notes,TemplatePath\r\n"
      "Lamp,\"line 1\nline 2\r\nline 3\",\"a.jpg\r\n\r\nb.jpg\n\",Yes,0,#ff00aa,n,t.html\r\n"
      "Clock,,,,,,,\r\n",
      "");
  // Fatal on a mismatch, because the lines below index into the rows.
  ASSERT_EQ(table.rows.size(), 2u);
  const TListing lamp = table.Listing(0);
  EXPECT_EQ(table.rows[0].row, 1u);
  EXPECT_EQ(lamp.ItemName, "Lamp");
  // The cell mixes "\n" and "\r\n"; the listing gets "\r\n" for both.
  EXPECT_EQ(lamp.Description, "line 1\r\nline 2\r\nline 3");
  // One cell holds a link per line; the blank line and the final break add no empty links.
  EXPECT_EQ(lamp.PictureLinks, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_TRUE(lamp.ShowImage);
  EXPECT_FALSE(lamp.UseBackgroundImage);
  EXPECT_EQ(lamp.BgColorCode, "#FF00AA");
  EXPECT_EQ(lamp.TemplatePath, "t.html");
  EXPECT_EQ(table.Listing(1).ItemName, "Clock");
  EXPECT_TRUE(table.Listing(1).PictureLinks.empty());
  // A column that matches no field is listed here and does not stop the table from being read.
  EXPECT_EQ(table.unusedColumns, std::vector<std::string>{"Notes"});
}

TEST(ListingTableTest, NumberedPictureColumnsGoInTheirNumbersOrder) {
  const ListingTable table = ListingsFromCsv(
      "ItemName,PictureLinks10,PictureLinks2,PictureLinks1\n"
      "a,ten.jpg,,one.jpg\n",
      "");
  ASSERT_EQ(table.rows.size(), 1u);
  // Columns are taken by number, 1, 2, 10, not in header order or text order, where 10 would come
  // before 2. The empty cell of PictureLinks2 adds no link, so two remain.
  EXPECT_EQ(table.Listing(0).PictureLinks, (std::vector<std::string>{"one.jpg", "ten.jpg"}));
}

TEST(ListingTableTest, RowWithAWrongValueIsMarkedAndTheOthersAreRead) {
  const ListingTable table = ListingsFromCsv(
      "ItemName,ShowImage,TextColorCode\n"
      "a,maybe,\n"
      ",,\n"  // blank: left out, its number not reused
      "c,,red\n"
      "d,x,#000000,extra\n"
      "e,no,#123456\n",
      "");
  // Five data rows less the blank one. The rows at index 0, 1, 2 and 3 carry the numbers 1, 3, 4
  // and 5, so a message can point to the right row of the user's table.
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[0].errorField, "ShowImage");
  EXPECT_NE(table.rows[0].error.find("\"maybe\" is neither true nor false"), std::string::npos);
  EXPECT_EQ(table.rows[1].row, 3u);
  EXPECT_EQ(table.rows[1].errorField, "TextColorCode");
  EXPECT_EQ(table.rows[2].row, 4u);
  // The header has three columns and this row four cells, which marks the row though its first
  // three values are given. A row with too few cells is accepted instead, as "Vase" shows further
  // down.
  EXPECT_NE(table.rows[2].error.find("4 cells"), std::string::npos);
  EXPECT_EQ(table.rows[3].row, 5u);
  EXPECT_TRUE(table.rows[3].error.empty());
  EXPECT_EQ(table.Listing(3).TextColorCode, "#123456");
}

// Every row keeps its place and number across the blank rows left out, and its listing is its
// own when one listing is filled with row after row, as a thread that builds pages fills it.
TEST(ListingTableTest, LargeTableKeepsItsOrder) {
  std::string text = "ItemName\n";
  constexpr int kRows = 5000;
  for (int row = 1; row <= kRows; ++row) {
    // Rows 7, 14 and so on are written as empty lines.
    text += (row % 7 == 0 ? std::string() : "item " + std::to_string(row)) + "\n";
  }
  const ListingTable table = ListingsFromCsv(text, "");
  // 5000 / 7 rounds down to 714 blank rows, which leaves 4286.
  ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(kRows - kRows / 7));
  std::size_t expected = 1;
  TListing listing;
  for (std::size_t index = 0; index < table.rows.size(); ++index) {
    // Steps over a blank row: after row 6 `expected` is 7 and becomes 8. One step is enough, since
    // two multiples of 7 are never neighbours.
    expected += expected % 7 == 0 ? 1 : 0;
    ASSERT_EQ(table.rows[index].row, expected);
    table.Fill(index, listing);
    ASSERT_EQ(listing.ItemName, "item " + std::to_string(expected));
    ++expected;
  }
}

// Every value of a listing, to compare two.
auto ValuesOf(const TListing& l) {
  return std::tie(l.ItemName, l.Description, l.Shipping, l.Condition, l.EMailAddress,
                  l.PictureLinks, l.AuctionsUrl, l.BgColorCode, l.TextColorCode, l.LinkColorCode,
                  l.UseBackgroundImage, l.BackgroundImage, l.ShowImage, l.ImageUrl, l.TemplatePath);
}

// A listing filled with one row after another holds nothing of the rows before: a row with fewer
// links, empty cells or missing trailing cells gets exactly what a fresh listing would.
TEST(ListingTableTest, FilledListingHoldsOnlyItsRowsValues) {
  const std::string header =
      "ItemName,Description,PictureLinks,ShowImage,UseBackgroundImage,BgColorCode,"
      "BackgroundImage,TemplatePath\n";
  const std::string full = "Lamp,\"a\nb\",\"1.jpg\n2.jpg\n3.jpg\",yes,x,#ffffff,p.gif,t.html\n";
  const std::string sparse = "Clock,,one.jpg,,,,,\n";
  const std::string cut = "Vase\n";  // the record ends before the other columns
  // The value only selects the source and labels the trace: empty for the CSV table, anything else
  // for the JSON one.
  for (const std::string& json : {std::string(), std::string(".json")}) {
    SCOPED_TRACE(json);
    // The order matters: the full row comes first so that the sparse and the cut row have
    // something left over to get rid of, and a full row again follows the shortest.
    const ListingTable table = json.empty()
                                   ? ListingsFromCsv(header + full + sparse + cut + full, "")
                                   : ListingsFromJson(
                                         R"([{"Version": 1, "ItemName": "Lamp", "ShowImage": true,
                                             "PictureLinks": ["1.jpg", "2.jpg"]},
                                            {"Version": 1, "ItemName": "Clock"}])",
                                         "");
    // Declared outside the loop so that values of earlier rows could survive in it, while `fresh`
    // starts anew for each row.
    TListing reused;
    for (std::size_t index = 0; index < table.rows.size(); ++index) {
      SCOPED_TRACE(index);
      table.Fill(index, reused);
      const TListing fresh = table.Listing(index);
      EXPECT_TRUE(ValuesOf(reused) == ValuesOf(fresh));
    }
    EXPECT_EQ(table.Listing(1).ItemName, "Clock");
  }
}

TEST(ListingTableTest, TableThatCannotBeReadAtAll) {
  const struct {
    const char* what;
    std::string text;
    std::string nameColumn;
    // A piece of the expected message, searched for inside it, so the rest of the wording may
    // change.
    const char* problem;
  } cases[] = {
      {"empty", "", "", "no header row"},
      {"no header", "Lamp,Brass,12.50\n", "", "names no field of a listing"},
      {"two link forms", "ItemName,PictureLinks,PictureLinks1\n", "", "one or the other"},
      {"same column twice", "ItemName,itemname\n", "", "twice"},
      {"name column missing", "ItemName\na\n", "SKU", "no column \"SKU\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ListingsFromCsv(c.text, c.nameColumn);
      ADD_FAILURE() << "accepted";
    } catch (const json::Error& error) {
      EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.problem();
    }
  }
}

TEST(ListingTableTest, NameColumnOfATableAndOfAListingFile) {
  const ListingTable csv = ListingsFromCsv("sku,ItemName\nA-1,x\n,y\n", "SKU");
  ASSERT_EQ(csv.rows.size(), 2u);
  EXPECT_EQ(csv.rows[0].name, "A-1");
  // An empty cell in the name column gives an empty name, and the row is still kept.
  EXPECT_EQ(csv.rows[1].name, "");
  // "sku" is no field of a listing, but its use as the name column keeps it out of the unused
  // ones.
  EXPECT_TRUE(csv.unusedColumns.empty());
  // A column that is a field too gives both the name and the field.
  const ListingTable byField =
      ListingsFromCsv("ItemName,PictureLinks1\nLamp,a.jpg\n", "PictureLinks1");
  EXPECT_EQ(byField.rows[0].name, "a.jpg");
  EXPECT_EQ(byField.Listing(0).PictureLinks, std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(ListingsFromCsv("ItemName\nLamp\n", "itemname").Listing(0).ItemName, "Lamp");

  const std::string json =
      R"([{"Version": 1, "SKU": 17, "ItemName": "Lamp"}, {"Version": 1, "ItemName": "Clock"}])";
  // The JSON number 17 becomes the text "17".
  EXPECT_EQ(ListingsFromJson(json, "SKU").rows[0].name, "17");
  const ListingTable byName = ListingsFromJson(json, "ItemName");
  EXPECT_EQ(byName.rows[1].name, "Clock");
  EXPECT_EQ(byName.rows[1].row, 2u);
}

// Replacing comes before trimming: "../../etc/passwd" becomes ".._.._etc_passwd" and then loses
// its leading dots. Names that Windows reserves for devices get a "_" at the end, also with an
// extension or in other letter case, while "CONSOLE" merely starts like one and stays. The two
// bytes C2 85 are one control character and become one "_".
TEST(PageNamesTest, UnsafeNamesAreMadeSafeEverywhere) {
  const struct {
    std::string wanted;
    std::string name;
  } cases[] = {
      {"Brass lamp", "Brass lamp"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..", ""},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\nnew", "tab_here_new"},
      {"  trailing dots... ", "trailing dots"},
      {".hidden", "hidden"},
      {"CON", "CON_"},
      {"con.txt", "con.txt_"},
      {"Lpt9", "Lpt9_"},
      {"COM\xC2\xB9", "COM\xC2\xB9_"},
      {"CONSOLE", "CONSOLE"},
      {"nul .x", "nul .x_"},
      {"Öl – Lampe 🦆", "Öl – Lampe 🦆"},
      {"bad \xFF byte", "bad _ byte"},
      {"c1 \xC2\x85 control", "c1 _ control"},
      {std::string(200, 'a'), std::string(kMaxNameBytes, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(SafeFileNamePart(c.wanted), c.name);
  }
  // Cut at a character boundary: 40 three-byte characters fit exactly, a byte more does not.
  std::string euros;
  for (int i = 0; i < 41; ++i) {
    euros += "€";
  }
  const std::string cut = SafeFileNamePart(euros);
  EXPECT_EQ(cut.size(), 120u);
  EXPECT_EQ(cut, euros.substr(0, 120));
  // 1 + 39 * 3 = 118 bytes; a fortieth euro sign would end at byte 121, past the limit of 120.
  EXPECT_EQ(SafeFileNamePart("a" + euros).size(), 118u);
}

TEST(PageNamesTest, NoTwoRowsShareAFile) {
  const std::vector<std::string> wanted = {"Lamp", "lamp", "",    "Lamp-2", "row-3",
                                           "LAMP", "..",   "a/b", "a_b"};
  const std::vector<std::size_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Names are compared without regard to case, and a number is added until the name is free:
  // "LAMP" finds both "Lamp" and "lamp-2" taken and gets "LAMP-3". An empty or emptied name falls
  // back to its row number, and that fallback counts as taken too, so the later "row-3" becomes
  // "row-3-2". "a/b" and "a_b" clash only after cleaning.
  EXPECT_EQ(PageFileNames(wanted, rows),
            (std::vector<std::string>{"Lamp.html", "lamp-2.html", "row-3.html", "Lamp-2-2.html",
                                      "row-3-2.html", "LAMP-3.html", "row-7.html", "a_b.html",
                                      "a_b-2.html"}));
}

}  // namespace
}  // namespace bidquill
