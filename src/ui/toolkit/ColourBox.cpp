#include "ui/toolkit/ColourBox.h"

#include "imaging/bitmap.h"

#include <QLineEdit>

namespace quorvel::ui {

namespace {
const char* const kColourProperty = "quorvelColour";
}

QColor toQColor(Colour c) {
    const Colour shown = (c & 0x80000000u) ? systemColour(static_cast<int>(c & 0xFFu)) : c;
    return QColor(red(shown), green(shown), blue(shown));
}

void setBoxColour(QLineEdit* box, Colour c) {
    QPalette palette = box->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, toQColor(c));
    // The text of a disabled box, dark enough to read on yellow and white
    // (a contrast of 7.5 : 1 on yellow), and still grayer than black.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(80, 80, 80));
    box->setPalette(palette);
    box->setProperty(kColourProperty, static_cast<qulonglong>(c));
}

Colour boxColour(const QLineEdit* box) {
    return static_cast<Colour>(box->property(kColourProperty).toULongLong());
}

} // namespace quorvel::ui
