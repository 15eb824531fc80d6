#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/template.h"
#include "reference/expansion_families.h"
#include "reference/literal_expand.h"
#include "support/origin_printing.h"

// The cases name only the listing fields they use; the others keep their empty defaults.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace bidquill {
namespace {

constexpr std::string_view kTokens[] = {"%name%",      "%description%", "%shipping%",
                                        "%condition%", "%email%",       "%picture%",
                                        "%auction%",   "%body%",        "%image%"};

// Makes random texts from pieces that tend to form tokens with each other: whole tokens, their
// beginnings and ends, lone and doubled "%", the tokens' letters, line breaks, bytes above 0x7F
// and now and then a stretch of plain text.
// Each case draws on one or two tokens only, so that their pieces meet often.
class CaseMaker {
 public:
  explicit CaseMaker(std::uint32_t seed) : random_(seed) {}

  void PickFocus() {
    focus_.clear();
    const std::size_t count = 1 + Below(2);
    for (std::size_t i = 0; i < count; ++i) {
      focus_.push_back(kTokens[Below(std::size(kTokens))]);
    }
  }

  std::string Text(std::size_t maxPieces) {
    std::string text;
    for (std::size_t n = Below(maxPieces + 1); n > 0; --n) {
      text += Piece();
    }
    return text;
  }

  TListing Listing() {
    TListing listing;
    for (std::string* value : {&listing.ItemName, &listing.Description, &listing.Shipping,
                               &listing.Condition, &listing.EMailAddress, &listing.AuctionsUrl,
                               &listing.BackgroundImage, &listing.ImageUrl}) {
      *value = Text(5);
    }
    for (std::size_t n = Below(4); n > 0; --n) {
      listing.PictureLinks.push_back(Text(3));
    }
    for (std::string* code :
         {&listing.BgColorCode, &listing.TextColorCode, &listing.LinkColorCode}) {
      *code = Below(2) == 0 ? "" : "#A0B1C2";
    }
    listing.UseBackgroundImage = Below(2) == 0;
    listing.ShowImage = Below(2) == 0;
    return listing;
  }

  // Up to `count` clusters of pieces apart from each other, some only by a byte or two, and many
  // a token on its own: a template of many islands.
  std::string Islands(std::size_t count) {
    std::string text;
    for (std::size_t n = Below(count + 1); n > 0; --n) {
      text += Below(3) == 0 ? std::string(focus_[Below(focus_.size())]) : Text(4);
      text += Below(4) == 0 ? std::string(Below(3), 'x') : "<p>plain text</p>";
    }
    return text;
  }

  // A listing whose values hold at most one "%" each, mostly: such a value never makes its pass
  // endless, so islands that meet only such values are expanded each on its own, between those
  // that go through the passes one pass at a time.
  TListing TameListing() {
    TListing listing = Listing();
    for (std::string* value : {&listing.ItemName, &listing.Description, &listing.Shipping,
                               &listing.Condition, &listing.EMailAddress, &listing.AuctionsUrl,
                               &listing.BackgroundImage, &listing.ImageUrl}) {
      if (Below(6) != 0) {
        KeepOnePercent(*value);
      }
    }
    for (std::string& link : listing.PictureLinks) {
      if (Below(4) != 0) {
        KeepOnePercent(link);
      }
    }
    for (std::size_t n = Below(8); n > 0; --n) {
      listing.PictureLinks.push_back(Below(2) == 0 ? "http://p/" + std::to_string(n) : "");
    }
    return listing;
  }

 private:
  static void KeepOnePercent(std::string& value) {
    const std::size_t first = value.find('%');
    if (first != std::string::npos) {
      value.erase(std::remove(value.begin() + first + 1, value.end(), '%'), value.end());
    }
  }

  std::size_t Below(std::size_t n) { return random_() % n; }

