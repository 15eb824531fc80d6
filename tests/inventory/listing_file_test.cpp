/*
 * Checks how listings are written to JSON files and read back. Listings go through ListingFileText
 * or SaveListingFile and return through ParseListing, ParseListings or ReadListingFile, and the
 * tests compare fields, exact text and fields the program does not know. Text that cannot be
 * accepted must be refused with the line and column of the trouble, and the file functions add the
 * path to that. Expected texts are written in UTF-8 here and converted first wherever the listing
 * holds them in the system code page.
 */
#include "inventory/listing_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/os_files.h"
#include "inventory/system_text.h"
#include "support/temp_folder.h"

namespace bidquill {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// Text as the window holds what the seller typed: 8-bit text in the system code page.
std::string Typed(const std::string& utf8) {
  // Characters that the code page lacks are converted in the same way for the expected value as
  // for the input, so comparisons hold on systems with different code pages.
  return SystemTextFromUtf8(utf8);
}

// Every field set, with values that a writer or reader easily gets wrong: quotes, backslashes,
// control characters, line breaks, non-ASCII text (also outside the Basic Multilingual Plane), a
// value of a megabyte and a link list with duplicates and an empty link.
TListing FullListing() {
  TListing listing;
  listing.ItemName = Typed("Lampe \"Jugendstil\" \\ Messing – 1930 ☀ 🦆");
  listing.Description =
      Typed("Erste Zeile\r\nZweite\tZeile\r\n\r\nÜberlänge: " + std::string(1 << 20, 'x') + "\r\n");
  // The bytes 0x01 and 0x1F are control characters, which JSON does not allow unescaped in a
  // string, so the writer has to escape them and the reader has to restore them.
  listing.Shipping = Typed("12,50 € \x01\x1f");
  listing.Condition = "gebraucht </script> & %name%";
  listing.EMailAddress = Typed("verkäufer@example.com");
  // The repeated link and the empty one must both survive, in this order: the list may be neither
  // cleaned up nor sorted.
  listing.PictureLinks = {"https://example.com/a.jpg", "", "https://example.com/a.jpg",
                          Typed("https://example.com/日本.jpg")};
  listing.AuctionsUrl = "https://example.com/?a=1&b=2";
  listing.BgColorCode = "#FFFFF0";
  // An empty colour is a valid value and must come back empty, not as some default.
  listing.TextColorCode = "";
  listing.LinkColorCode = "#0000C0";
  listing.UseBackgroundImage = true;
  listing.BackgroundImage = "paper.gif";
  listing.ShowImage = true;
  listing.ImageUrl = "https://example.com/main.jpg";
  listing.TemplatePath = Typed("/home/verkäufer/vorlagen/lampe.html");
  return listing;
}

// Compares field by field, so a failure names the field that differs. A field added to TListing
// needs a line here and a value in FullListing, or its loss would go unnoticed.
void ExpectSameListing(const TListing& actual, const TListing& expected) {
  EXPECT_EQ(actual.ItemName, expected.ItemName);
  EXPECT_EQ(actual.Description, expected.Description);
  EXPECT_EQ(actual.Shipping, expected.Shipping);
  EXPECT_EQ(actual.Condition, expected.Condition);
  EXPECT_EQ(actual.EMailAddress, expected.EMailAddress);
  EXPECT_EQ(actual.PictureLinks, expected.PictureLinks);
  EXPECT_EQ(actual.AuctionsUrl, expected.AuctionsUrl);
  EXPECT_EQ(actual.BgColorCode, expected.BgColorCode);
  EXPECT_EQ(actual.TextColorCode, expected.TextColorCode);
  EXPECT_EQ(actual.LinkColorCode, expected.LinkColorCode);
  EXPECT_EQ(actual.UseBackgroundImage, expected.UseBackgroundImage);
  EXPECT_EQ(actual.BackgroundImage, expected.BackgroundImage);
  EXPECT_EQ(actual.ShowImage, expected.ShowImage);
  EXPECT_EQ(actual.ImageUrl, expected.ImageUrl);
  EXPECT_EQ(actual.TemplatePath, expected.TemplatePath);
}

TEST(ListingFileTest, EveryFieldComesBackAsSaved) {
  const TempFolder folder;
  const auto file = folder / "lamp.json";
  ListingEntry entry;
  entry.listing = FullListing();
  SaveListingFile(file, entry);
  ExpectSameListing(ReadListingFile(file).listing, entry.listing);
  // Saved again unchanged, the file is the same to the byte.
  const std::string first = ReadBytes(file);
  // Goes through a read and a second save, so the bytes stay equal only if reading loses nothing
  // and the writer formats the same values in the same way each time.
  SaveListingFile(file, ReadListingFile(file));
  EXPECT_EQ(ReadBytes(file), first);
}

TEST(ListingFileTest, FileIsPlainUtf8JsonWithTheVersionFirst) {
  ListingEntry entry;
  entry.listing.ItemName = Typed("Öllampe");
  entry.listing.Description = "a\r\nb";
  entry.listing.PictureLinks = {"x.jpg"};
  const std::string text = ListingFileText(entry);
  EXPECT_TRUE(
      text.starts_with("{\n  \"Version\": 1,\n  \"ItemName\": \"Öllampe\",\n"
                       "  \"Description\": \"a\\r\\nb\",\n"))
      << text;
  EXPECT_NE(text.find("\"PictureLinks\": [\n    \"x.jpg\"\n  ],"), std::string::npos) << text;
  EXPECT_NE(text.find("\"UseBackgroundImage\": false,"), std::string::npos) << text;
  // Fields that were not set are written too, here as an empty string, and the file ends with a
  // line break.
  EXPECT_TRUE(text.ends_with("\"TemplatePath\": \"\"\n}\n")) << text;
}

TEST(ListingFileTest, FieldsThisProgramDoesNotKnowAreKeptOnSavingAgain) {
  // SKU, Stock and Sold are the unknown fields. They stand before and after a known one, and Stock
  // nests a list, a null and a number.
  const std::string text = R"({
    "Version": 1,
    "SKU": "LAMP-01",
    "ItemName": "Lamp",
    "Stock": {"count": 3, "places": ["shelf", null], "price": -12.5e+2},
    "Sold": false
  })";
  ListingEntry entry = ParseListing(text);
  EXPECT_EQ(entry.listing.ItemName, "Lamp");
  entry.listing.ItemName = "Brass lamp";
  // Written out and parsed again after a known field was changed, which is what editing and saving
  // a listing amounts to.
  const ListingEntry again = ParseListing(ListingFileText(entry));
  EXPECT_EQ(again.listing.ItemName, "Brass lamp");
  // Version and ItemName are understood by the program and so are not counted among the other
  // fields.
  ASSERT_EQ(again.otherFields.size(), 3u);
  EXPECT_EQ(again.otherFields[0].first, "SKU");
  EXPECT_EQ(again.otherFields[1].first, "Stock");
  EXPECT_EQ(again.otherFields[2].first, "Sold");
  EXPECT_EQ(again.otherFields, entry.otherFields);
  // The number keeps its original spelling; rewriting it as -1250 would have the same value but
  // change data that belongs to someone else.
  EXPECT_NE(ListingFileText(again).find("\"price\": -12.5e+2"), std::string::npos);
}

