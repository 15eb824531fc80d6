/*
 * Checks which findings CheckPage reports for small pages and at what source position. Most tests
 * are tables of cases: ExpectFound passes each page through Found, which renders the findings of
 * two rules as strings, and compares the whole list with the expected one. Listing and trace are
 * passed empty, so the result depends on the markup alone. The last two tests work differently:
 * one reads the finding's message and printed line directly, the other compares
 * LongestNamedReference with a plain search of the whole table.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "check/named_references.h"
#include "check/page_check.h"

// The page check reads markup as a browser does: one case or two of each family that readers get
// wrong (the corpus in tests/reference/parse5 holds many more, compared with parse5).

namespace bidquill {
namespace {

bool Known(const std::string& name) {
  return name == kUtf8 || name == kWindows1252;
}

// "rule element attribute line:column", for the markup rules.
std::vector<std::string> Found(std::string_view page) {
  // Findings keep the order in which CheckPage returns them. One about the element itself has an
  // empty attribute, which leaves two spaces in a row, as in "active-content iframe  1:17";
  // expected strings must have both.
  std::vector<std::string> found;
  for (const Finding& f : CheckPage(page, {}, {}, Known)) {
    if (f.rule == "active-content" || f.rule == "insecure-resource") {
      found.push_back(std::string(f.rule) + " " + f.element + " " + f.attribute + " " +
                      std::to_string(f.begin.line) + ":" + std::to_string(f.begin.column));
    }
  }
  return found;
}

// `what` is printed only when the case fails. An empty `found` means that neither of the two rules
// may report anything; findings of other rules go unnoticed.
struct Case {
  const char* what;
  std::string page;
  std::vector<std::string> found;
};

// The lists are compared whole, so a missing, extra or reordered finding fails the case. EXPECT_EQ
// lets the remaining cases run after a failure.
void ExpectFound(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Found(c.page), c.found) << c.what;
  }
}

// A script address is reported where its value starts in the source, with references counted as
// written: in the first case the value follows the nine characters <a href=" and so starts at
// column 10. &#106 is "j", and without a semicolon the number ends at the "a", which is no decimal
// digit. &#0; becomes U+FFFD, which is not skipped before a scheme, so that link is no script
// address.
TEST(PageCheckReading, CharacterReferencesAndAddresses) {
  ExpectFound({
      {"a space or control before the scheme",
       "<a href=\"&#32;javascript:x\">a</a><a href='&#x1;javascript:x'>b</a>",
       {"active-content a href 1:10", "active-content a href 1:43"}},
      {"leading zeros beyond eight digits, and no final ;",
       "<a href=\"&#0000000000106;avascript:x\">a</a><a href=&#106avascript:x>b</a>",
       {"active-content a href 1:10", "active-content a href 1:52"}},
      {"a scheme spread by tabs and named references",
       "<a href=\"java" + std::string(70, '\t') +
           "script:x\">a</a><a href=\"java&Tab;script&colon;x\">b</a>",
       {"active-content a href 1:10", "active-content a href 1:108"}},
      {"a name without ; that runs on into \"=\" stays text in a value",
       "<a href=\"?a=1&not=2\">a</a><a href=\"&#0;javascript:x\">b</a>",
       {}},
      {"data: addresses: SVG images run scripts, other images do not",
       "<img src=\"data:image/svg+xml,x\"><img src=\"data:image/png;base64,AA\">",
       {"active-content img src 1:11"}},
  });
}

// An event attribute is reported at its name, an element at its "<". The two </div> cases differ
// only in the open div: where it exists, closing it closes the SVG too and iframe is an HTML
// element; without it iframe is still inside SVG and embeds nothing. In HTML the bogus comment
// runs to the first ">", so it swallows <iframe> and leaves "]]>" as text.
TEST(PageCheckReading, ForeignContent) {
  ExpectFound({
      {"style holds markup in SVG, and img leaves SVG",
       "<svg><style><img src=x onerror=f()></style></svg>",
       {"active-content img onerror 1:24"}},
      {"at an integration point style is raw text again",
       "<svg><desc><style><img src=x onerror=f()></style></desc></svg>",
       {}},
      {"an end tag that closes SVG with its HTML parent",
       "<div><svg></div><iframe>",
       {"active-content iframe  1:17"}},
      {"an end tag with no element open leaves SVG open", "<svg></div><iframe>", {}},
      {"CDATA is text in SVG, a bogus comment in HTML",
       "<svg><![CDATA[<img onerror=f()>]]></svg><![CDATA[<iframe>]]>",
       {}},
      {"an SVG script runs, a MathML one does not",
       "<svg><script>f()</script></svg><math><script>f()</script></math>",
       {"active-content script  1:6"}},
      {"noscript is raw text with scripting on", "<noscript><img onerror=f()></noscript>", {}},
  });
}

TEST(PageCheckReading, SvgAnimationsAndReferences) {
  ExpectFound({
      {"an animation that gives href a script address",
       "<svg><a><animate attributeName=href values=\"https://x;javascript:f()\"/>"
       "<set attributeName=fill to=javascript:f() /></a></svg>",
       {"active-content animate values 1:55"}},
      {"what use, image and feImage load",
       "<svg><use href=http://x/a.svg#i /><image xlink:href=http://x/b.png />"
       "<feImage href=https://x/c.png /><a href=http://x/d>d</a></svg>",
       {"insecure-resource use href 1:16", "insecure-resource image xlink:href 1:53"}},
  });
}

// &#114; is "r". The addresses here are https, so insecure-resource stays silent and each finding
// comes from the element or attribute itself.
TEST(PageCheckReading, RefreshImportAndPortal) {
  ExpectFound({
      {"refresh spelled with references",
       "<meta http-equiv=\"&#114;efresh\" content=0><meta http-equiv='refresh&#x20;'>",
       {"active-content meta http-equiv 1:7", "active-content meta http-equiv 1:49"}},
      {"link rel=import and portal",
       "<link rel=\"stylesheet IMPORT\" href=https://x><portal src=https://x></portal>",
       {"active-content link  1:1", "active-content portal  1:46"}},
  });
}

// Two layers are undone in order, HTML references first and CSS escapes after them, yet positions
// still refer to the source: &quot; fills columns 42 to 47, so the address behind it is at 48. The
// escapes \75 and \69 are "u" and "i"; each ends at the next letter, which is no hex digit.
TEST(PageCheckReading, Css) {
  ExpectFound({
      {"references in a style attribute, CSS escapes in a name",
       "<p style=\"a:url(&#106;avascript:f);b:url(&quot;http://x/a&quot;);c:\\75rl(http://x/c)\">",
       {"active-content p style 1:17", "insecure-resource p style 1:48",
        "insecure-resource p style 1:74"}},
      {"@import in every spelling, image-set() and script hooks",
       "<style>@import 'http://x/a';@IMPORT url(http://x/b);@\\69mport \"http://x/c\";"
       "p{background:image-set('http://x/d' 1x);width:expression(f());behavior:url(x)}</style>",
       {"insecure-resource style  1:17", "insecure-resource style  1:41",
        "insecure-resource style  1:64", "insecure-resource style  1:100",
        "active-content style  1:122", "active-content style  1:138"}},
      {"an SVG style's text in pieces: text, a CDATA section, text with references",
       "<svg><style>p{background:url(http://x/a)}<![CDATA[b{c:url(http://x/b)}]]>"
       "i{d:url(&quot;http://x/c&quot;)}</style></svg>",
       {"insecure-resource style  1:30", "insecure-resource style  1:59",
        "insecure-resource style  1:88"}},
      {"comments and strings are no addresses, nor data: images",
       "<style>/* url(http://x/a) */ p{content:'url(http://x/b)'}</style>"
       "<p style=\"background:url(data:text/html,x)\">",
       {}},
  });
}

