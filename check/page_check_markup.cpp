/*
 * Reads a page's markup for script, forbidden elements, insecure loads, conflicting encoding
 * declarations and empty settings. CheckMarkup hands one MarkupRules to the HTML scanner, which
 * calls it back with elements and style sheets; CSS goes on to the CSS reader, which calls the
 * same object back with addresses and script hooks. Values are judged in decoded form, and
 * DecodedText maps places in them back to bytes of the page. The callbacks depend on state set
 * just before: element_ while an element is handled, css_ and its two names while CSS is read.
 */
#include "check/page_check_markup.h"

#include <algorithm>
#include <array>
#include <string>

#include "check/css_reading.h"
#include "check/element_table.h"
#include "check/html_scan.h"
#include "check/html_text.h"
#include "check/page_encoding.h"
#include "check/url_reading.h"

namespace bidquill::check {
namespace {

using html::Is;
using html::IsSpace;
using html::Namespace;
using html::StartsWithNoCase;

struct ElementRule {
  std::string_view name;
  std::string_view what;  // follows the tag in the message
};

// The SVG branch of CheckElement takes its text from row 0, so script must stay first. A new row
// is not enough by itself: CheckElement searches here only for HTML elements whose kinds include
// html::kActive.
constexpr std::array<ElementRule, 15> kActiveElements = {{
    {"script", "runs a script: marketplaces strip it or refuse the page"},
    {"iframe", "loads another page into this one: marketplaces do not allow frames"},
    {"frame", "loads another page into this one: marketplaces do not allow frames"},
    {"frameset", "loads other pages into this one: marketplaces do not allow frames"},
    {"portal", "loads another page into this one: marketplaces do not allow frames"},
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

// What the check reads in an attribute, by its name; event attributes are told by their "on".
enum class AttributeRole : std::uint8_t {
  kOther,
  kHttpEquiv,
  kStyle,
  kSourceSet,
  kAnimatedValue,  // values, to and from: addresses when an animation changes an address
  kAddress,
};

struct NamedRole {
  std::string_view name;
  AttributeRole role = AttributeRole::kOther;
};

constexpr NamedRole kAttributeRoles[] = {
    {"http-equiv", AttributeRole::kHttpEquiv}, {"style", AttributeRole::kStyle},
    {"srcset", AttributeRole::kSourceSet},     {"values", AttributeRole::kAnimatedValue},
    {"to", AttributeRole::kAnimatedValue},     {"from", AttributeRole::kAnimatedValue},
    {"href", AttributeRole::kAddress},         {"src", AttributeRole::kAddress},
    {"action", AttributeRole::kAddress},       {"formaction", AttributeRole::kAddress},
    {"background", AttributeRole::kAddress},   {"poster", AttributeRole::kAddress},
    {"data", AttributeRole::kAddress},         {"codebase", AttributeRole::kAddress},
    {"cite", AttributeRole::kAddress},         {"lowsrc", AttributeRole::kAddress},
    {"dynsrc", AttributeRole::kAddress},       {"longdesc", AttributeRole::kAddress},
    {"ping", AttributeRole::kAddress},         {"xlink:href", AttributeRole::kAddress},
};

// The roles by a hash of a name's first and last bytes and length, one name a slot, so that
// each attribute of a page costs one comparison of names.
constexpr std::size_t kRoleSlots = 64;

// The name must not be empty, since its first and last bytes are read. For "src" the sum is 115 +
// 19 * 99 + 3 = 1999, which gives slot 15; "to" gives 2227 and slot 51.
constexpr std::size_t RoleSlotOf(std::string_view name) {
  return (static_cast<unsigned char>(name.front()) + 19 * static_cast<unsigned char>(name.back()) +
          name.size()) %
         kRoleSlots;
}

// Filled at compile time, where reaching the throw is a compile error. A name added to
// kAttributeRoles that falls into a taken slot therefore stops the build instead of silently
// replacing the other name.
constexpr std::array<NamedRole, kRoleSlots> kRolesBySlot = [] {
  std::array<NamedRole, kRoleSlots> slots{};
  for (const NamedRole& named : kAttributeRoles) {
    NamedRole& slot = slots[RoleSlotOf(named.name)];
    if (!slot.name.empty()) {
      throw "two attribute names share a slot: change the hash";
    }
    slot = named;
  }
  return slots;
}();

// Names from the page can share a slot with a known name, so the slot's name is compared before
// its role is used. An unused slot has an empty name and the role kOther.
AttributeRole RoleOf(std::string_view name) {
  if (name.empty()) {
    return AttributeRole::kOther;
  }
  const NamedRole& slot = kRolesBySlot[RoleSlotOf(name)];
  return Is(slot.name, name) ? slot.role : AttributeRole::kOther;
}

std::string_view TrimAsciiWhitespace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Whether the space-separated list holds the word, in any case.
bool HasWord(std::string_view list, std::string_view lowerWord) {
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && IsSpace(list[at])) {
      ++at;
    }
    std::size_t end = at;
    while (end < list.size() && !IsSpace(list[end])) {
      ++end;
    }
    const std::string_view word = list.substr(at, end - at);
    // Equal length and a matching start together make this a whole-word test: when "import" is
    // sought, "stylesheet IMPORT" matches and "imports" does not.
    if (word.size() == lowerWord.size() && StartsWithNoCase(word, lowerWord)) {
      return true;
    }
    at = end;
  }
  return false;
}

// One object serves one page: declared_ and the last label carry over from meta element to meta
// element, so a second page would be judged against the encoding of the first.
class MarkupRules : public HtmlHandler, public css::CssHandler {
 public:
  explicit MarkupRules(FindingList& findings) : findings_(findings) {}