TEST(ListingFileTest, ValuesAreTakenAsTheWindowWouldHoldThem) {
  const ListingEntry entry = ParseListing(
      "\xEF\xBB\xBF{\"Version\": 1, \"Description\": \"one\\ntwo\\rthree\\r\\nfour\", "
      "\"BgColorCode\": \"#a0b1c2\", \"ItemName\": \"\\u00e9\\ud83e\\udd86\\/\"}");
  // A lone LF and a lone CR each become CR LF, while the existing CR LF stays one break.
  EXPECT_EQ(entry.listing.Description, "one\r\ntwo\r\nthree\r\nfour");
  // Hexadecimal digits in small letters are accepted and turned into capitals.
  EXPECT_EQ(entry.listing.BgColorCode, "#A0B1C2");
  EXPECT_EQ(entry.listing.ItemName, Typed("é🦆/"));
  // Fields left out are empty.
  EXPECT_TRUE(entry.listing.PictureLinks.empty());
  EXPECT_FALSE(entry.listing.ShowImage);
}

TEST(ListingFileTest, SeveralListingsAreAnArray) {
  bool several = false;
  const auto entries = ParseListings(
      R"([{"Version": 1, "ItemName": "a"}, {"Version": 1, "ItemName": "b"}])", &several);
  // The flag tells an array from a single listing, which the returned vector alone could not do
  // for an array of one.
  EXPECT_TRUE(several);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].listing.ItemName, "b");
}

struct DamagedCase {
  const char* what;
  std::string text;
  // Line and column both count from 1.
  json::Position where;
  const char* problem;  // a part of the message
};

