// Texts between Qt and the rest of the program: UTF-8 std::string on our
// side, QString on Qt's. The one pair of conversions every view uses.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace plx::qt {

inline QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace plx::qt