  void Element(const HtmlElement& element) override {
    // Set before the checks run, because NoteHere reads the element's name through this pointer.
    element_ = &element;
    CheckElement(element);
    if (element.ns == Namespace::kHtml && Is(element.name, "meta")) {
      CheckDeclaredEncoding(element);
    }
    // Worked out before the loop, since attributeName may be written after the to, from or values
    // whose meaning depends on it.
    const bool animatesAddress = IsAnimation(element) && AnimatesAddress(element);
    for (const HtmlAttribute& attribute : element.attributes) {
      CheckAttribute(element, attribute, animatesAddress);
    }
    element_ = nullptr;
  }

  void StyleSheet(const html::DecodedText& text) override { CheckStyle(text, "style", ""); }

  void Address(std::string_view what, const std::string& address, std::size_t begin,
               std::size_t end) override {
    const std::size_t at = css_->PageOffset(begin);
    const std::size_t length = css_->PageOffset(end) - at;
    const html::AddressStart start = html::ReadAddressStart(address);
    // An image in CSS runs nothing, whatever its type: only script addresses are active there.
    if (html::RunsScript(start)) {
      if (findings_.Take(Rule::kActiveContent, at)) {
        Note(findings_.Add(Rule::kActiveContent, at, length,
                           std::string(what) + " holds a " + start.scheme +
                               ": address, which runs a script: marketplaces strip it"),
             cssElement_, cssAttribute_);
      }
    } else if (Is(start.scheme, "http")) {
      if (findings_.Take(Rule::kInsecureResource, at)) {
        Note(findings_.Add(
                 Rule::kInsecureResource, at, length,
                 std::string(what) +
                     " loads an insecure http:// address: marketplaces refuse it, use https://"),
             cssElement_, cssAttribute_);
      }
    }
  }

  // Needs css_ just as Address does. Both ends are mapped to the page before the length is taken,
  // so the finding covers the hook as it is written there.
  void ScriptHook(std::string_view what, std::size_t begin, std::size_t end) override {
    const std::size_t at = css_->PageOffset(begin);
    if (findings_.Take(Rule::kActiveContent, at)) {
      Note(findings_.Add(Rule::kActiveContent, at, css_->PageOffset(end) - at,
                         "The CSS " + std::string(what) +
                             " runs a script in some browsers: marketplaces strip it"),
           cssElement_, cssAttribute_);
    }
  }

 private:
  static void Note(Finding& finding, std::string_view element, std::string_view attribute) {
    finding.element = element;
    finding.attribute = attribute;
  }

  // For use only while Element runs, when element_ is set. A null attribute means the finding is
  // about the element itself, and leaves the attribute name empty.
  void NoteHere(Finding& finding, const HtmlAttribute* attribute) {
    Note(finding, element_->name, attribute == nullptr ? std::string_view() : attribute->name);
  }

  // Returns the first attribute of that name, so a later duplicate is not seen, or null when there
  // is none.
  const HtmlAttribute* Find(const HtmlElement& element, std::string_view name) const {
    for (const HtmlAttribute& attribute : element.attributes) {
      if (Is(attribute.name, name)) {
        return &attribute;
      }
    }
    return nullptr;
  }

  // The value of an attribute with its references decoded.
  std::string_view Decoded(const HtmlAttribute& attribute) {
    // The view returned is into decoded_, which the next decoding replaces: a caller must finish
    // with one value, or copy it, before it decodes another.
    decoded_.Decode(attribute.value, attribute.valueAt, html::References::kAttribute);
    return decoded_.Text();
  }

