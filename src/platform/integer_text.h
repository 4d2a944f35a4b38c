#pragma once
// The integer a number field or a command's text field holds, as the windows read them: an
// integer, or a number whose integer part is a 32-bit integer ("12.7" is 12). A text that holds
// no such number ("nan", "inf", "99999999999", "abc") has none, so that the field is refused
// rather than read as the undefined cast of such a value (which gave -2147483648).

#include <QString>

#include <optional>

namespace pravella {

std::optional<int> integerOfText(const QString& text);

}  // namespace pravella
