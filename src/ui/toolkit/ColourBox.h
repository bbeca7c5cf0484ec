// The background of an edit box from a program Colour (system colours too).
#pragma once

#include "common/colour.h"

#include <QColor>

class QLineEdit;

namespace quorvel::ui {

QColor toQColor(Colour c);
// Also while the box is disabled, where the layout's boxes showed it too.
void setBoxColour(QLineEdit* box, Colour c);
Colour boxColour(const QLineEdit* box);

} // namespace quorvel::ui
