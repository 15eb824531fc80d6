#pragma once

#include <string>
#include <string_view>

#include <QString>

class QPlainTextEdit;

namespace bidquill {

// Every conversion between the controls' text and the program's 8-bit text lives here.

// A control's text as the listing holds it: 8-bit text in the system code page, as typed.
std::string ListingText(const QString& text);

// The description box's text for the listing, with every line break the seller typed as a CR LF
// pair. Lines that only wrap on screen have no break.
std::string DescriptionText(const QPlainTextEdit& memo);

// 8-bit text in the system code page, such as an error message naming a file, as the seller reads
// it.
QString SystemText(std::string_view text);

// Whether the system's character conversion library, through which the toolkit converts text,
// knows the encoding of this name: the encodings a page can be shown in.
bool QtKnowsEncoding(const std::string& name);

// The page as a browser shows it: read in the encoding its byte-order mark names, else the one it
// declares, else UTF-8 when it is valid UTF-8, else windows-1252. The page's bytes themselves are
// saved unchanged elsewhere; this is only what the seller sees and copies. The source window reads
// it a part at a time, to the same text (see PageDecoder).
QString PageText(std::string_view page);

}  // namespace bidquill
