/*
 * Builds templates and listings as input for page expansion, mostly ones whose values hold further
 * tokens, so that one replacement sets off the next. Nothing is expanded here: each function
 * returns an ExpansionCase for the caller to run. Sizes come from the parameters, and a case that
 * sets no limit keeps the struct's default.
 */
#include "reference/expansion_families.h"

#include <string_view>

namespace bidquill::testing {
namespace {

constexpr std::string_view kPlain = "<p>plain text</p>";  // longer than any token's word

}  // namespace

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

ExpansionCase EatBackChain(std::size_t links) {
  ExpansionCase c{"eat-back chain", Repeat("%na", links) + "%name%", {}};
  // With one link, "%na" + "me%me%x%na" reads "%name%me%x%na": the token is whole again and takes
  // in the "%na" before it.
  c.listing.ItemName = "me%me%x%na";
  return c;
}

ExpansionCase EatBackChainFromEarlierPasses(std::size_t links) {
  ExpansionCase c{"eat-back chain from earlier passes", Repeat("%name%", 32) + "%email%", {}};
  c.listing.ItemName = Repeat("%description%", 78);
  // The name pass makes 32 * 78 = 2496 "%description%", each turning into `links` pieces of
  // "%ema"; with 256 links that is 2,555,904 bytes.
  c.listing.Description = Repeat("%ema", links);
  c.listing.EMailAddress = "il%il%x%ema";
  return c;
}

ExpansionCase Doubling(std::size_t repeats, std::size_t limit) {
  ExpansionCase c{"doubling", Repeat("%%name%", repeats), {}, limit};
  // "%" + "name%%%" holds "%name%" again. Each percent sign before the token completes it once
  // more and leaves two behind, so their number about doubles for the next repeat.
  c.listing.ItemName = "name%%%";
  return c;
}

ExpansionCase LongEatBack(std::size_t tokens) {
  ExpansionCase c{"long eat-back", Repeat("%name%", tokens) + "%email%", {}};
  // 1024 bytes for each token, 64 MiB at the default of 65,536 tokens.
  c.listing.ItemName = Repeat("%ema", 256);
  c.listing.EMailAddress = "il%%";
  return c;
}

namespace {

void AddSelfTokenIslands(ExpansionCase& c) {
  for (const std::string_view token : {"%image%", "%body%", "%auction%", "%email%", "%condition%",
                                       "%shipping%", "%description%", "%name%"}) {
    // Plain text goes before each token and once after the last, so no token can join with its
    // neighbour.
    c.text += kPlain;
    c.text += token;
  }
  c.text += kPlain;
  TListing& l = c.listing;
  l.ItemName = "a%name%";
  l.Description = "%description%b";
  l.Shipping = "c%shipping%c";
  l.Condition = "%condition%";
  l.EMailAddress = "%email%%email%";
  l.AuctionsUrl = "?%auction%";
  l.UseBackgroundImage = true;
  l.BackgroundImage = "%body%";
  l.ShowImage = true;
  l.ImageUrl = "%image%";
}

}  // namespace

ExpansionCase SelfTokenIslands(std::size_t prefix, bool islands) {
  ExpansionCase c{"self-token islands", std::string(prefix, 'x'), {}};
  // Without the islands the text is only the prefix and the listing keeps its defaults.
  if (islands) {
    AddSelfTokenIslands(c);
  }
  return c;
}

ExpansionCase PicturesAndSelfTokenIslands(std::size_t pictureBytes, std::size_t links,
                                          bool islands) {
  // "%picture%" has 9 bytes; the division rounds down, so 1,048,576 bytes give 116,508 tokens and
  // 4 bytes fewer than asked.
  ExpansionCase c{"pictures and self-token islands", Repeat("%picture%", pictureBytes / 9), {}};
  if (islands) {
    AddSelfTokenIslands(c);
  }
  for (std::size_t i = 0; i < links; ++i) {
    c.listing.PictureLinks.push_back("http://pictures.example.com/" + std::to_string(i) + ".jpg");
  }
  return c;
}

ExpansionCase GrowthThenEmpty(std::size_t tokens, bool separated, std::size_t limit) {
  ExpansionCase c{separated ? "growth then empty, separated" : "growth then empty",
                  Repeat(separated ? "%name%" + std::string(kPlain) : "%name%", tokens),
                  {},
                  limit};
  c.listing.ItemName = Repeat("%description%", 78);
  // 78 * 146 * 7 = 79,716 bytes for each "%name%". EMailAddress stays empty, so the email pass
  // then removes them.
  c.listing.Description = Repeat("%email%", 146);
  return c;
}

ExpansionCase LargeValuesEarly(std::size_t nameSize, std::size_t size) {
  ExpansionCase c{"large values early", Repeat("%name%", 10), {}};
  c.text += std::string(40000, 'x');
  c.text += '%';
  // The text has 40,061 bytes by now. The check keeps the unsigned subtraction from wrapping when
  // `size` is smaller, in which case the text stays longer than `size`.
  c.text += std::string(size > c.text.size() ? size - c.text.size() : 0, 'y');
  c.listing.ItemName = std::string(nameSize, 'n');
  return c;
}

ExpansionCase NestedPictureLinks(std::size_t links) {
  ExpansionCase c{"nested picture links", "%picture%", {}};
  c.listing.PictureLinks.assign(links, "%picture%|");
  return c;
}

ExpansionCase Ordinary(std::size_t pageSize) {
  constexpr std::size_t kTokens = 1024;
  ExpansionCase c{"ordinary", Repeat("%name%", kTokens), {}};
  // Rounds down: 1,500,000 gives values of 1464 bytes and a page of 1,499,136. Below 1024 the
  // value is empty.
  c.listing.ItemName = std::string(pageSize / kTokens, 'v');
  return c;
}

}  // namespace bidquill::testing
