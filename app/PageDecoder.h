#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <QStringDecoder>

#include "ui/controls/TextSource.h"

namespace bidquill {

// The page as a browser shows it, exactly as PageText gives it, a part at a time: first the
// encoding is found by the page encoding rule (a large page is looked through for broken UTF-8 a
// part per call), then the page is decoded a part per call. A thread that reads a page of any
// size so can stop within the time one part takes.
class PageDecoder : public TextSource {
 public:
  static constexpr std::size_t kPartSize = std::size_t{1} << 20;

  explicit PageDecoder(std::shared_ptr<const std::string> page, std::size_t partSize = kPartSize);

  bool Next(QString& part) override;

  // The encoding the page is read in; empty while it is being found.
  const std::string& Encoding() const { return encoding_; }

 private:
  void FindEncodingStep();
  void ChooseEncoding(std::string encoding);
  QString DecodeStep();

  std::shared_ptr<const std::string> page_;
  std::size_t partSize_;
  std::size_t at_ = 0;  // how far the current stage has come through the page
  std::string encoding_;
  QStringDecoder decoder_;  // for every encoding but UTF-8
};

}  // namespace bidquill
