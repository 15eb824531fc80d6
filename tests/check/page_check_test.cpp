/*
 * Checks CheckPage rule by rule, on pages written by hand and on pages that Build expands from a
 * template and a listing. Built pages come with a trace of the expansion, from which a finding
 * learns which field its text came from; the same listing and trace must go to CheckPage along
 * with the page. Brief reduces a finding to its rule, its position and the text it covers, so that
 * tables can hold expected strings. One test compares origins on pseudo-random templates with
 * those of a second, literal expansion. The last test leaves CheckPage aside and covers the line
 * and column arithmetic by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "check/page_check.h"
#include "engine/template.h"
#include "reference/literal_expand.h"
#include "support/origin_printing.h"

// The cases name only the listing fields they use; the others keep their empty defaults.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace bidquill {
namespace {

// Names are matched exactly, case included, so CheckPage has to ask with the spelling used here,
// as in "koi8-r" for a page that declares KOI8-R.
bool Known(const std::string& name) {
  static const std::set<std::string> known = {"UTF-8",     "windows-1252", "koi8-r",
                                              "shift_jis", "UTF-16LE",     "UTF-16BE"};
  return known.contains(name);
}

// A finding in short: "rule line:column", and the page text it covers after "=" when it covers
// any.
std::string Brief(std::string_view page, const Finding& finding) {
  std::string brief(finding.rule);
  brief.append(" ")
      .append(std::to_string(finding.begin.line))
      .append(":")
      .append(std::to_string(finding.begin.column));
  // offset and length count bytes, while line and column count characters, so the text is cut from
  // the page by offset. A finding of length 0 marks a spot between two characters, such as where
  // an empty value went, and gets no "=".
  if (finding.length != 0) {
    brief.append("=").append(page.substr(finding.offset, finding.length));
  }
  return brief;
}

// The defaults suit pages written by hand, which come from no listing and have no trace. A built
// page needs its own listing and trace passed in.
std::vector<std::string> BriefFindings(std::string_view page, const TListing& listing = {},
                                       const PageTrace& trace = {}) {
  std::vector<std::string> briefs;
  for (const Finding& finding : CheckPage(page, listing, trace, Known)) {
    briefs.push_back(Brief(page, finding));
  }
  return briefs;
}

struct PageCase {
  const char* what;
  std::string page;
  std::vector<std::string> found;
};

// EXPECT lets the remaining cases run after one fails, and the case's description tells which it
// was.
void ExpectFindings(const std::vector<PageCase>& cases) {
  for (const PageCase& c : cases) {
    EXPECT_EQ(BriefFindings(c.page), c.found) << c.what;
  }
}

// A page built from a template and a listing, with the trace of its expansion.
struct Built {
  std::string page;
  PageTrace trace;
};

Built Build(std::string_view text, const TListing& listing) {
  Built built;
  ExpandOptions options;
  // Must come before ExpandTemplate: the options carry the trace into the expansion, which fills
  // it while the page is built.
  TraceInto(options, built.trace);
  built.page = ExpandTemplate(text, listing, options);
  return built;
}

// What a finding covers depends on its kind: "<" and the name for an element, the whole attribute
// for an event handler or http-equiv, and the value as written, without quotes, for an address. So
// the address spelled &#106;ava, tab, script:x is recognised after decoding but reported in its
// raw form. Text in a title, a comment or an attribute value is not markup and gives nothing.
TEST(PageCheck, ActiveContentReadAsABrowserReadsIt) {
  ExpectFindings({
      {"a clean page", "<p><a href=\"https://x\">x</a><img src=\"https://x/a.jpg\"></p>", {}},
      {"script in any case", "<p>\r\n<SCRIPT>x</script>", {"active-content 2:1=<SCRIPT"}},
      {"frames, plug-ins, forms and their controls",
       "<iframe src=a></iframe><object><embed><applet><form><input><button><select><textarea>"
       "</textarea><base href=x>",
       {"active-content 1:1=<iframe", "active-content 1:24=<object", "active-content 1:32=<embed",
        "active-content 1:39=<applet", "active-content 1:47=<form", "active-content 1:53=<input",
        "active-content 1:60=<button", "active-content 1:68=<select",
        "active-content 1:76=<textarea", "active-content 1:97=<base"}},
      {"event attributes, quoted or not",
       "<img onerror=alert(1) src=a.jpg><p OnClick = 'x'><b onmouseover >",
       {"active-content 1:6=onerror=alert(1)", "active-content 1:36=OnClick = 'x'",
        "active-content 1:53=onmouseover"}},
      {"meta refresh, not other meta",
       "<meta http-equiv=\" Refresh \" content=\"0;url=x\"><meta http-equiv=content-type>",
       {"active-content 1:7=http-equiv=\" Refresh \""}},
      {"script addresses, also written with references and tabs",
       "<a href=\" javascript:x()\">a</a><a href=\"&#106;ava\tscript:x\">b</a>"
       "<a href=VBScript:x>c</a>",
       {"active-content 1:10= javascript:x()", "active-content 1:41=&#106;ava\tscript:x",
        "active-content 1:74=VBScript:x"}},
      {"data: addresses of anything but images",
       "<img src=\"data:image/png;base64,AA\"><a href=\"data:text/html,<b>x</b>\">x</a>",
       {"active-content 1:46=data:text/html,<b>x</b>"}},
      {"nothing inside comments, scripts' text or attribute values",
       "<!-- <script> --><title><form></title><p title=\"<iframe>\">"
       "<script>document.write('<object>')</script>",
       {"active-content 1:59=<script"}},
      {"a comment left open hides the rest", "<p><!-- <script>", {}},
      {"short comments close at once",
       "<!--><form><!---><form>",
       {"active-content 1:6=<form", "active-content 1:18=<form"}},
      {"each comment ends at its own first ending, whichever of the two it is",
       "<!-- a --!><form><!-- b --><form><!-- c -- --!>-->",
       {"active-content 1:12=<form", "active-content 1:28=<form"}},
      {"a closing tag's attributes are nothing", "</p onclick=x>", {}},
      {"not tags", "a < b, <3, <!doctype html><?xml x?>", {}},
  });
}

// An http address counts where the page loads it, not where a reader follows it, so `<a href>`
// passes. In a srcset each candidate is judged alone and reported without its descriptor: `<img
// srcset="` takes 13 columns and the https candidate with its separator 20, so the first http one
// is at 34. An object gives two findings, one for the element and one for its data address.
TEST(PageCheck, InsecureResourcesButNotLinks) {
  ExpectFindings({
      {"links may be http",
       "<a href=\"http://x\">x</a><form action=https://x></form>",
       {"active-content 1:25=<form"}},
      {"what the page loads",
       "<img src=\"HTTP://x/a.jpg\"><table background=http://x/b.gif><video poster='http://x/p'>"
       "<link rel=stylesheet href=\"http://x/s.css\"><object data=http://x/o>",
       {"insecure-resource 1:11=HTTP://x/a.jpg", "insecure-resource 1:45=http://x/b.gif",
        "insecure-resource 1:75=http://x/p", "insecure-resource 1:114=http://x/s.css",
        "active-content 1:130=<object", "insecure-resource 1:143=http://x/o"}},
      {"each candidate of a srcset",
       "<img srcset=\"https://x/a.jpg 1x, http://x/b.jpg 2x,http://x/c.jpg\">",
       {"insecure-resource 1:34=http://x/b.jpg", "insecure-resource 1:52=http://x/c.jpg"}},
      {"CSS in a style attribute and a style element",
       "<p style=\"background: URL( 'http://x/a.png' )\">"
       "<style>\r\n@import \"http://x/s.css\";\r\n"
       "b { background:url(http://x/b.png) } i { background:url(javascript:x) }</style>",
       {"insecure-resource 1:29=http://x/a.png", "insecure-resource 2:10=http://x/s.css",
        "insecure-resource 3:20=http://x/b.png", "active-content 3:57=javascript:x"}},
  });
}

// A name that is exactly a token's is reported as unfilled, and one that is merely close to a
// token's, by case, spaces, plural or a wrong letter, as near. Ordinary percent signs, as in
// widths and encoded addresses, must give neither.
TEST(PageCheck, NearTokensAndTokensLeftInThePage) {
  ExpectFindings({
      {"close to a token",
       "%Name% % name % %pictures% %e-mail% %descripton% %shiping% %auctoin% %IMAGE% %nam%",
       {"near-token 1:1=%Name%", "near-token 1:8=% name %", "near-token 1:17=%pictures%",
        "near-token 1:28=%e-mail%", "near-token 1:37=%descripton%", "near-token 1:50=%shiping%",
        "near-token 1:60=%auctoin%", "near-token 1:70=%IMAGE%", "near-token 1:78=%nam%"}},
      {"far from every token",
       "width=\"100%\" 50% off, 20% more; %foo% %bodies% %url%20name%20x %%",
       {}},
      {"tokens still in the page",
       "<p>%email%</p>%picture%%name%",
       {"unfilled-token 1:4=%email%", "unfilled-token 1:15=%picture%",
        "unfilled-token 1:24=%name%"}},
      {"a closing percent sign may open the next one", "50%Name%", {"near-token 1:3=%Name%"}},
  });
  const std::vector<Finding> found = CheckPage("x %Name% y", {}, {}, Known);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "%Name% is no token: did you mean %name%?");
}

TEST(PageCheck, EmptyValuesNamedByTheirField) {
  // Two links, the second empty, for three %picture% tokens. ShowImage stays off, so the empty
  // %image% is no finding, while the background image is switched on without an address.
  const TListing listing = {.PictureLinks = {"https://x/1.jpg", ""}, .UseBackgroundImage = true};
  const Built built = Build(
      "%body%<h1>%name%</h1><a href=\"%auction%\">x</a>"
      "<img src=\"%picture%\"><img src=\"%picture%\"><img src=\"%picture%\">%image%",
      listing);
  std::vector<std::string> found;
  for (const Finding& f : CheckPage(built.page, listing, built.trace, Known)) {
    // Adds where the value came from as source#link/setting. The enums go in as numbers, since
    // strings cannot be built from them directly.
    std::string brief = Brief(built.page, f) + " ";
    found.push_back(brief + std::to_string(static_cast<int>(f.origin.source)) + "#" +
                    std::to_string(f.origin.link) + "/" +
                    std::to_string(static_cast<int>(f.setting)));
  }
  // Builds the expected string in the same form from the enumerators, so the numbers behind them
  // never appear in the test.
  const auto at = [](std::string brief, PageSource source, std::size_t link, TagSetting setting) {
    return brief + " " + std::to_string(static_cast<int>(source)) + "#" + std::to_string(link) +
           "/" + std::to_string(static_cast<int>(setting));
  };
  using enum PageSource;
  // Links count from 0: link 1 is the empty second link, and link 2 is past the end of the list,
  // for the third token. The body tag fills columns 1 to 47 and `<h1>` 48 to 51, so the empty name
  // stands at 52. Attributes of the body tag are covered as text; the other empty values have no
  // length.
  EXPECT_EQ(found,
            (std::vector<std::string>{
                at("empty-value 1:7=background=\"\"", kBodyTag, 0, TagSetting::kBackgroundImage),
                at("empty-value 1:21=bgcolor=\"\"", kBodyTag, 0, TagSetting::kBackgroundColor),
                at("empty-value 1:32=text=\"\"", kBodyTag, 0, TagSetting::kTextColor),
                at("empty-value 1:40=link=\"\"", kBodyTag, 0, TagSetting::kLinkColor),
                at("empty-value 1:52", kItemName, 0, TagSetting::kNone),
                at("empty-value 1:66", kAuctionsUrl, 0, TagSetting::kNone),
                at("empty-value 1:110", kPictureLink, 1, TagSetting::kNone),
                at("empty-value 1:122", kPictureLink, 2, TagSetting::kNone),
            }));
}

TEST(PageCheck, EmptyValueMessagesAndTheImageTag) {
  // One link for two %picture% tokens, so the first is filled and the second gets the message
  // about the list's length. ShowImage is on without an address, which makes an empty src an error
  // here, unlike an image that was never chosen.
  const TListing listing = {.PictureLinks = {"a"}, .ShowImage = true};
  const Built built = Build("%image%%picture%%picture%%email%", listing);
  std::vector<std::string> messages;
  for (const Finding& f : CheckPage(built.page, listing, built.trace, Known)) {
    messages.push_back(f.message);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "src is empty: an image to show is switched on without an address",
                          "This %picture% has no link, so it was filled with nothing: the list "
                          "holds only 1",
                          "%email% was filled with nothing: the field is empty",
                      }));
  // No image chosen: %image% is empty on purpose.
  EXPECT_TRUE(BriefFindings(Build("<p>%image%</p>", {}).page, {}, Build("<p>%image%</p>", {}).trace)
                  .empty());
}

TEST(PageCheck, LinksNoPictureUsed) {
  const TListing listing = {.PictureLinks = {"https://x/1", "https://x/2", "https://x/3"}};
  const Built built = Build("<img src=\"%picture%\">\r\n<p>end</p>", listing);
  const std::vector<Finding> found = CheckPage(built.page, listing, built.trace, Known);
  // The loop below expects findings for links 1 and 2, counted from 0, as link 0 was used. Both
  // stand at one place: `<img src="` takes 10 columns and the address 11, so the link ends before
  // column 22.
  ASSERT_EQ(found.size(), 2u);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].rule, "unused-link");
    EXPECT_EQ(found[i].origin, (Origin{PageSource::kPictureLink, i + 1}));
    EXPECT_EQ(found[i].begin, (TextPosition{1, 22}));  // where the last link ended
    EXPECT_EQ(found[i].message, "This link went into no %picture%: the template has only 1");
  }
  // Without a %picture% there is no end of a last link to point at, and the message changes to say
  // that the template has none.
  const Built none = Build("<p>no pictures</p>", listing);
  EXPECT_EQ(CheckPage(none.page, listing, none.trace, Known).front().message,
            "This link went into no %picture%: the template has no %picture%");
}

TEST(PageCheck, TooLongCountsCharactersAsThePageDecodes) {
  // Exactly as many characters as are allowed, so whatever a case adds decides whether the page is
  // too long.
  const std::string ascii(kMarketplaceMaxCharacters, 'x');
  const std::string twoByte = "\xC3\xA9";  // U+00E9 in UTF-8
  struct Case {
    const char* what;
    std::string page;
    std::vector<std::string> found;
  };
  // The finding covers the first character past the limit. After two two-byte characters and
  // 499,998 of one byte, 500,000 characters fill 500,002 bytes, so column and byte offset differ
  // there. In the windows-1252 case the first \xE9 is character 500,000 and still fits; the second
  // is reported.
  const Case cases[] = {
      {"exactly the limit", ascii, {}},
      {"one more, at its place", ascii + "\r\ny", {"too-long 1:500001=\r"}},
      {"a byte-order mark is no character", "\xEF\xBB\xBF" + ascii, {}},
      {"UTF-8: more bytes than the limit, not more characters",
       ascii.substr(0, kMarketplaceMaxCharacters - 10) +
           [&] {
             std::string s;
             // Ten characters of two bytes after 499,990 of one make 500,010 bytes but exactly
             // 500,000 characters.
             for (int i = 0; i < 10; ++i)
               s += twoByte;
             return s;
           }(),
       {}},
      {"UTF-8: the cut counts the several-byte characters before it",
       twoByte + twoByte + ascii,
       {"too-long 1:500001=x"}},
      {"windows-1252: each byte a character",
       ascii.substr(0, kMarketplaceMaxCharacters - 1) + "\xE9\xE9",
       {"undeclared-encoding 1:500000=\xE9", "too-long 1:500001=\xE9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BriefFindings(c.page), c.found) << c.what;
  }
  // The count in the message: several-byte characters count once, wherever they fall in the
  // eight-byte steps of the count, and a byte-order mark not at all.
  const struct {
    // The totals follow from the parts: three two-byte characters, one of three bytes, one of four
    // and an x add 6, giving 500,006. In the broken page the meta tag adds 20, the stray \xE9, the
    // whole character and the cut-off \xC3 one each, giving 500,023.
    std::string page;
    const char* count;
  } counts[] = {
      {ascii + "12", "500,002"},
      {ascii + "\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x", "500,006"},
      {"\xEF\xBB\xBF" + ascii + "\xC3\xA9\xC3\xA9", "500,002"},
      // Declared UTF-8 but broken: a stray byte is a character of its own.
      {"<meta charset=utf-8>" + ascii + "\xE9\xC3\xA9\xC3", "500,023"},
      // Longer than one step of the count's ASCII runs.
      {std::string(std::size_t{2} << 20, 'x') + "\xC3\xA9", "2,097,153"},
  };
  for (const auto& c : counts) {
    const std::vector<Finding> found = CheckPage(c.page, {}, {}, Known);
    // Looked up by rule because a page may have other findings as well, such as the broken UTF-8
    // one; the ASSERT below keeps the end iterator from being dereferenced.
    const auto tooLong = std::find_if(found.begin(), found.end(),
                                      [](const Finding& f) { return f.rule == "too-long"; });
    ASSERT_NE(tooLong, found.end()) << c.count;
    EXPECT_EQ(tooLong->message, std::string("The page has ") + c.count +
                                    " characters: marketplaces cut a description after 500,000, "
                                    "here");
    EXPECT_EQ(tooLong->severity, Severity::kError);
  }
}

// Labels are compared by the encoding they stand for: latin1 and iso-8859-1 agree, and UTF8 after
// utf-8 adds no finding, while KOI8-R is reported at the second meta element. A stray byte after a
// byte-order mark gives nothing, but after a meta element that declares UTF-8 it gives
// mixed-encodings.
TEST(PageCheck, Encodings) {
  ExpectFindings({
      {"UTF-8 needs no declaration", "<p>caf\xC3\xA9</p>", {}},
      {"legacy bytes with no declaration",
       "<p>ok</p>\r\n<p>caf\xE9</p>",
       {"undeclared-encoding 2:7=\xE9"}},
      {"legacy bytes, declared", "<meta charset=koi8-r><p>\xF0\xD2</p>", {}},
      {"a byte-order mark declares", "\xEF\xBB\xBF<p>\xE9</p>", {}},
      {"two meta elements that declare different encodings",
       "<meta charset=utf-8><meta http-equiv=content-type content=\"text/html; charset=KOI8-R\">"
       "<meta charset=UTF8>",
       {"mixed-encodings 1:21=<meta"}},
      {"one encoding declared twice, under two of its labels",
       "<meta charset=latin1><meta charset=iso-8859-1>",
       {}},
      {"a page that declares UTF-8 but is not",
       "<meta charset=utf-8><p>caf\xE9</p>",
       {"mixed-encodings 1:27=\xE9"}},
  });
  // Typed text against the template's encoding, told once for each field.
  struct Case {
    const char* what;
    std::string text;
    TListing listing;
    std::vector<std::string> found;
  };
  // Columns depend on how the page is decoded. In the third case the typed \xE9 makes the page
  // invalid UTF-8, so it is read as windows-1252 and the template's two-byte character takes two
  // columns: `<p>` fills 1 to 3, the character 4 and 5, the space 6, "caf" 7 to 9, and the byte at
  // fault is at 10. In the first case %name% occurs twice but is reported at its first place.
  const Case cases[] = {
      {"UTF-8 typed into a legacy template",
       "<meta charset=\"iso-8859-1\"><h1>%name%</h1><p>%name% \xE9</p>",
       {.ItemName = "Gr\xC3\xB6\xC3\x9F"
                    "e"},
       {"mixed-encodings 1:34=\xC3"}},
      {"legacy text typed into a page read as UTF-8",
       "<meta charset=utf-8><p>%shipping%</p>",
       {.Shipping = "caf\xE9"},
       {"mixed-encodings 1:27=\xE9"}},
      {"legacy text typed into a UTF-8 template",
       "<p>\xC3\xA9 %condition%</p>",
       {.Condition = "caf\xE9"},
       {"undeclared-encoding 1:10=\xE9", "mixed-encodings 1:10=\xE9"}},
      {"the same encoding",
       "<meta charset=utf-8><p>%name% \xC3\xA9</p>",
       {.ItemName = "\xC3\xA9"},
       {}},
  };
  for (const Case& c : cases) {
    const Built built = Build(c.text, c.listing);
    EXPECT_EQ(BriefFindings(built.page, c.listing, built.trace), c.found) << c.what;
  }
}

TEST(PageCheck, KeepsAHundredOfEachRuleAndCountsTheRest) {
  std::string page;
  for (int i = 0; i < 250; ++i) {
    page += "<p onclick=x>%Name%</p>\r\n";
  }
  const std::vector<Finding> found = CheckPage(page, {}, {}, Known);
  // Each line gives one active-content and one near-token finding, 250 of each. Per rule 100 are
  // kept and one summary follows, so 202 in total.
  ASSERT_EQ(found.size(), 2 * (kKeptPerRule + 1));
  const Finding& lastNear = found.back();
  EXPECT_EQ(lastNear.rule, "near-token");
  EXPECT_EQ(lastNear.message, "... and 150 more like this, not listed");
  EXPECT_EQ(lastNear.begin, (TextPosition{101, 14}));
}

// The origins of the findings agree with the literal procedure's origin of every byte, also when
// values hold tokens that later passes fill and when the markup at fault comes in that way.
TEST(PageCheck, OriginsStayRightWhenValuesHoldTokens) {
  // Pieces that combine into nested and broken markup: some hold tokens that a later pass fills,
  // and the last two are halves of a tag that may come from different fields.
  const std::vector<std::string> fragments = {"<script>",
                                              "<img src=\"%picture%\">",
                                              "%name%",
                                              "%email%",
                                              "%condition%",
                                              "<p onclick=x>",
                                              "http://x/a.jpg",
                                              "%Name%",
                                              "<a href=\"%auction%\">",
                                              "%description%",
                                              "<img src=\"",
                                              "\">"};
  // A fixed seed gives the same pages in each run. One more or one fewer call of next changes the
  // pages that follow it.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::size_t below) {
    // A linear congruential step, with wrap-around in 32 bits. The low bits of such a sequence
    // repeat quickly, so the shift drops eight of them before the remainder is taken. below must
    // not be 0.
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % below);
  };
  // Zero pieces give an empty string, which is how fields end up empty and lead to empty-value
  // findings.
  const auto text = [&](std::size_t pieces) {
    std::string t;
    for (std::size_t i = 0; i < pieces; ++i) {
      t += fragments[next(fragments.size())];
    }
    return t;
  };
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    TListing listing;
    listing.ItemName = text(next(3));
    listing.Description = text(next(3));
    listing.Condition = text(next(2));
    listing.EMailAddress = text(next(2));
    listing.AuctionsUrl = text(next(2));
    // Zero to two links, each empty or a single fragment, so a page can have too few links, unused
    // ones or empty ones.
    for (std::size_t n = next(3); n > 0; --n) {
      listing.PictureLinks.push_back(text(next(2)));
    }
    const std::string templateText = text(2 + next(5));
    const Built built = Build(templateText, listing);
    const testing::LiteralPage literal =
        testing::LiteralExpandWithOrigins(templateText, listing, 1000);
    // Origins can be compared only by offset into the same bytes, so a difference between the two
    // pages ends the test here.
    ASSERT_EQ(literal.page, built.page);
    for (const Finding& f : CheckPage(built.page, listing, built.trace, Known)) {
      // An empty value has no byte whose origin could be looked up, so it is matched with the
      // recorded spots. Several can share an offset when empty values adjoin, hence the origin is
      // part of the match.
      if (f.rule == "empty-value" && f.length == 0) {
        const auto spot = std::find_if(
            literal.emptySpots.begin(), literal.emptySpots.end(),
            [&f](const EmptySpot& s) { return s.at == f.offset && s.origin == f.origin; });
        EXPECT_NE(spot, literal.emptySpots.end()) << templateText << " " << f.message;
      } else if (f.length != 0 && f.rule != "unused-link") {
        // The origin of the finding's first byte.
        const auto run = std::prev(
            std::upper_bound(literal.origins.begin(), literal.origins.end(), f.offset,
                             [](std::size_t at, const OriginRun& r) { return at < r.begin; }));
        // run is the last one that begins at or before the finding: with runs beginning at 0, 5
        // and 9, offset 7 makes upper_bound stop at 9, and the step back gives 5. This needs runs
        // sorted by begin, the first at 0.
        EXPECT_EQ(f.origin, run->origin) << templateText << " " << f.message;
      }
      ++checked;
    }
  }
  // Keeps the test from passing on pages without findings: the 400 rounds must yield more than one
  // each on average.
  EXPECT_GT(checked, 400);
}

TEST(TextPositions, LinesAndColumnsAsTheSourceWindowShowsThem) {
  struct Case {
    const char* what;
    std::string page;
    CharacterForm form;
    std::vector<std::size_t> offsets;
    std::vector<TextPosition> positions;
  };
  // An offset may equal the page's size and then gives the place after the last character, as 12
  // does in the first case. The LF of a CR LF pair shares the CR's column, so offsets 2 and 3 are
  // both 1:3. A four-byte character takes one column. The UTF-16 page is given its length of 10,
  // as its NUL bytes would otherwise end it.
  const Case cases[] = {
      {"breaks: CR LF, lone CR, lone LF",
       "ab\r\ncd\ref\ngh",
       CharacterForm::kUtf8,
       {0, 1, 2, 3, 4, 7, 10, 12},
       {{1, 1}, {1, 2}, {1, 3}, {1, 3}, {2, 1}, {3, 1}, {4, 1}, {4, 3}}},
      {"UTF-8: a character a column, a stray byte too, U+2029 a break",
       "\xC3\xA9x\xF0\x9F\x98\x80y\xFFz\xE2\x80\xA9w",
       CharacterForm::kUtf8,
       {2, 3, 7, 8, 9, 10, 13},
       {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 1}}},
      {"a byte-order mark is no column",
       "\xEF\xBB\xBFx",
       CharacterForm::kUtf8,
       {0, 3},
       {{1, 1}, {1, 1}}},
      {"windows-1252", "\xE9\xE9x", CharacterForm::kSingleByte, {1, 2}, {{1, 2}, {1, 3}}},
      {"Shift_JIS",
       "\x82\xA0x\x82\xA0",
       CharacterForm::kShiftJis,
       {2, 3, 5},
       {{1, 2}, {1, 3}, {1, 4}}},
      {"UTF-16LE",
       std::string("\xFF\xFEx\0\r\0\n\0y\0", 10),
       CharacterForm::kUtf16Le,
       {2, 4, 8},
       {{1, 1}, {1, 2}, {2, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PositionsOf(c.page, c.form, c.offsets), c.positions) << c.what;
  }
  // The form is what decides how many bytes make a character; koi8-r needs no form of its own, as
  // it has one byte for each.
  EXPECT_EQ(FormOfEncoding("Shift_JIS"), CharacterForm::kShiftJis);
  EXPECT_EQ(FormOfEncoding("koi8-r"), CharacterForm::kSingleByte);
}

}  // namespace
}  // namespace bidquill