  // Chooses at most one text for the element. When none applies it returns before Take, so that
  // elements without a rule are neither reported nor counted as left out.
  void CheckElement(const HtmlElement& element) {
    std::string_view what;
    if (element.ns == Namespace::kHtml && (element.kinds & html::kActive) != 0) {
      const auto rule =
          std::find_if(kActiveElements.begin(), kActiveElements.end(),
                       [&](const ElementRule& r) { return Is(r.name, element.name); });
      what = rule != kActiveElements.end() ? rule->what : std::string_view();
    } else if (element.ns == Namespace::kHtml && Is(element.name, "link")) {
      {
        if (const HtmlAttribute* rel = Find(element, "rel");
            rel != nullptr && HasWord(Decoded(*rel), "import")) {
          what = "imports another page into this one: marketplaces do not allow it";
        }
      }
    } else if (element.ns == Namespace::kSvg && Is(element.name, "script")) {
      what = kActiveElements[0].what;
    }
    if (what.empty() || !findings_.Take(Rule::kActiveContent, element.at)) {
      return;
    }
    std::string message = "<";
    message.append(element.name).append("> ").append(what);
    NoteHere(findings_.Add(Rule::kActiveContent, element.at, element.nameEnd - element.at,
                           std::move(message)),
             nullptr);
  }

  // A meta element that declares another encoding than one before it.
  void CheckDeclaredEncoding(const HtmlElement& element) {
    // A charset attribute decides even when it is empty: http-equiv and content are then not
    // looked at. A label for which EncodingOfLabel gives nothing neither becomes declared_ nor is
    // compared with it.
    std::string label;
    if (const HtmlAttribute* charset = Find(element, "charset")) {
      label = Decoded(*charset);
    } else if (const HtmlAttribute* pragma = Find(element, "http-equiv");
               pragma != nullptr &&
               StartsWithNoCase(TrimAsciiWhitespace(Decoded(*pragma)), "content-type")) {
      if (const HtmlAttribute* content = Find(element, "content")) {
        std::string lower(Decoded(*content));
        std::transform(lower.begin(), lower.end(), lower.begin(), html::Lower);
        label = CharsetInContent(lower);
      }
    }
    if (label.empty()) {
      return;
    }
    // A page that declares its encoding again mostly repeats the label: it is read once.
    if (!Is(label, lastLabel_)) {
      lastLabel_ = label;
      lastEncoding_ = EncodingOfLabel(label);
    }
    const std::string& encoding = lastEncoding_;
    if (encoding.empty()) {
      return;
    }
    // Set once and then kept: after utf-8, windows-1252 and utf-8 again, only the second is
    // reported. Encodings are compared rather than labels, so two labels of one encoding agree.
    if (declared_.empty()) {
      declared_ = encoding;
    } else if (encoding != declared_ && findings_.Take(Rule::kMixedEncodings, element.at)) {
      NoteHere(findings_.Add(Rule::kMixedEncodings, element.at, element.nameEnd - element.at,
                             "This <meta> declares the encoding " + encoding +
                                 ", but one before it declares " + declared_ +
                                 ": browsers read the page in the first"),
               nullptr);
    }
  }

  static bool IsAnimation(const HtmlElement& element) {
    return element.ns == Namespace::kSvg &&
           (Is(element.name, "animate") || Is(element.name, "set"));
  }

  // Whether an animation element changes an address: attributeName="href" or "xlink:href".
  bool AnimatesAddress(const HtmlElement& element) {
    const HtmlAttribute* name = Find(element, "attributename");
    if (name == nullptr) {
      return false;
    }
    const std::string_view target = TrimAsciiWhitespace(Decoded(*name));
    return Is(target, "href") || Is(target, "xlink:href");
  }

  // Whether the address in this attribute is loaded with the page, not just linked to.
  static bool Loads(const HtmlElement& element, std::string_view name) {
    if (element.ns == Namespace::kSvg) {
      return (Is(name, "href") || Is(name, "xlink:href")) &&
             (Is(element.name, "use") || Is(element.name, "image") || Is(element.name, "feimage"));
    }
    return Is(name, "src") || Is(name, "background") || Is(name, "poster") || Is(name, "lowsrc") ||
           Is(name, "dynsrc") || (Is(name, "data") && Is(element.name, "object")) ||
           (Is(name, "href") && Is(element.name, "link"));
  }

