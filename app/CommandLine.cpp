#include "app/CommandLine.h"

#include <cstdio>
#include <string>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "app/ErrorDisplay.h"
#include "app/TextConversion.h"
#include "check/page_check.h"
#include "engine/listing.h"
#include "files/file_error.h"
#include "files/os_files.h"

namespace bidquill {
namespace {

enum ExitStatus { kNoFindings = 0, kFindings = 1, kUnreadable = 2 };

void Print(std::FILE* stream, const std::string& line) {
  std::fputs(line.c_str(), stream);
  std::fputc('\n', stream);
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

int CheckPageFile(const std::string& file) {
  const std::filesystem::path path = os::PathFromText(file);
  std::string page;
  const os::Status status = os::ReadWholeFile(path, page);
  if (!status.ok) {
    const std::string message = FileFailure(FileAction::kOpen, path, status.reason).what();
    Print(stderr, WithFinalFullStop(SystemText(message)) + u'\n');
    return kUnreadable;
  }
  // A page on its own: everything in it is the template's.
  const std::vector<Finding> findings = CheckPage(page, TListing{}, PageTrace{}, QtKnowsEncoding);
  for (const Finding& finding : findings) {
    Print(stdout, CompilerStyleLine(file, finding));
  }
  return findings.empty() ? kNoFindings : kFindings;
}

}  // namespace

std::optional<int> RunCommandLine(int& argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Builds the HTML description page of an auction listing from a template. Without options "
      "it opens its window."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption check(
      QStringLiteral("check"),
      QStringLiteral("Checks a page file for what marketplaces refuse or strip and for likely "
                     "mistakes, and prints one line per finding. Exit status: 0 without "
                     "findings, 1 with findings, 2 when the file cannot be read."),
      QStringLiteral("PAGE.html"));
  parser.addOption(check);

  const bool parsed = parser.parse(arguments);
  const bool helpAll = parser.isSet(QStringLiteral("help-all"));
  const bool asked = parser.isSet(help) || helpAll || parser.isSet(version) ||
                     parser.isSet(check) || arguments.contains(QStringLiteral("--check"));
  if (!asked) {
    return std::nullopt;
  }
  // Everything here runs without a display: a core application object, no windows.
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QCoreApplication::setApplicationVersion(QStringLiteral(BIDQUILL_VERSION));
  if (!parsed) {
    Print(stderr, parser.errorText() + u'\n');
    return kUnreadable;
  }
  if (parser.isSet(help) || helpAll) {
    Print(stdout, parser.helpText());
    return kNoFindings;
  }
  if (parser.isSet(version)) {
    Print(stdout, QCoreApplication::applicationName() + u' ' +
                      QCoreApplication::applicationVersion() + u'\n');
    return kNoFindings;
  }
  // The file name as given, in the bytes it was given in, so that the lines name it the same way.
  const QByteArray file = parser.value(check).toLocal8Bit();
  return CheckPageFile(std::string(file.constData(), static_cast<std::size_t>(file.size())));
}

}  // namespace bidquill