TEST(ListingFileTest, DamagedOrForeignTextIsRefusedWithItsPlace) {
  const DamagedCase cases[] = {
      {"empty file", "", {1, 1}, "expected a value, found the end of the text"},
      {"HTML", "<html>\n</html>", {1, 1}, "expected a value, found '<'"},
      {"cut off", "{\n  \"Version\": 1,\n  \"ItemName\": \"La", {3, 15}, "never"},
      {"missing comma", "{\"Version\": 1\n \"ItemName\": \"x\"}", {2, 2}, "expected ',' or '}'"},
      {"trailing comma", "{\"Version\": 1,}", {1, 15}, "expected a name in double quotes"},
      {"single quotes", "{'Version': 1}", {1, 2}, "expected a name in double quotes"},
      {"line break in a string",
       "{\"Version\": 1, \"ItemName\": \"a\nb\"}",
       {1, 30},
       "control character"},
      {"bad escape", "{\"Version\": 1, \"ItemName\": \"\\x41\"}", {1, 29}, "unknown escape"},
      {"lone surrogate", "{\"Version\": 1, \"ItemName\": \"\\ud800\"}", {1, 29}, "surrogate"},
      {"not UTF-8 (Latin-1)", "{\"Version\": 1,\n\"ItemName\": \"caf\xE9\"}", {2, 17}, "not UTF-8"},
      {"column counts characters",
       "{\"ItemName\": \"äöü\", \"Version\": 1 x}",
       {1, 34},
       "expected ',' or '}'"},
      {"text after the value", "{\"Version\": 1} {}", {1, 16}, "after the end"},
      {"duplicate name",
       "{\"Version\": 1, \"ItemName\": \"a\", \"ItemName\": \"b\"}",
       {1, 33},
       "appears twice"},
      {"leading zero", "{\"Version\": 01}", {1, 13}, "0 followed by more digits"},
      {"deep nesting",
       "{\"Version\": 1, \"x\": " + std::string(300, '[') + std::string(300, ']') + "}",
       {1, 276},
       "nested deeper"},
      {"foreign JSON without a version",
       "{\n  \"name\": \"my-package\"\n}",
       {1, 1},
       "not a Bidquill listing"},
      {"a number", "42", {1, 1}, "not a Bidquill listing"},
      {"newer version",
       "{\"ItemName\": \"a\",\n \"Version\": 2}",
       {2, 13},
       "newer Bidquill (listing file version 2); this program reads listing files up to "
       "version 1"},
      {"version as text", "{\"Version\": \"1\"}", {1, 13}, "whole number"},
      {"text of the wrong kind",
       "{\"Version\": 1, \"ItemName\": 5}",
       {1, 28},
       "ItemName must be text"},
      {"switch as text",
       "{\"Version\": 1, \"ShowImage\": \"yes\"}",
       {1, 29},
       "ShowImage must be true or false"},
      {"links as text",
       "{\"Version\": 1, \"PictureLinks\": \"a.jpg\"}",
       {1, 32},
       "PictureLinks must be a list"},
      {"link as a number",
       "{\"Version\": 1, \"PictureLinks\": [\"a\", 2]}",
       {1, 38},
       "each of PictureLinks must be text"},
      {"colour code",
       "{\"Version\": 1, \"LinkColorCode\": \"blue\"}",
       {1, 33},
       "LinkColorCode must be empty or \"#\" and six hexadecimal digits"},
      {"field in other capitals",
       "{\"Version\": 1, \"itemName\": \"a\"}",
       {1, 28},
       "the field \"itemName\" is written \"ItemName\""},
      {"one listing of an array",
       "[{\"Version\": 1}, {\"Version\": 1, \"ShowImage\": 1}]",
       {1, 46},
       "ShowImage must be true or false"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParseListings(c.text);
      // Reached only if the text was parsed without an exception, which is itself the failure.
      ADD_FAILURE() << "accepted";
    } catch (const json::Error& error) {
      EXPECT_EQ(error.where(), c.where) << error.what();
      EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.problem();
      // The full message puts the place in front, while problem() is checked separately for the
      // description.
      EXPECT_TRUE(std::string(error.what())
                      .starts_with("line " + std::to_string(c.where.line) + ", column " +
                                   std::to_string(c.where.column)))
          << error.what();
    }
  }
}

TEST(ListingFileTest, OneListingIsNotAnArray) {
  try {
    ParseListing("\n  [{\"Version\": 1}, {\"Version\": 1}]");
    ADD_FAILURE() << "accepted";
  } catch (const json::Error& error) {
    EXPECT_EQ(error.where(), (json::Position{2, 3}));
    EXPECT_NE(error.problem().find("a list of 2 listings"), std::string::npos);
  }
}

TEST(ListingFileTest, DamagedFileNamesItselfAndThePlace) {
  const TempFolder folder;
  const auto file = folder.WriteFile("broken.json", "{\"Version\": 1,\n\"ItemName\": }");
  try {
    ReadListingFile(file);
    ADD_FAILURE() << "accepted";
  } catch (const ListingFileError& error) {
    // On the second line the name takes columns 1 to 10, then come the colon and a space, so the
    // brace found in place of a value is at column 13.
    EXPECT_EQ(error.where(), (json::Position{2, 13}));
    EXPECT_EQ(std::string(error.what()),
              "The listing file \"" + os::PathText(os::AbsolutePath(file)) +
                  "\" cannot be read: line 2, column 13: expected a value, found '}'");
  }
  // A file that cannot be opened has no place to report, so it ends in a FileError.
  EXPECT_THROW(ReadListingFile(folder / "missing.json"), FileError);
}

TEST(ListingFileTest, FailedSaveKeepsTheOldFile) {
  const TempFolder folder;
  ListingEntry entry;
  entry.listing.ItemName = "new";
  // A folder in the file's place cannot be replaced.
  std::filesystem::create_directory(folder / "taken.json");
  EXPECT_THROW(SaveListingFile(folder / "taken.json", entry), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.json"));
  // The folder is still the only entry, so the failed save left no temporary file next to it.
  EXPECT_EQ(testing::FolderEntries(folder.path()), std::vector<std::string>{"taken.json"});
}

}  // namespace
}  // namespace bidquill
