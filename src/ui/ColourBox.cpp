/*
 * Paints an edit box's background from a Colour and keeps that Colour as a property on the box.
 * boxColour reads the property, since the palette holds the resolved RGB.
 */
#include "ui/ColourBox.h"

#include "imaging/bitmap.h"

#include <QLineEdit>

namespace quorvel::ui {

namespace {
const char* const kColourProperty = "quorvelColour";
}

QColor toQColor(Colour c) {
    // With the top bit set, the low byte is a system colour index: 0x80000005 shows
    // systemColour(5).
    const Colour shown = (c & 0x80000000u) ? systemColour(static_cast<int>(c & 0xFFu)) : c;
    return QColor(red(shown), green(shown), blue(shown));
}

void setBoxColour(QLineEdit* box, Colour c) {
    QPalette palette = box->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, toQColor(c));
    // The gray text of a disabled box, dark enough to read on yellow.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    box->setPalette(palette);
    box->setProperty(kColourProperty, static_cast<qulonglong>(c));
}

Colour boxColour(const QLineEdit* box) {
    return static_cast<Colour>(box->property(kColourProperty).toULongLong());
}

} // namespace quorvel::ui
