#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/template.h"
#include "reference/expansion_families.h"
#include "support/origin_printing.h"

// The cases name only the listing fields they use; the others keep their empty defaults.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace bidquill {
namespace {

struct Case {
  const char* what;
  std::string text;
  TListing listing;
  std::string page;
};

void ExpectPages(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandTemplate(c.text, c.listing), c.page) << c.what;
  }
}

TEST(ExpandTemplate, ReplacesEachTokenWithItsValue) {
  ExpectPages({
      {"name", "<h1>%name%</h1>", {.ItemName = "Lamp"}, "<h1>Lamp</h1>"},
      {"description", "%description%", {.Description = "Brass"}, "Brass"},
      {"shipping", "%shipping%", {.Shipping = "5 EUR"}, "5 EUR"},
      {"condition", "%condition%", {.Condition = "used"}, "used"},
      {"email", "%email%", {.EMailAddress = "a@b.example"}, "a@b.example"},
      {"auction", "%auction%", {.AuctionsUrl = "http://x/y"}, "http://x/y"},
      {"every occurrence", "%name%-%name%%name%", {.ItemName = "ab"}, "ab-abab"},
      {"empty value removes the token", "[%name%][%email%]", {}, "[][]"},
      {"all nine at once",
       "%name%|%description%|%shipping%|%condition%|%email%|%picture%|%auction%|%body%|%image%",
       {.ItemName = "N",
        .Description = "D",
        .Shipping = "S",
        .Condition = "C",
        .EMailAddress = "E",
        .PictureLinks = {"P"},
        .AuctionsUrl = "A",
        .ShowImage = true,
        .ImageUrl = "I"},
       "N|D|S|C|E|P|A|<body bgcolor=\"\" text=\"\" link=\"\">|<img border=\"0\" src=\"I\">"},
  });
}

TEST(ExpandTemplate, LeavesEverythingElseAsItIs) {
  const TListing listing{.ItemName = "Lamp", .EMailAddress = "a@b"};
  ExpectPages({
      {"empty template", "", listing, ""},
      {"no tokens", "<p>100% cotton, 50%off</p>", listing, "<p>100% cotton, 50%off</p>"},
      {"other capitals", "%Name% %NAME% %eMail%", listing, "%Name% %NAME% %eMail%"},
      {"spaces inside", "% name% %name % %na me%", listing, "% name% %name % %na me%"},
      {"unknown tokens and stray percent signs", "%title% %% % %name", listing,
       "%title% %% % %name"},
      {"values are not escaped",
       "%name%",
       {.ItemName = "<b>\"A & B\"</b> %title%"},
       "<b>\"A & B\"</b> %title%"},
  });
}

TEST(ExpandTemplate, KeepsLineBreaksAndBytesAboveAscii) {
  ExpectPages({
      {"CR LF in the template and in a value",
       "<p>\r\n%description%\r\n</p>\r\n",
       {.Description = "line one\r\nline two\r\n"},
       "<p>\r\nline one\r\nline two\r\n\r\n</p>\r\n"},
      {"token right after a line break", "\r\n%name%\r\n", {.ItemName = "x"}, "\r\nx\r\n"},
      // Lead and trail bytes of double-byte characters (Shift-JIS) and Latin-1 letters around
      // tokens: "%" is below every trail byte, so the token is still found and the neighbours
      // stay as they are.
      {"double-byte characters around tokens",
       "\x82\xA0%name%\x83\x41\xE9%email%\x81",
       {.ItemName = "\x93\xFA\x96\x7B", .EMailAddress = "\xE9t\xE9"},
       "\x82\xA0\x93\xFA\x96\x7B\x83\x41\xE9\xE9t\xE9\x81"},
      {"lead byte just before the percent sign",
       "\x81%name%\x81",
       {.ItemName = "\xFF"},
       "\x81\xFF\x81"},
  });
}

