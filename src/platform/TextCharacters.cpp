#include "platform/TextCharacters.h"

QString LeftCharacters(const QString& AText, qsizetype AMaxCharacters)
{
    // Every character takes at least one unit: a text that short is whole.
    if (AText.size() <= AMaxCharacters)
        return AText;
    qsizetype index = 0;
    for (qsizetype count = 0; count < AMaxCharacters && index < AText.size(); ++count) {
        const bool pair
            = AText.at(index).isHighSurrogate() && index + 1 < AText.size() && AText.at(index + 1).isLowSurrogate();
        index += pair ? 2 : 1;
    }
    return AText.left(index);
}