  void CheckAttribute(const HtmlElement& element, const HtmlAttribute& attribute,
                      bool animatesAddress) {
    const std::string_view name = attribute.name;
    // At least one character must follow "on", so an attribute named just "on" is no event. The
    // name alone decides; the value is not read.
    if (name.size() > 2 && name.starts_with("on")) {
      if (findings_.Take(Rule::kActiveContent, attribute.nameAt)) {
        NoteHere(
            findings_.Add(Rule::kActiveContent, attribute.nameAt, attribute.end - attribute.nameAt,
                          "The event attribute " + std::string(name) +
                              " runs a script: marketplaces strip it"),
            &attribute);
      }
      return;
    }
    const AttributeRole role = RoleOf(name);
    if (role == AttributeRole::kHttpEquiv && element.ns == Namespace::kHtml &&
        Is(element.name, "meta")) {
      CheckRefresh(attribute);
    } else if (role == AttributeRole::kStyle) {
      decoded_.Decode(attribute.value, attribute.valueAt, html::References::kAttribute);
      CheckStyle(decoded_, element.name, "style");
    } else if (role == AttributeRole::kSourceSet) {
      CheckSourceSet(attribute);
    } else if (role == AttributeRole::kAnimatedValue && animatesAddress) {
      CheckAnimatedAddresses(attribute);
    } else if (role == AttributeRole::kAddress) {
      // An empty value has no address to judge, but it may be a setting left blank, such as
      // background on body or src on img.
      if (attribute.value.empty()) {
        CheckEmptySetting(element.name, attribute);
      } else {
        CheckAddress(Decoded(attribute), attribute, Loads(element, name));
      }
    } else if (Is(element.name, "body") && attribute.value.empty()) {
      // Reached by bgcolor, text and link, which have no role in the table; an empty background
      // was already handled as an address above.
      CheckEmptySetting(element.name, attribute);
    }
  }

  void CheckRefresh(const HtmlAttribute& attribute) {
    const std::string_view value = TrimAsciiWhitespace(Decoded(attribute));
    // With the size test this is the whole word in any case: " Refresh " matches once trimmed,
    // "refresh2" does not.
    if (value.size() == 7 && StartsWithNoCase(value, "refresh") &&
        findings_.Take(Rule::kActiveContent, attribute.nameAt)) {
      NoteHere(
          findings_.Add(Rule::kActiveContent, attribute.nameAt, attribute.end - attribute.nameAt,
                        "<meta http-equiv=\"refresh\"> sends the buyer to another page: "
                        "marketplaces do not allow it"),
          &attribute);
    }
  }

  // An address in an attribute value; the finding covers the value as written.
  void CheckAddress(std::string_view address, const HtmlAttribute& attribute, bool loads) {
    CheckAddressAt(address, attribute.valueAt, attribute.value.size(), attribute, loads);
  }

  // `at` and `length` are in bytes of the page, while `address` is decoded text. The branches
  // exclude each other, so one address gives at most one finding. Script and active data count
  // wherever the address stands; http counts only when `loads` is true.
  void CheckAddressAt(std::string_view address, std::size_t at, std::size_t length,
                      const HtmlAttribute& attribute, bool loads) {
    const html::AddressStart start = html::ReadAddressStart(address);
    const std::string what(attribute.name);
    if (html::RunsScript(start)) {
      if (findings_.Take(Rule::kActiveContent, at)) {
        NoteHere(findings_.Add(Rule::kActiveContent, at, length,
                               what + " holds a " + start.scheme +
                                   ": address, which runs a script: marketplaces strip it"),
                 &attribute);
      }
    } else if (html::IsActiveData(start)) {
      if (findings_.Take(Rule::kActiveContent, at)) {
        NoteHere(findings_.Add(Rule::kActiveContent, at, length,
                               what + (Is(start.mediaType, "image/svg+xml")
                                           ? " holds a data: address of an SVG image, which can "
                                             "run scripts: marketplaces strip it"
                                           : " holds a data: address that is no image: "
                                             "marketplaces strip it")),
                 &attribute);
      }
    } else if (Is(start.scheme, "http") && loads) {
      if (findings_.Take(Rule::kInsecureResource, at)) {
        Finding& finding = findings_.Add(
            Rule::kInsecureResource, at, length,
            what + " loads an insecure http:// address: marketplaces refuse it, use https://");
        NoteHere(finding, &attribute);
        // Add has filled in the origin by now. A background or src that did not come from the body
        // tag or image tag setting keeps TagSetting::kNone.
        if (Is(what, "background") && finding.origin.source == PageSource::kBodyTag) {
          finding.setting = TagSetting::kBackgroundImage;
        } else if (Is(what, "src") && finding.origin.source == PageSource::kImageTag) {
          finding.setting = TagSetting::kImageAddress;
        }
      }
    }
  }