  std::string Piece() {
    const std::string_view token = focus_[Below(focus_.size())];
    const std::size_t cut = 1 + Below(token.size() - 1);
    const std::string word(token.substr(1, token.size() - 2));
    switch (Below(17)) {
      case 0:
        return std::string(token);
      case 1:
      case 2:
        return std::string(token.substr(0, cut));  // "%na"
      case 3:
      case 4:
        return std::string(token.substr(cut));  // "me%"
      case 5:
        return word;  // "name"
      case 6:
        return word + "%";
      case 7:
        return "%" + word;
      case 8:
      case 9:
      case 10:
        return "%";
      case 11:
        return "%%";
      case 12:
        return std::string(1, word[Below(word.size())]);
      case 13:
        return Below(2) == 0 ? "\r\n" : "x";
      case 14:
        return "<p>plain text</p>";  // longer than any token: splits the template
      default: {
        static constexpr char kHigh[] = {'\x81', '\x9F', '\xA5', '\xE0', '\xFC', '\xFF'};
        return std::string(1, kHigh[Below(std::size(kHigh))]);
      }
    }
  }

  std::mt19937 random_;
  std::vector<std::string_view> focus_;
};

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c > 0x7E) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Describe(const std::string& text, const TListing& listing) {
  std::string links;
  for (const std::string& link : listing.PictureLinks) {
    links += " [" + Printable(link) + "]";
  }
  return "template [" + Printable(text) + "]\n name [" + Printable(listing.ItemName) +
         "] description [" + Printable(listing.Description) + "] shipping [" +
         Printable(listing.Shipping) + "] condition [" + Printable(listing.Condition) +
         "] email [" + Printable(listing.EMailAddress) + "]\n links" + links + " auction [" +
         Printable(listing.AuctionsUrl) + "] background " +
         (listing.UseBackgroundImage ? "on" : "off") + " [" + Printable(listing.BackgroundImage) +
         "] image " + (listing.ShowImage ? "on" : "off") + " [" + Printable(listing.ImageUrl) + "]";
}

// "equal" or where two pages part, without printing pages too long to read.
std::string Difference(std::string_view got, std::string_view expected) {
  if (got == expected) {
    return "equal";
  }
  const std::size_t at =
      std::mismatch(got.begin(), got.begin() + std::min(got.size(), expected.size()),
                    expected.begin())
          .first -
      got.begin();
  const std::size_t from = at > 20 ? at - 20 : 0;
  return "got " + std::to_string(got.size()) + " bytes, expected " +
         std::to_string(expected.size()) + "; they part at " + std::to_string(at) + ": got [" +
         Printable(got.substr(from, 60)) + "] expected [" + Printable(expected.substr(from, 60)) +
         "]";
}

constexpr std::size_t kCap = 300;
constexpr std::size_t kHighCap = 20000;
constexpr std::size_t kHugeCap = 2000000;

// One case expanded with everything the expansion can tell besides the page, beside the literal
// procedure's account of the same (with the higher cap where the low one cut a pass short).
struct TracedCase {
  // Filled in by the expansion that makes `page`, so declared (and made) before it.
  std::vector<OriginRun> origins;
  std::vector<EmptySpot> spots;
  std::size_t pictures = 0;
  std::string page;
  testing::LiteralPage expected;

  TracedCase(const std::string& text, const TListing& listing)
      : page(ExpandTemplate(
            text, listing,
            {.origins = &origins, .emptySpots = &spots, .picturesFilled = &pictures})),
        expected(testing::LiteralExpandWithOrigins(text, listing, kCap)) {
    if (expected.page != page) {
      expected = testing::LiteralExpandWithOrigins(text, listing, kHighCap);
    }
  }

  bool Agrees() const {
    return expected.page == page && expected.origins == origins && expected.emptySpots == spots &&
           expected.picturesFilled == pictures;
  }

