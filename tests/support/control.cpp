/*
 * Looks up a window's objects by name and turns every failed lookup into a ControlNotFound that
 * carries the caller's source position. NamedObject insists on exactly one match; ThrowWrongType
 * words the error for a match of another type.
 */
#include "support/control.h"

#include <QList>
#include <QString>

namespace bidquill::testing {
namespace {

// The window as a message names it: by its object name, else by its class.
std::string NameOf(const QObject& object) {
  return object.objectName().isEmpty() ? object.metaObject()->className()
                                       : object.objectName().toStdString();
}

[[noreturn]] void Fail(std::source_location where, const std::string& message) {
  throw ControlNotFound(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": " +
                        message);
}

}  // namespace

QObject& NamedObject(const QObject& window, const char* name, std::source_location where) {
  // findChildren searches all levels below the window by default, but not the window itself.
  const QList<QObject*> found = window.findChildren<QObject*>(QString::fromLatin1(name));
  if (found.isEmpty()) {
    Fail(where, NameOf(window) + " has no control named \"" + name + "\"");
  }
  // Taking the first of several would let a test act on the wrong control unnoticed.
  if (found.size() > 1) {
    Fail(where, NameOf(window) + " has " + std::to_string(found.size()) + " controls named \"" +
                    name + "\"");
  }
  return *found.front();
}

void ThrowWrongType(const QObject& window, const QObject& found, const char* wanted,
                    std::source_location where) {
  Fail(where, "control \"" + found.objectName().toStdString() + "\" of " + NameOf(window) +
                  " is a " + found.metaObject()->className() + ", not a " + wanted);
}

}  // namespace bidquill::testing