  // The values an animation gives an address: one in "to" and "from", a ";"-separated list in
  // "values".
  void CheckAnimatedAddresses(const HtmlAttribute& attribute) {
    decoded_.Decode(attribute.value, attribute.valueAt, html::References::kAttribute);
    const std::string value(decoded_.Text());
    std::size_t at = 0;
    // Takes the part after the last semicolon too: "a;b" gives 0 to 1, then 2 to 3, and ends with
    // `at` at 4. Without a semicolon, find's npos is cut down to the size and the whole value is
    // one part.
    while (at <= value.size()) {
      const std::size_t end = std::min(value.find(';', at), value.size());
      const std::size_t rawAt = decoded_.PageOffset(at);
      CheckAddressAt(std::string_view(value).substr(at, end - at), rawAt,
                     decoded_.PageOffset(end) - rawAt, attribute, false);
      at = end + 1;
    }
  }

  // The candidates of a srcset: addresses up to a space, each followed by descriptors up to a
  // comma.
  void CheckSourceSet(const HtmlAttribute& attribute) {
    html::DecodedText decoded;
    decoded.Decode(attribute.value, attribute.valueAt, html::References::kAttribute);
    const std::string_view value = decoded.Text();
    std::size_t at = 0;
    // In "a.jpg 1x, b.jpg 2x" the first address is 0 to 5, the comma at 8 ends its descriptor, and
    // the next round starts at 9.
    while (at < value.size()) {
      while (at < value.size() && (IsSpace(value[at]) || value[at] == ',')) {
        ++at;
      }
      const std::size_t start = at;
      while (at < value.size() && !IsSpace(value[at])) {
        ++at;
      }
      std::size_t end = at;
      // Commas at the end separate candidates and are no part of the address; those inside it
      // stay, as data: addresses contain them.
      while (end > start && value[end - 1] == ',') {
        --end;
      }
      if (end > start) {
        const std::size_t rawAt = decoded.PageOffset(start);
        CheckAddressAt(value.substr(start, end - start), rawAt, decoded.PageOffset(end) - rawAt,
                       attribute, true);
      }
      // True when no comma was cut off. After "a.jpg," the next candidate follows directly, and a
      // search for another comma would skip it.
      if (end == at) {
        // Descriptors follow, up to the next comma.
        const std::size_t comma = value.find(',', at);
        at = comma == std::string_view::npos ? value.size() : comma + 1;
      }
    }
  }

  // The addresses and script hooks of CSS, in a style attribute or a style element.
  void CheckStyle(const html::DecodedText& text, std::string_view element,
                  std::string_view attribute) {
    // All three must be set before ReadCss, whose callbacks use them. `text` is only pointed to,
    // not copied, so css_ is cleared once the reading is done.
    css_ = &text;
    cssElement_ = element;
    cssAttribute_ = attribute;
    css::ReadCss(text.Text(), *this);
    css_ = nullptr;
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
      // The origin is tested before Take, so an empty attribute in the template's own markup is
      // neither reported nor counted. No two rows have the same tag and name, so at most one
      // matches.
      if (Is(empty.tag, tag) && Is(empty.name, attribute.name) &&
          findings_.OriginAt(attribute.nameAt).source == empty.source &&
          findings_.Take(Rule::kEmptyValue, attribute.nameAt)) {
        Finding& finding = findings_.Add(Rule::kEmptyValue, attribute.nameAt,
                                         attribute.end - attribute.nameAt, empty.message);
        finding.setting = empty.setting;
        NoteHere(finding, &attribute);
      }
    }
  }

  FindingList& findings_;
  const HtmlElement* element_ = nullptr;
  std::string declared_;  // the encoding the first meta element declares
  // The label the last meta element declared, and its encoding.
  std::string lastLabel_;
  std::string lastEncoding_;
  // Scratch space shared by the checks and refilled for one attribute after another; nothing in it
  // may be relied on across a call that decodes.
  html::DecodedText decoded_;
  // The CSS being read, and the element and attribute it is in.
  const html::DecodedText* css_ = nullptr;
  std::string_view cssElement_;
  std::string_view cssAttribute_;
};

}  // namespace

void CheckMarkup(std::string_view page, FindingList& findings) {
  MarkupRules rules(findings);
  // Passing the list's own poll lets a stop request be noticed during the scan. Findings are added
  // as the scan meets them; FindingList::Finish later sorts them in with those of the other rules.
  ScanHtml(page, rules, findings.Poll());
}

}  // namespace bidquill::check