  std::string Disagreement(const std::string& text, const TListing& listing) const {
    return Describe(text, listing) + "\n " + Difference(page, expected.page) + "\n expected " +
           ::testing::PrintToString(expected.origins) + " " +
           ::testing::PrintToString(expected.emptySpots) + " " +
           std::to_string(expected.picturesFilled) + " pictures\n      got " +
           ::testing::PrintToString(origins) + " " + ::testing::PrintToString(spots) + " " +
           std::to_string(pictures) + " pictures";
  }
};

// Compares the fast expansion of one case with the literal procedure. Where the literal procedure
// ends, the pages must agree byte for byte. Where one of its passes reaches the cap, that pass is
// taken to be endless: the fast expansion must still return, with that pass done as one
// left-to-right sweep over the text the pass received. A few ending passes need more
// replacements than the cap (some grow the text many times over); for those the fast page must
// equal the literal one found with a much higher cap (a very few need a huge one). Returns
// whether the case agreed; `endless` counts the cases with a pass that never ends.
bool AgreesWithLiteral(const std::string& text, const TListing& listing, int& endless) {
  const std::string page = ExpandTemplate(text, listing);
  std::optional<std::string> expected = testing::LiteralExpand(text, listing, kCap);
  if (!expected) {
    std::string once = testing::LiteralExpandReplacingEndlessOnce(text, listing, kCap);
    if (page == once) {
      ++endless;
      return true;
    }
    for (const std::size_t cap : {kHighCap, kHugeCap}) {
      if (!expected) {
        expected = testing::LiteralExpand(text, listing, cap);
      }
    }
    if (!expected) {
      expected = std::move(once);
    }
  }
  if (page == *expected) {
    return true;
  }
  ADD_FAILURE() << Describe(text, listing) << "\n " << Difference(page, *expected);
  return false;
}

void ExpectRandomCasesAgree(std::uint32_t seed, int cases) {
  CaseMaker maker(seed);
  int endless = 0;
  int failures = 0;
  for (int i = 0; i < cases && failures < 5; ++i) {
    maker.PickFocus();
    const std::string text = maker.Text(i % 8 == 0 ? 40 : 12);
    const TListing listing = maker.Listing();
    if (!AgreesWithLiteral(text, listing, endless)) {
      ++failures;
    }
  }
  // The generator must keep producing endless passes, or half of this test checks nothing.
  EXPECT_GT(endless, cases / 20);
  std::cout << "[          ] " << endless << " of " << cases
            << " cases have a pass that never ends\n";
}

TEST(ExpandTemplateDifferential, AgreesWithTheLiteralProcedure) {
  ExpectRandomCasesAgree(20240611, 40000);
}

// The origins of the page against the literal procedure that follows the origin of every byte
// and every place where empty text was put in through every replacement, on random cases: values
// that hold later tokens, links that hold tokens, replacements that eat back, passes done as one
// sweep, empty values whose places later tokens swallow. The places alone are asked for once too,
// to show they do not need the runs.
TEST(ExpandTemplateDifferential, FollowsOriginsLikeTheLiteralProcedure) {
  constexpr int kCases = 20000;
  CaseMaker maker(20261216);
  int failures = 0;
  int withSpots = 0;
  for (int i = 0; i < kCases && failures < 5; ++i) {
    maker.PickFocus();
    const std::string text = maker.Text(i % 8 == 0 ? 40 : 12);
    TListing listing = maker.Listing();
    if (i % 3 == 0) {
      listing.ItemName.clear();  // empty values are rare in the random listings
      listing.EMailAddress.clear();
    }
    const TracedCase traced(text, listing);
    std::vector<EmptySpot> spotsAlone;
    ExpandTemplate(text, listing, {.emptySpots = &spotsAlone});
    withSpots += traced.spots.empty() ? 0 : 1;
    if (!traced.Agrees() || spotsAlone != traced.spots) {
      ++failures;
      ADD_FAILURE() << traced.Disagreement(text, listing);
    }
  }
  EXPECT_GT(withSpots, kCases / 10);
}