// In the repeated-attribute case the dropped values are the offending ones, so reading the last
// value instead of the first would give two findings. In the script case the first </script> only
// ends the inner, escaped script; the img after it is still text, and only the one at column 64 is
// an element.
TEST(PageCheckReading, WhatABrowserDrops) {
  ExpectFound({
      {"a frameset after body content", "<p>x</p><frameset><frame src=https://x></frameset>", {}},
      {"a frameset as the page",
       "<frameset><frame src=https://x></frameset>",
       {"active-content frameset  1:1", "active-content frame  1:11"}},
      {"a repeated attribute: the first counts",
       "<img src=https://x/a src=http://x/b><a href=https://x href=javascript:f()>a</a>",
       {}},
      {"a tag the page ends in", "<img src=x onerror=f()", {}},
      {"attribute names in capitals, as their lower-case names, a repeated one dropped",
       "<IMG ALT=a TITLE=b CLASS=c DATA-FIRST=d SRC=http://x/a ONERROR=f() Src=javascript:x>",
       {"insecure-resource img src 1:45", "active-content img onerror 1:56"}},
      {"a table cell outside a table", "<td background=http://x/a>", {}},
      {"a script's text, escaped, holds another script's end tag",
       "<script><!--<script></script><img onerror=f()>--></script><img onerror=g()>",
       {"active-content script  1:1", "active-content img onerror 1:64"}},
  });
}