TEST(ExpandTemplate, RunsThePassesInTableOrder) {
  ExpectPages({
      {"a later token inside an earlier value is expanded",
       "%name%",
       {.ItemName = "by %email%", .EMailAddress = "a@b"},
       "by a@b"},
      {"an earlier token inside a later value stays",
       "%shipping%",
       {.ItemName = "Lamp", .Shipping = "for %name%"},
       "for %name%"},
      {"the chain runs through several passes",
       "%name%",
       {.ItemName = "%description%",
        .Description = "%condition%",
        .Condition = "%auction%",
        .AuctionsUrl = "end"},
       "end"},
      {"an earlier value can complete a later token with the template text",
       "%em%name%ail%",
       {.ItemName = "", .EMailAddress = "mail"},
       "mail"},
      {"tags see the earlier passes, not the other way round",
       "%body%%image%",
       {.ItemName = "n", .BgColorCode = "#000000", .ShowImage = true, .ImageUrl = "%name%%body%"},
       "<body bgcolor=\"#000000\" text=\"\" link=\"\"><img border=\"0\" src=\"%name%%body%\">"},
  });
}

TEST(ExpandTemplate, FindsOccurrencesFormedWithTheReplacement) {
  ExpectPages({
      // "%name%me%" -> "%na" + "me%" = "%name%" -> "%na".
      {"value completes a new token with the text after it",
       "%name%me%",
       {.ItemName = "%na"},
       "%na"},
      {"and with the text before it", "%na%name%", {.ItemName = "me%"}, "me%"},
      {"and the new one's replacement forms another",
       "%na%na%name%me%",
       {.ItemName = "%na"},
       "%na%na%na"},
      {"the picture pass too, with the next link",
       "%pic%picture%ure%",
       {.PictureLinks = {"ture%%pic", "P"}},
       "P%picure%"},
  });
}

TEST(ExpandTemplate, HandsOutPictureLinksInTurn) {
  ExpectPages({
      {"three occurrences, two links",
       "[%picture%][%picture%][%picture%]",
       {.PictureLinks = {"a.jpg", "b.jpg"}},
       "[a.jpg][b.jpg][]"},
      {"no links", "[%picture%][%picture%]", {}, "[][]"},
      {"more links than occurrences", "[%picture%]", {.PictureLinks = {"a", "b", "c"}}, "[a]"},
      {"duplicate links", "%picture%%picture%", {.PictureLinks = {"a", "a"}}, "aa"},
      // The first link holds the token, which the search reaches before the template's second
      // occurrence: it takes "z", and the second occurrence finds the list used up.
      {"a link holding the token",
       "[%picture%][%picture%]",
       {.PictureLinks = {"x%picture%y", "z"}},
       "[xzy][]"},
      {"far apart",
       "%picture%<p>some plain text</p>\r\n%picture%",
       {.PictureLinks = {"a", "b"}},
       "a<p>some plain text</p>\r\nb"},
      {"a link holding the token, far from the next occurrence",
       "%picture%<p>some plain text</p>%picture%",
       {.PictureLinks = {"x%picture%y", "z"}},
       "xzy<p>some plain text</p>"},
      {"a link holding the token twice",
       "%picture%.",
       {.PictureLinks = {"%picture%-%picture%", "1", "2"}},
       "1-2."},
  });
}

TEST(ExpandTemplate, BuildsTheBodyTag) {
  ExpectPages({
      {"no background image",
       "%body%",
       {.BgColorCode = "#FFFFFF", .TextColorCode = "#000000", .LinkColorCode = "#0000FF"},
       "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000FF\">"},
      {"background image unused while switched off",
       "%body%",
       {.BgColorCode = "#FFFFFF", .BackgroundImage = "bg.gif"},
       "<body bgcolor=\"#FFFFFF\" text=\"\" link=\"\">"},
      {"background image",
       "%body%",
       {.BgColorCode = "#102030",
        .TextColorCode = "#405060",
        .LinkColorCode = "#708090",
        .UseBackgroundImage = true,
        .BackgroundImage = "bg.gif"},
       "<body background=\"bg.gif\" bgcolor=\"#102030\" text=\"#405060\" link=\"#708090\">"},
      {"empty colour codes and empty image",
       "%body%",
       {.UseBackgroundImage = true},
       "<body background=\"\" bgcolor=\"\" text=\"\" link=\"\">"},
      {"each occurrence gets the same tag",
       "%body%%body%",
       {},
       "<body bgcolor=\"\" text=\"\" link=\"\"><body bgcolor=\"\" text=\"\" link=\"\">"},
  });
}

