#include "app/TextConversion.h"

#include <QByteArray>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextDocument>

#include "check/page_encoding.h"

namespace bidquill {
namespace {

QByteArrayView Bytes(std::string_view text) {
  return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool QtKnowsEncoding(const std::string& name) {
  // Qt's converters read the encodings of the system's character conversion library by name.
  return QStringDecoder(name.c_str()).isValid();
}

std::string ListingText(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string DescriptionText(const QPlainTextEdit& memo) {
  // The document keeps paragraph breaks (Enter) and line separators (Shift+Enter) as characters of
  // their own.
  const QString raw = memo.document()->toRawText();
  QString text;
  text.reserve(raw.size());
  for (const QChar character : raw) {
    if (character == QChar::ParagraphSeparator || character == QChar::LineSeparator ||
        character == u'\n') {
      text += QStringLiteral("\r\n");
    } else {
      text += character;
    }
  }
  return ListingText(text);
}

QString SystemText(std::string_view text) {
  return QString::fromLocal8Bit(Bytes(text));
}

QString PageText(std::string_view page) {
  const std::string encoding = PageEncoding(page, QtKnowsEncoding);
  if (encoding == kUtf8) {
    return QString::fromUtf8(Bytes(page));
  }
  QStringDecoder decoder(encoding.c_str());
  return decoder.decode(Bytes(page));
}

}  // namespace bidquill
