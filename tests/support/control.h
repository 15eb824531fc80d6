#pragma once

// Finds a window's controls the way accessibility tools do: by object name in the window's
// object tree, not through the window class's own members.

#include <source_location>
#include <stdexcept>
#include <string>

#include <QObject>

namespace bidquill::testing {

// Thrown when a control cannot be found as asked; GoogleTest reports its text as the test's
// failure, with the place of the lookup.
class ControlNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one object named name below window, whatever its type. Throws ControlNotFound when there is
// none or more than one.
QObject& NamedObject(const QObject& window, const char* name, std::source_location where);

// Throws ControlNotFound saying that the named object is not of the type asked for.
[[noreturn]] void ThrowWrongType(const QObject& window, const QObject& found, const char* wanted,
                                 std::source_location where);

// The control named name in window, as a Type: for example Control<QLineEdit>(form1, "Edit1").
// Throws ControlNotFound, which fails the test with a message that says what is wrong, when
// window has no such control, more than one, or one of another type.
template <typename Type>
Type* Control(const QObject& window, const char* name,
              std::source_location where = std::source_location::current()) {
  QObject& found = NamedObject(window, name, where);
  auto* control = dynamic_cast<Type*>(&found);
  if (control == nullptr) {
    ThrowWrongType(window, found, Type::staticMetaObject.className(), where);
  }
  return control;
}

}  // namespace bidquill::testing