TEST(ExpandTemplate, BuildsTheImageTag) {
  ExpectPages({
      {"shown",
       "%image%",
       {.ShowImage = true, .ImageUrl = "http://x/a.jpg"},
       "<img border=\"0\" src=\"http://x/a.jpg\">"},
      {"shown with an empty address",
       "%image%",
       {.ShowImage = true},
       "<img border=\"0\" src=\"\">"},
      {"not shown: the token vanishes and the address is unused",
       "[%image%]",
       {.ImageUrl = "http://x/a.jpg"},
       "[]"},
  });
}

// Which field brought each part of the page in. A value keeps its field also where later passes
// fill tokens it holds (their text has their fields); a token formed across a value and the text
// around it is gone, and so is its origin.
TEST(ExpandTemplate, TellsWhereEachPartOfThePageCameFrom) {
  using enum PageSource;
  const auto at = [](std::size_t begin, PageSource source, std::size_t link = 0) {
    return OriginRun{begin, {source, link}};
  };
  const struct {
    const char* what;
    std::string text;
    TListing listing;
    std::vector<OriginRun> origins;
  } cases[] = {
      {"template only", "<p>plain</p>", {}, {at(0, kTemplate)}},
      {"empty page", "%name%", {}, {}},
      {"value in the template",
       "<h1>%name%</h1>",
       {.ItemName = "Lamp"},
       {at(0, kTemplate), at(4, kItemName), at(8, kTemplate)}},
      {"neighbours from one field merge", "%name%%name%", {.ItemName = "ab"}, {at(0, kItemName)}},
      {"a later token inside a value",
       "%name%!",
       {.ItemName = "by %email%.", .EMailAddress = "a@b"},
       {at(0, kItemName), at(3, kEMailAddress), at(6, kItemName), at(7, kTemplate)}},
      {"a value completes a later token with the template",
       "%em%name%ail%",
       {.ItemName = "", .EMailAddress = "mail"},
       {at(0, kEMailAddress)}},
      {"eating back: the token formed with the template is gone",
       "<%na%name%>",
       {.ItemName = "me%"},
       {at(0, kTemplate), at(1, kItemName), at(4, kTemplate)}},
      {"picture links by number",
       "[%picture%][%picture%][%picture%]",
       {.PictureLinks = {"a", "b"}},
       {at(0, kTemplate), at(1, kPictureLink, 0), at(2, kTemplate), at(4, kPictureLink, 1),
        at(5, kTemplate)}},
      {"a link holding the token",
       "[%picture%][%picture%]",
       {.PictureLinks = {"x%picture%y", "z"}},
       {at(0, kTemplate), at(1, kPictureLink, 0), at(2, kPictureLink, 1), at(3, kPictureLink, 0),
        at(4, kTemplate)}},
      {"tags", "%body%%image%", {.ShowImage = true}, {at(0, kBodyTag), at(33, kImageTag)}},
      {"a pass done as one sweep",
       "<%name%|%name%>",
       {.ItemName = "a%name%b"},
       {at(0, kTemplate), at(1, kItemName), at(9, kTemplate), at(10, kItemName),
        at(18, kTemplate)}},
  };
  for (const auto& c : cases) {
    std::vector<OriginRun> origins = {at(99, kImageTag)};  // replaced, not added to
    ExpandTemplate(c.text, c.listing, {.origins = &origins});
    EXPECT_EQ(origins, c.origins) << c.what;
  }
}

