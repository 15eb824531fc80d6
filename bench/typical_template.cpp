#include "bench/typical_template.h"

#include <algorithm>
#include <string_view>

namespace bidquill::bench {
namespace {

// HTML text without tokens, cycled through to fill the space between them.
constexpr std::string_view kFiller =
    "<tr><td class=\"item\">Solid brass, green glass shade</td><td align=\"right\">"
    "12.50</td></tr>\r\n<p>Shipped within two working days after payment.</p>\r\n";

// Filler that leaves every line break of the text a CR LF pair: where it would begin with the LF
// or end with the CR of a pair it cuts through, that byte becomes a space.
void AppendCrLfFiller(std::string& text, std::size_t count) {
  if (count == 0) {
    return;
  }
  const std::size_t from = text.size();
  AppendFiller(text, count);
  if (text[from] == '\n' && (from == 0 || text[from - 1] != '\r')) {
    text[from] = ' ';
  }
  if (text.back() == '\r') {
    text.back() = ' ';
  }
}

}  // namespace

void AppendFiller(std::string& text, std::size_t count) {
  while (count > 0) {
    const std::size_t at = text.size() % kFiller.size();
    const std::size_t take = std::min(count, kFiller.size() - at);
    text.append(kFiller.substr(at, take));
    count -= take;
  }
}

std::string TypicalTemplate(std::size_t size) {
  constexpr std::string_view kHead =
      "<html>\r\n<head><title>%name%</title></head>\r\n%body%\r\n<h1>%name%</h1>\r\n%image%\r\n"
      "<table width=\"100%\"><tr><td>%description%</td></tr>\r\n"
      "<tr><td>Shipping: %shipping%</td></tr><tr><td>Condition: %condition%</td></tr>\r\n"
      "<tr><td>Questions: %email%</td></tr></table>\r\n"
      "<p><a href=\"%auction%\">My other auctions</a></p>\r\n";
  constexpr std::string_view kRow =
      "<tr><td width=\"30%\">Detail</td><td>Solid brass base with a felt pad, shade of green "
      "cased glass, original switch, cloth cord.</td></tr>\r\n";
  constexpr std::string_view kPicture = "<img src=\"%picture%\">\r\n";
  constexpr std::size_t kPictureEvery = 4096;
  std::string text;
  text.reserve(size);
  text += kHead;
  while (text.size() < size) {
    const std::size_t blockEnd = std::min(size, text.size() + kPictureEvery);
    while (text.size() + kRow.size() + kPicture.size() <= blockEnd) {
      text += kRow;
    }
    AppendCrLfFiller(text, blockEnd - std::min(blockEnd, text.size() + kPicture.size()));
    if (text.size() + kPicture.size() <= size) {
      text += kPicture;
    } else {
      AppendCrLfFiller(text, size - text.size());
    }
  }
  return text;
}

}  // namespace bidquill::bench
