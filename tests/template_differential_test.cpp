#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pagegen/template.h"
#include "support/literal_expand.h"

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

 private:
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

// Compares the fast expansion with the literal procedure on many random cases. Where the literal
// procedure ends, the pages must agree byte for byte. Where one of its passes reaches the cap,
// that pass is taken to be endless: the fast expansion must still return, with that pass done
// as one left-to-right replacement over the text the pass received. A few ending passes need
// more replacements than the cap (some grow the text many times over); for those the fast page
// must equal the literal one found with a much higher cap.
TEST(ExpandTemplateDifferential, AgreesWithTheLiteralProcedure) {
  constexpr std::size_t kCap = 300;
  constexpr std::size_t kHighCap = 20000;
  constexpr int kCases = 40000;
  CaseMaker maker(20240611);
  int endless = 0;
  int failures = 0;
  for (int i = 0; i < kCases && failures < 5; ++i) {
    maker.PickFocus();
    const std::string text = maker.Text(i % 8 == 0 ? 40 : 12);
    const TListing listing = maker.Listing();
    const std::string page = ExpandTemplate(text, listing);
    std::optional<std::string> expected = testing::LiteralExpand(text, listing, kCap);
    if (!expected) {
      std::string once = testing::LiteralExpandReplacingEndlessOnce(text, listing, kCap);
      if (page == once) {
        ++endless;
        continue;
      }
      expected = testing::LiteralExpand(text, listing, kHighCap);
      if (!expected) {
        expected = std::move(once);
      }
    }
    if (page != *expected) {
      ++failures;
      ADD_FAILURE() << "case " << i << "\n"
                    << Describe(text, listing) << "\n expected [" << Printable(*expected)
                    << "]\n      got [" << Printable(page) << "]";
    }
  }
  // The generator must keep producing endless passes, or half of this test checks nothing.
  EXPECT_GT(endless, kCases / 20);
  std::cout << "[          ] " << endless << " of " << kCases
            << " cases have a pass that never ends\n";
}

}  // namespace
}  // namespace bidquill