// Where empty text was put in: a spot moves with the text around it and goes when a later token
// that holds it is replaced; and how many %picture% the picture pass filled.
TEST(ExpandTemplate, TellsWhereEmptyTextWasPutIn) {
  using enum PageSource;
  const auto at = [](std::size_t offset, PageSource source, std::size_t link = 0) {
    return EmptySpot{offset, {source, link}};
  };
  const struct {
    const char* what;
    std::string text;
    TListing listing;
    std::vector<EmptySpot> spots;
    std::size_t pictures;
  } cases[] = {
      {"no empty value", "<h1>%name%</h1>", {.ItemName = "Lamp"}, {}, 0},
      {"an empty value", "<a href=\"%auction%\">", {}, {at(9, kAuctionsUrl)}, 0},
      {"later text after the spot",
       "%name%%email%",
       {.EMailAddress = "a@b"},
       {at(0, kItemName)},
       0},
      {"later text before the spot moves it",
       "%email%%name%",
       {.EMailAddress = "a@b"},
       {at(3, kItemName)},
       0},
      {"two spots at one place, in the order of the passes",
       "%name%%email%",
       {},
       {at(0, kItemName), at(0, kEMailAddress)},
       0},
      {"a token formed across the spot takes it away",
       "%em%name%ail%",
       {.EMailAddress = "x"},
       {},
       0},
      {"an empty value inside another value",
       "<%name%>",
       {.ItemName = "by %email%."},
       {at(4, kEMailAddress)},
       0},
      {"pictures beyond the last link, by number",
       "[%picture%][%picture%][%picture%]",
       {.PictureLinks = {"a"}},
       {at(4, kPictureLink, 1), at(6, kPictureLink, 2)},
       3},
      {"links no picture used", "[%picture%]", {.PictureLinks = {"a", "b", "c"}}, {}, 1},
      {"no image", "<p>%image%</p>", {}, {at(3, kImageTag)}, 0},
      {"a pass done as one sweep moves the spot",
       "%email%<%name%|%name%>",
       {.ItemName = "a%name%b"},
       {at(0, kEMailAddress)},
       0},
      {"a pass done as one sweep after the spot",
       "<%name%|%name%>%email%",
       {.ItemName = "a%name%b"},
       {at(19, kEMailAddress)},
       0},
  };
  for (const auto& c : cases) {
    std::vector<EmptySpot> spots = {at(99, kBodyTag)};  // replaced, not added to
    std::size_t pictures = 99;
    ExpandTemplate(c.text, c.listing, {.emptySpots = &spots, .picturesFilled = &pictures});
    EXPECT_EQ(spots, c.spots) << c.what;
    EXPECT_EQ(pictures, c.pictures) << c.what;
  }
}

// A pass whose repeated search would never end is done as one left-to-right replacement over
// the text the pass received, and the later passes then run as usual.
TEST(ExpandTemplate, EndsPassesThatWouldRepeatForever) {
  ExpectPages({
      {"name holding its own token",
       "<%name%|%name%>",
       {.ItemName = "a%name%b"},
       "<a%name%b|a%name%b>"},
      {"description", "%description%", {.Description = "%description%"}, "%description%"},
      {"shipping", "%shipping%", {.Shipping = "x%shipping%"}, "x%shipping%"},
      {"condition", "%condition%", {.Condition = "%condition%y"}, "%condition%y"},
      {"email", "%email%", {.EMailAddress = "%email%%email%"}, "%email%%email%"},
      {"auction", "%auction%", {.AuctionsUrl = "?%auction%"}, "?%auction%"},
      {"background image",
       "%body%",
       {.UseBackgroundImage = true, .BackgroundImage = "%body%"},
       "<body background=\"%body%\" bgcolor=\"\" text=\"\" link=\"\">"},
      {"image address",
       "%image%",
       {.ShowImage = true, .ImageUrl = "%image%"},
       "<img border=\"0\" src=\"%image%\">"},
      {"later passes still expand the value",
       "%name%",
       {.ItemName = "%name% by %email%", .EMailAddress = "a@b"},
       "%name% by a@b"},
      // "name%%name" does not hold "%name%", yet "%name%%" becomes "name%%name%", which holds
      // "%name%" again, one byte further right, and so on without end.
      {"value without its own token", "%name%%", {.ItemName = "name%%name"}, "name%%name%"},
      {"the same after other text", "<%name%%>", {.ItemName = "name%%name"}, "<name%%name%>"},
      {"only a later part of the page shows it",
       "%name%<p>some plain text</p>%name%%",
       {.ItemName = "name%%name"},
       "name%%name<p>some plain text</p>name%%name%"},
  });
}

// Look-alikes of the endless cases whose repeated search does end: they must give the full
// result of repeating the search, not the one-pass result.
TEST(ExpandTemplate, FinishesLongButEndingPasses) {
  ExpectPages({
      {"two percent signs, ends at once", "%name%%", {.ItemName = "name%%"}, "name%%%"},
      // "%name%%%name%%" -> "name%%%%name%%" -> "name%%%name%%%" -> "name%%name%%%%" ->
      // "name%name%%%%%" -> "namename%%%%%%": each new value forms the token again with the
      // "%" before it.
      {"replacements that reach back into the text",
       "%name%%%name%%",
       {.ItemName = "name%%"},
       "namename%%%%%%"},
      {"value ends where the next one begins", "%na%na%na%name%", {.ItemName = "me%%"}, "me%%%%%"},
      // The value completes the token with the "%na" before it again and again, at the same
      // matcher state each time, but the text further left differs, and the pass ends.
      {"repeats that only look endless",
       "%na%na%name%",
       {.ItemName = "me%me%%na"},
       "me%me%me%me%me%me%me%me%%na%na%na"},
  });
}