TEST(PageCheckReading, ANulByteInANameIsPrintedWhole) {
  // Capitals before the NUL byte and after it are lowered too.
  for (const std::string& page :
       {std::string("<p on\0click=x>", 14), std::string("<p On\0CLICK=x>", 14)}) {
    // The first five characters stop just before the NUL byte and are enough to tell "<p on" from
    // "<p On".
    SCOPED_TRACE(page.substr(0, 5));
    const std::vector<Finding> found = CheckPage(page, {}, {}, Known);
    // This counts findings of every rule, unlike Found, and stops the test before found[0] is read
    // from an empty list.
    ASSERT_EQ(found.size(), 1u);
    // The NUL byte is expected as U+FFFD, in UTF-8 the bytes EF BF BD. The literal is split before
    // "click" because the hex escape would otherwise take in the "c" as another digit.
    EXPECT_EQ(found[0].message,
              "The event attribute on\xEF\xBF\xBD"
              "click runs a script: marketplaces strip it");
    EXPECT_EQ(CompilerStyleLine("p.html", found[0]),
              "p.html:1:4: error: The event attribute on\xEF\xBF\xBD"
              "click runs a script: marketplaces strip it [active-content]");
  }
}

// The longest name of the table that `text` starts with, found by comparing with every name.
const html::NamedReference* LongestByComparingAll(std::string_view text) {
  // Stays null when no name fits, which is then the expected answer too.
  const html::NamedReference* longest = nullptr;
  for (const html::NamedReference& entry :
       std::span(html::kNamedReferences, html::kNamedReferenceCount)) {
    if (text.starts_with(entry.name) &&
        (longest == nullptr || entry.name.size() > longest->name.size())) {
      longest = &entry;
    }
  }
  return longest;
}

// The results are compared as pointers, so both searches must arrive at the same table entry, not
// merely at an equal name.
TEST(PageCheckReading, EveryNamedReferenceIsTheLongestNameTheTextStartsWith) {
  for (const html::NamedReference& entry :
       std::span(html::kNamedReferences, html::kNamedReferenceCount)) {
    const std::string name(entry.name);
    // The name itself, followed by what ends a name or runs it on, and cut short.
    for (const std::string& text : {name, name + ";", name + "x", name + "1;", name + "=",
                                    name + "&amp;", name.substr(0, name.size() - 1)}) {
      EXPECT_EQ(html::LongestNamedReference(text), LongestByComparingAll(text)) << text;
    }
  }
  // Texts not derived from one entry, including the empty one. In "notit" the search can follow
  // "notin;" for four letters and must then fall back to "not".
  for (const std::string_view text : {"", ";", "x", "notit", "NotNestedGreaterGreate", "amp;"}) {
    EXPECT_EQ(html::LongestNamedReference(text), LongestByComparingAll(text)) << text;
  }
}

}  // namespace
}  // namespace bidquill
