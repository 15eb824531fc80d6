#include "app/PageDecoder.h"

#include <string_view>
#include <utility>

#include "app/TextConversion.h"
#include "check/page_encoding.h"

namespace bidquill {
namespace {

// Browsers look for a declaration of the encoding in this many bytes at the start of the page,
// and a byte-order mark lies within them too.
constexpr std::size_t kPrescanLength = 1024;

bool IsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Whether UTF-8 text read from `page` in two parts cut at `at` reads as the whole does: the
// bytes before `at` end with a whole character, those from `at` start one that is not a
// byte-order mark (which is dropped only at the very start).
bool IsCleanCut(std::string_view page, std::size_t at) {
  if (at == page.size()) {
    return true;
  }
  if (at == 0 || IsContinuation(page[at]) || page.substr(at).starts_with("\xEF\xBB\xBF")) {
    return false;
  }
  std::size_t last = at - 1;
  while (last > 0 && at - last < 4 && IsContinuation(page[last])) {
    --last;
  }
  return Utf8SequenceAt(page, last) == at - last;
}

QByteArrayView PartBytes(std::string_view bytes) {
  return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

PageDecoder::PageDecoder(std::shared_ptr<const std::string> page, std::size_t partSize)
    : page_(std::move(page)), partSize_(partSize) {}

bool PageDecoder::Next(QString& part) {
  part.clear();
  if (encoding_.empty()) {
    FindEncodingStep();
    // A page of one part is decoded at once.
    if (encoding_.empty() || page_->size() > partSize_) {
      return true;
    }
  }
  part = DecodeStep();
  return at_ < page_->size();
}

void PageDecoder::FindEncodingStep() {
  const std::string_view page = *page_;
  if (page.size() <= partSize_) {
    ChooseEncoding(PageEncoding(page, QtKnowsEncoding));
    return;
  }
  if (at_ == 0) {
    // The mark and the declaration lie in the first bytes. A byte that is never UTF-8 put after
    // them leaves the rule only those, or windows-1252 for a page that has neither.
    std::string head(page.substr(0, kPrescanLength));
    head += '\xFF';
    std::string byHead = PageEncoding(head, QtKnowsEncoding);
    if (byHead != kWindows1252 || !DeclaredEncoding(page, QtKnowsEncoding).empty()) {
      ChooseEncoding(std::move(byHead));
      return;
    }
  }
  // UTF-8 when the whole page is well-formed UTF-8, looked through a part at a time; a character
  // cut by the end of a part is checked whole.
  const std::string_view part = page.substr(at_, partSize_);
  const std::size_t valid = ValidUtf8Length(part);
  if (valid == part.size()) {
    at_ += valid;
  } else if (const std::size_t length = Utf8SequenceAt(page, at_ + valid); length != 0) {
    at_ += valid + length;
  } else {
    ChooseEncoding(kWindows1252);
    return;
  }
  if (at_ == page.size()) {
    ChooseEncoding(kUtf8);
  }
}

void PageDecoder::ChooseEncoding(std::string encoding) {
  encoding_ = std::move(encoding);
  at_ = 0;
  if (encoding_ != kUtf8) {
    decoder_ = QStringDecoder(encoding_.c_str());
  }
}

QString PageDecoder::DecodeStep() {
  const std::string_view page = *page_;
  std::size_t end = std::min(page.size(), at_ + partSize_);
  QString text;
  if (encoding_ == kUtf8) {
    // Each part read on its own, as the whole page would be: cut between whole characters.
    while (!IsCleanCut(page, end)) {
      ++end;
    }
    text = QString::fromUtf8(PartBytes(page.substr(at_, end - at_)));
  } else {
    // The decoder keeps a character cut by the end of a part for the next part.
    text = decoder_.decode(PartBytes(page.substr(at_, end - at_)));
  }
  at_ = end;
  return text;
}

}  // namespace bidquill