// Templates of many islands and listings whose values mostly cannot make a pass endless: most
// islands are expanded each on its own, some between or after islands that go through the passes
// one pass at a time, and the picture links are handed out across both kinds. The pages, origins
// and empty spots must be those of the literal procedure, and so must the verdict on size limits
// just below, at and above the largest text of a pass that ends.
TEST(ExpandTemplateDifferential, AgreesWhereMostIslandsAreExpandedOnTheirOwn) {
  constexpr int kCases = 20000;
  CaseMaker maker(20261217);
  int failures = 0;
  int limited = 0;
  for (int i = 0; i < kCases && failures < 5; ++i) {
    maker.PickFocus();
    const std::string text = maker.Islands(i % 8 == 0 ? 30 : 8);
    const TListing listing = maker.TameListing();
    const TracedCase traced(text, listing);
    const std::string& page = traced.page;
    bool agrees = traced.Agrees() && ExpandTemplate(text, listing) == page;
    // Where no pass is endless, every limit has one verdict.
    if (agrees && testing::LiteralExpand(text, listing, kCap)) {
      ++limited;
      for (const std::size_t limit : {page.size() - std::min<std::size_t>(page.size(), 1),
                                      page.size(), page.size() + 7, 2 * page.size() / 3}) {
        const std::optional<std::string> within =
            testing::LiteralExpandWithin(text, listing, kCap, limit);
        std::optional<std::string> got;
        try {
          got = ExpandTemplate(text, listing, {.maxPageSize = limit});
        } catch (const PageTooLargeError&) {
        }
        if (got != within) {
          agrees = false;
          ADD_FAILURE() << "limit " << limit << ": " << (got ? "a page" : "too large")
                        << ", expected " << (within ? "a page" : "too large");
        }
      }
    }
    if (!agrees) {
      ++failures;
      ADD_FAILURE() << traced.Disagreement(text, listing);
    }
  }
  EXPECT_GT(limited, kCases / 2);
}

// A longer run of the same with other cases:
//   expansion_tests --gtest_also_run_disabled_tests --gtest_filter='*ManyMore*'
TEST(ExpandTemplateDifferential, DISABLED_AgreesOnManyMoreRandomCases) {
  ExpectRandomCasesAgree(20261215, 3000000);
}

// The listings that once froze the expansion or exhausted memory, small enough for the literal
// procedure, at several sizes each, some under a small size limit.
TEST(ExpandTemplateDifferential, AgreesOnTheAdversarialFamilies) {
  constexpr std::size_t kLimit = 4096;
  // The families with passes that end need many replacements; those with passes that never end
  // must stop soon, as the literal procedure repeats them up to the cap.
  std::vector<testing::ExpansionCase> cases;
  for (const std::size_t n : {0, 1, 2, 3, 7, 60}) {
    cases.push_back(testing::EatBackChain(n));
  }
  for (const std::size_t n : {1, 2, 3}) {
    cases.push_back(testing::EatBackChainFromEarlierPasses(n));
  }
  for (const std::size_t n : {1, 2, 3, 6, 9, 14, 20}) {
    cases.push_back(testing::Doubling(n, kLimit));
  }
  for (const std::size_t n : {1, 2, 9}) {
    cases.push_back(testing::LongEatBack(n));
  }
  for (const bool separated : {false, true}) {
    for (const std::size_t limit : {kLimit, std::size_t{200000}}) {
      cases.push_back(testing::GrowthThenEmpty(2, separated, limit));
    }
  }
  for (const std::size_t limit : {std::size_t{50000}, std::size_t{100000}}) {
    cases.push_back(testing::LargeValuesEarly(5000, 50000));
    cases.back().maxPageSize = limit;
  }
  for (const std::size_t n : {0, 1, 2, 700}) {
    cases.push_back(testing::NestedPictureLinks(n));
  }
  // Links of two shapes in turn, which do not nest alike.
  cases.push_back(testing::NestedPictureLinks(300));
  for (std::size_t k = 1; k < 300; k += 2) {
    cases.back().listing.PictureLinks[k] = "x%picture%||";
  }

  const std::size_t ending = cases.size();
  for (const std::size_t n : {0, 30}) {
    cases.push_back(testing::SelfTokenIslands(n));
  }
  for (const std::size_t links : {0, 3, 10, 25}) {
    cases.push_back(testing::PicturesAndSelfTokenIslands(90, links));
  }

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const testing::ExpansionCase& c = cases[i];
    const std::optional<std::string> expected =
        testing::LiteralExpandWithin(c.text, c.listing, i < ending ? 1000000 : kCap, c.maxPageSize);
    const std::string what = c.name + ", " + std::to_string(c.text.size()) + " bytes";
    if (expected) {
      EXPECT_EQ(
          Difference(ExpandTemplate(c.text, c.listing, {.maxPageSize = c.maxPageSize}), *expected),
          "equal")
          << what;
    } else {
      EXPECT_THROW(ExpandTemplate(c.text, c.listing, {.maxPageSize = c.maxPageSize}),
                   PageTooLargeError)
          << what;
    }
  }
}

