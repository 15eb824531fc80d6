#include "check/page_check.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "check/page_check_findings.h"
#include "check/page_check_markup.h"
#include "check/page_check_tokens.h"
#include "engine/token_table.h"

namespace bidquill {
namespace {

using check::CountText;
using check::FindingList;
using check::Rule;

// The end of the run at `index`: where the next one begins, or the page's end.
std::size_t RunEnd(const std::vector<OriginRun>& runs, std::size_t index, std::size_t pageSize) {
  return index + 1 < runs.size() ? runs[index + 1].begin : pageSize;
}

// The page read as UTF-8, in one pass made when a rule first needs it: whether it is valid UTF-8,
// where it breaks, and how many characters it has.
class PageAsUtf8 {
 public:
  PageAsUtf8(std::string_view page, StopPoll& poll) : page_(page), poll_(poll) {}

  const Utf8Reading& Reading() {
    if (!reading_) {
      reading_ = ReadUtf8(page_, poll_);
    }
    return *reading_;
  }

 private:
  std::string_view page_;
  StopPoll& poll_;
  std::optional<Utf8Reading> reading_;
};

void CheckLength(std::string_view page, CharacterForm form, PageAsUtf8& utf8,
                 FindingList& findings) {
  // No encoding makes more characters than bytes.
  if (page.size() <= kMarketplaceMaxCharacters) {
    return;
  }
  const std::size_t cut = OffsetAfterCharacters(page, form, kMarketplaceMaxCharacters);
  if (cut == page.size() || !findings.Take(Rule::kTooLong, cut)) {
    return;
  }
  // A byte-order mark is no character; in UTF-8 it is one well-formed sequence.
  const std::size_t characters =
      form == CharacterForm::kUtf8
          ? utf8.Reading().characters - (DroppedMark(form, page) != 0 ? 1 : 0)
          : CharacterCount(page, form, findings.Poll());
  findings.Add(Rule::kTooLong, cut, CharacterLength(form, page, cut),
               "The page has " + CountText(characters) +
                   " characters: marketplaces cut a description after " +
                   CountText(kMarketplaceMaxCharacters) + ", here");
}

// `encoding` is the one the page is read in: for a page that declares none, UTF-8 only when the
// whole page is valid UTF-8, so only a page read otherwise is looked through for the first byte
// that breaks it.
void CheckUndeclaredEncoding(std::string_view page, const std::string& declared,
                             const std::string& encoding, PageAsUtf8& utf8, FindingList& findings) {
  if (EncodingOfByteOrderMark(page) != nullptr || !declared.empty() || encoding == kUtf8) {
    return;
  }
  const std::size_t broken = utf8.Reading().validLength;
  if (broken < page.size() && findings.Take(Rule::kUndeclaredEncoding, broken)) {
    findings.Add(Rule::kUndeclaredEncoding, broken, 1,
                 "The page is not UTF-8 and declares no encoding, so browsers must guess how to "
                 "read it: name its encoding in a <meta charset> element");
  }
}

// A page that declares UTF-8 (and has no byte-order mark) but is not UTF-8: told at the first byte
// that breaks it, when the template brought that byte in (typed text is told below).
void CheckDeclaredUtf8(std::string_view page, const std::string& declared, PageAsUtf8& utf8,
                       FindingList& findings) {
  if (EncodingOfByteOrderMark(page) != nullptr || declared != kUtf8) {
    return;
  }
  const std::size_t broken = utf8.Reading().validLength;
  if (broken < page.size() && findings.OriginAt(broken).source == PageSource::kTemplate &&
      findings.Take(Rule::kMixedEncodings, broken)) {
    findings.Add(Rule::kMixedEncodings, broken, 1,
                 "The page declares UTF-8, but this byte is not UTF-8: the text here will show "
                 "garbled");
  }
}

// Typed text whose non-ASCII characters are in another encoding than the page is read in, or
// than the template's own non-ASCII text. Told once for each field.
void CheckMixedEncodings(std::string_view page, const std::string& encoding,
                         const std::vector<OriginRun>& runs, FindingList& findings) {
  const bool readAsUtf8 = FormOfEncoding(encoding) == CharacterForm::kUtf8;
  // Whether the template's own non-ASCII text is UTF-8; found only when typed text needs it.
  std::optional<std::optional<bool>> templateUtf8;
  const auto templateIsUtf8 = [&]() -> std::optional<bool> {
    if (!templateUtf8) {
      std::optional<bool> found;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].origin.source != PageSource::kTemplate) {
          continue;
        }
        const std::string_view bytes =
            page.substr(runs[i].begin, RunEnd(runs, i, page.size()) - runs[i].begin);
        if (AsciiRunEnd(bytes, 0) < bytes.size()) {
          const bool utf8 = ValidUtf8Length(bytes, findings.Poll()) == bytes.size();
          found = found.value_or(true) && utf8;
        }
      }
      templateUtf8 = found;
    }
    return *templateUtf8;
  };
  std::vector<Origin> told;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Origin origin = runs[i].origin;
    if (origin.source == PageSource::kTemplate ||
        std::find(told.begin(), told.end(), origin) != told.end()) {
      continue;
    }
    const std::string_view bytes =
        page.substr(runs[i].begin, RunEnd(runs, i, page.size()) - runs[i].begin);
    const std::size_t first = AsciiRunEnd(bytes, 0);
    if (first == bytes.size()) {
      continue;
    }
    const bool typedUtf8 = ValidUtf8Length(bytes, findings.Poll()) == bytes.size();
    std::string message;
    if (typedUtf8 && !readAsUtf8) {
      message = "Text typed here is UTF-8, but the page is read as " + encoding +
                ": it will show garbled";
    } else if (!typedUtf8 && readAsUtf8) {
      message = "Text typed here is not UTF-8, but the page is read as UTF-8: it will show garbled";
    } else if (!typedUtf8 && templateIsUtf8() == true) {
      message =
          "Text typed here is not UTF-8, but the template's own text is: the page mixes two "
          "encodings, and the template's text will show garbled";
    } else {
      continue;
    }
    told.push_back(origin);
    const std::size_t at = runs[i].begin + first;
    if (findings.Take(Rule::kMixedEncodings, at)) {
      findings.Add(Rule::kMixedEncodings, at, 1, std::move(message));
    }
  }
}

