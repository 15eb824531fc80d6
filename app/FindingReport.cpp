/*
 * Turns findings into text lines, a JSON array or a SARIF log. Add may be called for file after
 * file: text and JSON go straight to the stream, while SARIF results gather in results_ until
 * Finish wraps them in the whole log. Both methods share first_, which tells whether a separator
 * is due and whether the JSON array has been opened. Finish therefore has to come once, after the
 * last Add; for text it writes nothing.
 */
#include "app/FindingReport.h"

#include <array>

namespace bidquill {
namespace {

// JSON text of a string: quotes, backslashes and control characters escaped; other bytes as they
// are.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        // Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20
        // without the cast, so the bytes of UTF-8 letters would be escaped one by one.
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr char kHex[] = "0123456789abcdef";
          quoted += "\\u00";
          quoted += kHex[(c >> 4) & 0xF];
          quoted += kHex[c & 0xF];
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

// The rules a SARIF log describes, by their ids.
struct RuleText {
  std::string_view id;
  std::string_view text;
};
// Finish writes every entry, whether or not a finding used it. The size is spelled out: an entry
// too many does not compile, one too few leaves an empty rule at the end.
constexpr std::array<RuleText, 9> kRules = {{
    {"active-content", "Scripts, frames, plug-ins, forms and script addresses"},
    {"insecure-resource", "Pictures, styles and other parts loaded over http://"},
    {"too-long", "More characters than marketplaces keep"},
    {"near-token", "A %word% close to a token"},
    {"unfilled-token", "A token left in the finished page"},
    {"empty-value", "A token or setting filled with nothing"},
    {"unused-link", "A picture link no %picture% used"},
    {"undeclared-encoding", "A page that is not UTF-8 and declares no encoding"},
    {"mixed-encodings", "Text in another encoding than the page is read in"},
}};

// For a page checked on its own, everything in it is the template's.
const char* FieldName(const Finding& finding) {
  return finding.origin.source == PageSource::kTemplate ? "template" : "listing";
}

}  // namespace

void FindingReport::Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out_);
}

void FindingReport::Add(const std::string& file, const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    switch (format_) {
      case ReportFormat::kText:
        Write(CompilerStyleLine(file, finding) + "\n");
        break;
      case ReportFormat::kJson:
        // The separator goes before each object, since only the next finding or Finish shows
        // whether another follows.
        Write(std::string(first_ ? "[\n" : ",\n") + "  {\"file\": " + Quoted(file) +
              ", \"line\": " + std::to_string(finding.begin.line) +
              ", \"column\": " + std::to_string(finding.begin.column) +
              ", \"severity\": " + Quoted(SeverityName(finding.severity)) +
              ", \"rule\": " + Quoted(finding.rule) + ", \"message\": " + Quoted(finding.message) +
              ", \"field\": " + Quoted(FieldName(finding)) + "}");
        break;
      case ReportFormat::kSarif:
        // Nothing reaches the stream here, so memory grows with the number of findings.
        results_ +=
            std::string(first_ ? "\n" : ",\n") + "        {\"ruleId\": " + Quoted(finding.rule) +
            ", \"level\": " + Quoted(SeverityName(finding.severity)) +
            ", \"message\": {\"text\": " + Quoted(finding.message) +
            "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
            Quoted(file) + "}, \"region\": {\"startLine\": " + std::to_string(finding.begin.line) +
            ", \"startColumn\": " + std::to_string(finding.begin.column) +
            ", \"endLine\": " + std::to_string(finding.end.line) +
            ", \"endColumn\": " + std::to_string(finding.end.column) + "}}}]}";
        break;
    }
    // Stays false for later files too, so the findings of all files share one array.
    first_ = false;
  }
}

void FindingReport::Finish() {
  if (format_ == ReportFormat::kJson) {
    // Without findings Add never wrote the opening bracket, so the empty array is written whole.
    Write(first_ ? "[]\n" : "\n]\n");
  } else if (format_ == ReportFormat::kSarif) {
    std::string rules;
    for (const RuleText& rule : kRules) {
      rules += std::string(rules.empty() ? "\n" : ",\n") +
               "            {\"id\": " + Quoted(rule.id) +
               ", \"shortDescription\": {\"text\": " + Quoted(rule.text) + "}}";
    }
    // BIDQUILL_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time and is not escaped. The columnKind entry promises readers that the columns Add wrote
    // count code points, not bytes.
    Write(
        "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
        "  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n"
        "      \"tool\": {\"driver\": {\"name\": \"Bidquill\", \"version\": \"" BIDQUILL_VERSION
        "\",\n          \"rules\": [" +
        rules +
        "]}},\n"
        "      \"columnKind\": \"unicodeCodePoints\",\n      \"results\": [" +
        results_ + "]\n    }\n  ]\n}\n");
  }
}

}  // namespace bidquill