// All texts of up to `count` pieces taken from `pieces`.
std::vector<std::string> AllTexts(const std::vector<std::string_view>& pieces, std::size_t count) {
  std::vector<std::string> texts = {""};
  for (std::size_t begin = 0, length = 0; length < count; ++length) {
    const std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (const std::string_view piece : pieces) {
        texts.push_back(texts[i] + std::string(piece));
      }
    }
    begin = end;
  }
  return texts;
}

// Every template of up to `templatePieces` pieces that holds "%name%", against every ItemName of
// up to `valuePieces` pieces with two "%" or more (a value with fewer always ends the pass at
// once). The pieces form the token, its beginnings and ends, and text that breaks them.
void ExpectAllShortCasesAgree(const std::vector<std::string_view>& pieces,
                              std::size_t templatePieces, std::size_t valuePieces) {
  std::vector<std::string> templates;
  for (std::string& text : AllTexts(pieces, templatePieces)) {
    if (text.find("%name%") != std::string::npos) {
      templates.push_back(std::move(text));
    }
  }
  std::vector<std::string> values;
  for (std::string& value : AllTexts(pieces, valuePieces)) {
    if (std::count(value.begin(), value.end(), '%') >= 2) {
      values.push_back(std::move(value));
    }
  }
  int endless = 0;
  int failures = 0;
  for (const std::string& value : values) {
    const TListing listing{.ItemName = value};
    for (const std::string& text : templates) {
      if (!AgreesWithLiteral(text, listing, endless) && ++failures == 5) {
        return;
      }
    }
  }
  std::cout << "[          ] " << templates.size() * values.size() << " cases, " << endless
            << " with a pass that never ends\n";
  EXPECT_GT(endless, 0);
}

const std::vector<std::string_view> kPieces = {"%", "na", "me", "n"};
// More pieces, which make the token and its beginnings in more than one way ("%n" + "ame").
const std::vector<std::string_view> kMorePieces = {"%", "na", "me", "n", "ame"};

TEST(ExpandTemplateDifferential, AgreesOnAllShortTemplatesAndValues) {
  ExpectAllShortCasesAgree(kPieces, 8, 6);
}

// A longer run of the same:
//   expansion_tests --gtest_also_run_disabled_tests --gtest_filter='*AllLonger*'
TEST(ExpandTemplateDifferential, DISABLED_AgreesOnAllLongerTemplatesAndValues) {
  ExpectAllShortCasesAgree(kPieces, 9, 7);
  ExpectAllShortCasesAgree(kMorePieces, 7, 6);
}

}  // namespace
}  // namespace bidquill