void CheckEmptySpots(const std::vector<EmptySpot>& spots, const TListing& listing,
                     FindingList& findings) {
  const std::size_t links = listing.PictureLinks.size();
  for (const EmptySpot& spot : spots) {
    // An empty %image% is the seller's choice of no image.
    if (spot.origin.source == PageSource::kImageTag || !findings.Take(Rule::kEmptyValue, spot.at)) {
      continue;
    }
    std::string message;
    if (spot.origin.source == PageSource::kPictureLink) {
      message = spot.origin.link >= links
                    ? "This %picture% has no link, so it was filled with nothing: " +
                          (links == 0 ? std::string("the list of links is empty")
                                      : "the list holds only " + CountText(links))
                    : std::string("This %picture% got an empty link");
    } else {
      const std::size_t pass = tokens::PassOfSource(spot.origin.source);
      message = std::string(tokens::kTokens[pass]) + " was filled with nothing: the field is empty";
    }
    findings.Add(Rule::kEmptyValue, spot.at, 0, std::move(message)).origin = spot.origin;
  }
}

void CheckUnusedLinks(std::string_view page, const TListing& listing, const PageTrace& trace,
                      FindingList& findings) {
  // They are told where the last link went in, where another %picture% would take the next.
  std::size_t at = 0;
  for (std::size_t i = 0; i < trace.origins.size(); ++i) {
    if (trace.origins[i].origin.source == PageSource::kPictureLink) {
      at = RunEnd(trace.origins, i, page.size());
    }
  }
  const std::size_t filled = trace.picturesFilled;
  for (std::size_t link = filled; link < listing.PictureLinks.size(); ++link) {
    if (!findings.Take(Rule::kUnusedLink, at)) {
      continue;
    }
    const std::string why = filled == 0 ? "the template has no %picture%"
                                        : "the template has only " + CountText(filled);
    findings.Add(Rule::kUnusedLink, at, 0, "This link went into no %picture%: " + why).origin = {
        PageSource::kPictureLink, link};
  }
}

}  // namespace

std::vector<Finding> CheckPage(std::string_view page, const TListing& listing,
                               const PageTrace& trace, const EncodingKnown& isKnown,
                               std::stop_token stop) {
  StopPoll poll(std::move(stop));
  FindingList findings(trace.origins, poll);
  PageAsUtf8 utf8(page, poll);
  // The start of the page is read for its declaration once, for its encoding and its rules.
  const std::string declared = DeclaredEncoding(page, isKnown);
  const std::string encoding = PageEncoding(
      page, isKnown, declared, [&] { return utf8.Reading().validLength == page.size(); });
  const CharacterForm form = FormOfEncoding(encoding);
  check::CheckMarkup(page, findings);
  CheckLength(page, form, utf8, findings);
  check::CheckTokens(page, findings);
  poll.Now();
  CheckEmptySpots(trace.emptySpots, listing, findings);
  CheckUnusedLinks(page, listing, trace, findings);
  CheckUndeclaredEncoding(page, declared, encoding, utf8, findings);
  CheckDeclaredUtf8(page, declared, utf8, findings);
  CheckMixedEncodings(page, encoding, trace.origins, findings);
  return findings.Finish(page, form);
}

std::optional<FindingField> FieldOf(const Finding& finding) {
  for (const TagSettingRow& row : kTagSettingRows) {
    if (row.setting == finding.setting) {
      return FindingField{row.field, row.shownAs};
    }
  }
  const std::size_t pass = tokens::PassOfSource(finding.origin.source);
  if (pass == tokens::kPasses) {
    return std::nullopt;
  }
  const tokens::TokenRow& row = tokens::kTokenRows[pass];
  return FindingField{row.field, row.shownAs, pass == tokens::kPicturePass};
}

const char* SeverityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

std::string CompilerStyleLine(std::string_view file, const Finding& finding) {
  std::string line(file);
  line.append(":")
      .append(std::to_string(finding.begin.line))
      .append(":")
      .append(std::to_string(finding.begin.column))
      .append(": ")
      .append(SeverityName(finding.severity))
      .append(": ")
      .append(finding.message)
      .append(" [")
      .append(finding.rule)
      .append("]");
  return line;
}

}  // namespace bidquill
