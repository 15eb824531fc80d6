#include "check/page_check_markup.h"

#include <algorithm>
#include <array>
#include <string>

#include "check/html_scan.h"
#include "check/html_text.h"

namespace bidquill::check {
namespace {

using html::Lower;
using html::StartsWithNoCase;

struct ElementRule {
  std::string_view name;
  std::string_view what;  // follows the tag in the message
};

constexpr std::array<ElementRule, 14> kActiveElements = {{
    {"script", "runs a script: marketplaces strip it or refuse the page"},
    {"iframe", "loads another page into this one: marketplaces do not allow frames"},
    {"frame", "loads another page into this one: marketplaces do not allow frames"},
    {"frameset", "loads other pages into this one: marketplaces do not allow frames"},
    {"object", "embeds a plug-in: marketplaces do not allow plug-in content"},
    {"embed", "embeds a plug-in: marketplaces do not allow plug-in content"},
    {"applet", "embeds a Java applet: marketplaces do not allow plug-in content"},
    {"form", "is a form: marketplaces do not allow forms in a description"},
    {"input", "is a form control: marketplaces do not allow forms in a description"},
    {"button", "is a form control: marketplaces do not allow forms in a description"},
    {"select", "is a form control: marketplaces do not allow forms in a description"},
    {"textarea", "is a form control: marketplaces do not allow forms in a description"},
    {"keygen", "is a form control: marketplaces do not allow forms in a description"},
    {"base", "changes where every link of the page leads: marketplaces do not allow it"},
}};

// Attributes whose value is an address.
constexpr std::array<std::string_view, 14> kAddressAttributes = {
    "href",     "src",  "action", "formaction", "background", "poster", "data",
    "codebase", "cite", "lowsrc", "dynsrc",     "longdesc",   "ping",   "xlink:href"};

bool IsSpaceOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// The character a reference at text[at] ("&#106;", "&#x6A;", "&colon;", "&Tab;", "&NewLine;")
// stands for, and its length; nothing (length 0) for anything else.
struct Reference {
  char character = 0;
  std::size_t length = 0;
};

Reference ReadReference(std::string_view text, std::size_t at) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&colon;", ':'}, {"&tab;", '\t'}, {"&newline;", '\n'}};
  for (const auto& [name, character] : kNamed) {
    if (StartsWithNoCase(text.substr(at), name)) {
      return {character, name.size()};
    }
  }
  if (text.substr(at, 2) != "&#") {
    return {};
  }
  std::size_t i = at + 2;
  const bool hex = i < text.size() && Lower(text[i]) == 'x';
  i += hex ? 1 : 0;
  unsigned value = 0;
  const std::size_t digitsStart = i;
  for (; i < text.size() && i - digitsStart < 8; ++i) {
    const char c = Lower(text[i]);
    const int digit = c >= '0' && c <= '9'          ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                    : -1;
    if (digit < 0) {
      break;
    }
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
  }
  if (i == digitsStart || value > 0x7F) {
    return {};
  }
  return {static_cast<char>(value), i - at + (i < text.size() && text[i] == ';' ? 1 : 0)};
}

// The scheme of an address in lower case, read as a browser reads it: spaces and control
// characters before it are dropped, tabs and line breaks inside it too, and (in attribute values)
// character references stand for their characters. Empty when the address has no scheme.
std::string SchemeOf(std::string_view address, bool references) {
  std::size_t at = 0;
  while (at < address.size() && IsSpaceOrControl(address[at])) {
    ++at;
  }
  std::string scheme;
  // Schemes of interest are short; a long run without ":" is no scheme of interest.
  constexpr std::size_t kLongestRead = 64;
  for (const std::size_t start = at; at < address.size() && at - start < kLongestRead;) {
    char c = address[at];
    std::size_t length = 1;
    if (c == '&' && references) {
      const Reference reference = ReadReference(address, at);
      if (reference.length != 0) {
        c = reference.character;
        length = reference.length;
      }
    }
    at += length;
    if (c == '\t' || c == '\n' || c == '\r') {
      continue;
    }
    if (c == ':') {
      return scheme;
    }
    const char lower = Lower(c);
    if (!((lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9' && !scheme.empty()) || c == '+' ||
          c == '-' || c == '.')) {
      return {};
    }
    scheme += lower;
  }
  return {};
}

// Whether a data: address holds an image: its media type starts with "image/".
bool IsImageData(std::string_view address) {
  const std::size_t colon = address.find(':');
  std::size_t at = colon + 1;
  while (at < address.size() && IsSpaceOrControl(address[at])) {
    ++at;
  }
  return StartsWithNoCase(address.substr(at), "image/");
}

class MarkupRules : public HtmlHandler {
 public:
  explicit MarkupRules(FindingList& findings) : findings_(findings) {}

  void StartTag(std::string_view name, std::size_t at, std::size_t nameEnd) override {
    const auto rule = std::find_if(kActiveElements.begin(), kActiveElements.end(),
                                   [name](const ElementRule& r) { return r.name == name; });
    if (rule == kActiveElements.end() || !findings_.Take(Rule::kActiveContent, at)) {
      return;
    }
    std::string message = "<";
    message.append(name).append("> ").append(rule->what);
    findings_.Add(Rule::kActiveContent, at, nameEnd - at, std::move(message));
  }

  void Attribute(std::string_view tag, const HtmlAttribute& attribute) override {
    const std::string_view name = attribute.name;
    if (name.size() > 2 && name.starts_with("on")) {
      if (findings_.Take(Rule::kActiveContent, attribute.nameAt)) {
        findings_.Add(
            Rule::kActiveContent, attribute.nameAt, attribute.end - attribute.nameAt,
            "The event attribute " + std::string(name) + " runs a script: marketplaces strip it");
      }
    } else if (tag == "meta" && name == "http-equiv") {
      CheckRefresh(attribute);
    } else if (name == "style") {
      CheckStyle(attribute.value, attribute.valueAt, true);
    } else if (name == "srcset") {
      CheckSourceSet(attribute);
    } else if (std::find(kAddressAttributes.begin(), kAddressAttributes.end(), name) !=
               kAddressAttributes.end()) {
      if (attribute.value.empty()) {
        CheckEmptySetting(tag, attribute);
      } else {
        CheckAddress(attribute.value, attribute.valueAt, Loads(tag, name), name, true);
      }
    } else if (tag == "body" && attribute.value.empty()) {
      CheckEmptySetting(tag, attribute);
    }
  }

  void StyleSheet(std::string_view text, std::size_t at) override { CheckStyle(text, at, false); }

 private:
  // Whether the address in this attribute is loaded with the page, not just linked to.
  static bool Loads(std::string_view tag, std::string_view name) {
    return name == "src" || name == "background" || name == "poster" || name == "lowsrc" ||
           name == "dynsrc" || (name == "data" && tag == "object") ||
           (name == "href" && tag == "link");
  }

  void CheckRefresh(const HtmlAttribute& attribute) {
    std::string_view value = attribute.value;
    while (!value.empty() && IsSpaceOrControl(value.front())) {
      value.remove_prefix(1);
    }
    while (!value.empty() && IsSpaceOrControl(value.back())) {
      value.remove_suffix(1);
    }
    if (value.size() == 7 && StartsWithNoCase(value, "refresh") &&
        findings_.Take(Rule::kActiveContent, attribute.nameAt)) {
      findings_.Add(Rule::kActiveContent, attribute.nameAt, attribute.end - attribute.nameAt,
                    "<meta http-equiv=\"refresh\"> sends the buyer to another page: marketplaces "
                    "do not allow it");
    }
  }

  // `what` names the attribute or the CSS construct the address is in.
  void CheckAddress(std::string_view address, std::size_t at, bool loads, std::string_view what,
                    bool references) {
    const std::string scheme = SchemeOf(address, references);
    if (scheme == "javascript" || scheme == "vbscript") {
      if (findings_.Take(Rule::kActiveContent, at)) {
        findings_.Add(Rule::kActiveContent, at, address.size(),
                      std::string(what) + " holds a " + scheme +
                          ": address, which runs a script: marketplaces strip it");
      }
    } else if (scheme == "data") {
      if (!IsImageData(address) && findings_.Take(Rule::kActiveContent, at)) {
        findings_.Add(
            Rule::kActiveContent, at, address.size(),
            std::string(what) + " holds a data: address that is no image: marketplaces strip it");
      }
    } else if (scheme == "http" && loads) {
      if (findings_.Take(Rule::kInsecureResource, at)) {
        Finding& finding = findings_.Add(
            Rule::kInsecureResource, at, address.size(),
            std::string(what) +
                " loads an insecure http:// address: marketplaces refuse it, use https://");
        if (what == "background" && finding.origin.source == PageSource::kBodyTag) {
          finding.setting = TagSetting::kBackgroundImage;
        } else if (what == "src" && finding.origin.source == PageSource::kImageTag) {
          finding.setting = TagSetting::kImageAddress;
        }
      }
    }
  }

  // The candidates of a srcset: addresses up to a space, each followed by descriptors up to a
  // comma.
  void CheckSourceSet(const HtmlAttribute& attribute) {
    const std::string_view value = attribute.value;
    std::size_t at = 0;
    while (at < value.size()) {
      while (at < value.size() && (IsSpaceOrControl(value[at]) || value[at] == ',')) {
        ++at;
      }
      const std::size_t start = at;
      while (at < value.size() && !IsSpaceOrControl(value[at])) {
        ++at;
      }
      std::size_t end = at;
      while (end > start && value[end - 1] == ',') {
        --end;
      }
      if (end > start) {
        CheckAddress(value.substr(start, end - start), attribute.valueAt + start, true, "srcset",
                     true);
      }
      if (end == at) {
        // Descriptors follow, up to the next comma.
        const std::size_t comma = value.find(',', at);
        at = comma == std::string_view::npos ? value.size() : comma + 1;
      }
    }
  }

  // The addresses of url(...) and @import in CSS.
  void CheckStyle(std::string_view css, std::size_t base, bool references) {
    for (std::size_t at = 0; at < css.size(); ++at) {
      const char c = Lower(css[at]);
      std::size_t start;
      const char* what;
      if (c == 'u' && StartsWithNoCase(css.substr(at), "url(")) {
        start = at + 4;
        what = "url()";
      } else if (c == '@' && StartsWithNoCase(css.substr(at), "@import")) {
        start = at + 7;
        what = "@import";
      } else {
        continue;
      }
      while (start < css.size() && IsSpaceOrControl(css[start])) {
        ++start;
      }
      std::size_t end = start;
      if (start < css.size() && (css[start] == '"' || css[start] == '\'')) {
        const char quote = css[start++];
        const std::size_t close = css.find(quote, start);
        end = close == std::string_view::npos ? css.size() : close;
      } else {
        while (end < css.size() && css[end] != ')' && css[end] != ';' &&
               !IsSpaceOrControl(css[end])) {
          ++end;
        }
      }
      CheckAddress(css.substr(start, end - start), base + start, true, what, references);
      at = std::max(at, end);
    }
  }

  // An empty colour or address that the body tag or the image tag brought in.
  void CheckEmptySetting(std::string_view tag, const HtmlAttribute& attribute) {
    struct EmptySetting {
      std::string_view tag;
      std::string_view name;
      PageSource source;
      TagSetting setting;
      const char* message;
    };
    static constexpr EmptySetting kSettings[] = {
        {"body", "bgcolor", PageSource::kBodyTag, TagSetting::kBackgroundColor,
         "bgcolor is empty: no background colour was picked"},
        {"body", "text", PageSource::kBodyTag, TagSetting::kTextColor,
         "text is empty: no text colour was picked"},
        {"body", "link", PageSource::kBodyTag, TagSetting::kLinkColor,
         "link is empty: no link colour was picked"},
        {"body", "background", PageSource::kBodyTag, TagSetting::kBackgroundImage,
         "background is empty: a background image is switched on without an address"},
        {"img", "src", PageSource::kImageTag, TagSetting::kImageAddress,
         "src is empty: an image to show is switched on without an address"},
    };
    for (const EmptySetting& empty : kSettings) {
      if (empty.tag == tag && empty.name == attribute.name &&
          findings_.OriginAt(attribute.nameAt).source == empty.source &&
          findings_.Take(Rule::kEmptyValue, attribute.nameAt)) {
        findings_
            .Add(Rule::kEmptyValue, attribute.nameAt, attribute.end - attribute.nameAt,
                 empty.message)
            .setting = empty.setting;
      }
    }
  }

  FindingList& findings_;
};

}  // namespace

void CheckMarkup(std::string_view page, FindingList& findings) {
  MarkupRules rules(findings);
  ScanHtml(page, rules);
}

}  // namespace bidquill::check