// Each replacement completes the token again with the text before it, hundreds of thousands of
// times over. Done by searching again from the start, this would take hours; it must finish at
// once, also while the endless-pass detector has to follow every step.
TEST(ExpandTemplate, UnwindsLongChainsInLinearTime) {
  constexpr std::size_t kLinks = 200000;
  const std::string text = testing::Repeat("%na", kLinks) + "%name%";
  EXPECT_EQ(ExpandTemplate(text, {.ItemName = "me%%"}), "me%%" + std::string(kLinks, '%'));
  EXPECT_EQ(ExpandTemplate(text, {.ItemName = "me%"}), "me%");

  const testing::ExpansionCase chain = testing::EatBackChain();  // a 1 MiB template
  const std::size_t links = chain.text.size() / 3 - 2;
  EXPECT_EQ(ExpandTemplate(chain.text, chain.listing),
            "me%me%x" + testing::Repeat("me%me%x%nax", links) + "%na");
}

// Some values make the text grow without a useful bound: the expansion stops with an error once
// the text at some step would pass the limit, instead of exhausting memory. The limit is on the
// whole text at every step, so it does not matter how the template is laid out, and it holds
// also when a later pass would shrink the text again.
TEST(ExpandTemplate, StopsWhenATextWouldPassTheLimit) {
  constexpr std::size_t kLimit = std::size_t{1} << 20;
  const auto expand = [](const std::string& text, const TListing& listing, std::size_t limit) {
    return ExpandTemplate(text, listing, {.maxPageSize = limit});
  };
  const struct {
    const char* what;
    std::string text;
    TListing listing;
  } tooLarge[] = {
      // Every two repeats roughly quadruple the text.
      {"doubling", testing::Repeat("%%name%", 60), {.ItemName = "name%%%"}},
      {"long value, many tokens",
       testing::Repeat("%email%", 100),
       {.EMailAddress = std::string(20000, 'v')}},
      {"the same, tokens far apart",
       testing::Repeat("%email%<p>plain text</p>", 100),
       {.EMailAddress = std::string(20000, 'v')}},
      {"pass done in one sweep",
       std::string(kLimit / 5, 'x') + testing::Repeat("%name%", 6),
       {.ItemName = std::string(kLimit / 5, 'y') + "%name%"}},
      {"plain text between the tokens counts",
       std::string(kLimit - 100, 'x') + "%name%",
       {.ItemName = std::string(200, 'y')}},
  };
  for (const auto& c : tooLarge) {
    EXPECT_THROW(expand(c.text, c.listing, kLimit), PageTooLargeError) << c.what;
  }

  // The description pass makes 78 * 146 * 7 = 79,716 bytes per token, 1,116,024 for 14 of them;
  // the email pass removes them all.
  for (const bool separated : {false, true}) {
    const testing::ExpansionCase c = testing::GrowthThenEmpty(14, separated, kLimit);
    EXPECT_THROW(expand(c.text, c.listing, kLimit), PageTooLargeError) << c.name;
    EXPECT_EQ(expand(c.text, c.listing, 2 * kLimit),
              separated ? testing::Repeat("<p>plain text</p>", 14) : "")
        << c.name;
  }

  // Exactly at the limit is allowed, at every step and for the page.
  const std::string fill(kLimit - 7, 'x');
  EXPECT_EQ(expand("%name%", {.ItemName = "%email%" + fill}, kLimit), fill);
  EXPECT_THROW(expand("%name%", {.ItemName = "%email%" + fill}, kLimit - 1), PageTooLargeError);
  const std::string fits(kLimit - 12, 'x');
  EXPECT_EQ(expand("%name%" + fits + "%name%", {.ItemName = "abc"}, kLimit), "abc" + fits + "abc");
  // A template over the limit is refused at its first replacement.
  EXPECT_THROW(expand("%name%" + fits + "%name%!", {.ItemName = "abcdef"}, kLimit),
               PageTooLargeError);

  EXPECT_STREQ(PageTooLargeError(kMaxPageSize).what(),
               "The page would grow larger than 1024 MiB while its tokens are filled in");
}

}  // namespace
}  // namespace bidquill
