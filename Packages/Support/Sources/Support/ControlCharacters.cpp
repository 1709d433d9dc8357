#include "Support/ControlCharacters.h"

namespace Support {

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool isBreaking(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) // C0, DEL, C1
           || unit == 0x2028 || unit == 0x2029;           // line and paragraph separators
}

bool isDirectionControl(char16_t unit)
{
    return (unit >= 0x202A && unit <= 0x202E)   // embeddings, overrides, their end
           || (unit >= 0x2066 && unit <= 0x2069); // isolates, their end
}

// A field needs its isolate when it can reorder its neighbours: it holds a direction control, or a
// right-to-left letter or Arabic digit that would join a right-to-left run with what stands
// beside it. Left-to-right and neutral text stays as it is.
bool needsIsolate(const QString& text)
{
    for (const char32_t character : QStringView(text).toUcs4()) {
        switch (QChar::direction(character)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isReplaced(char16_t unit)
{
    return isBreaking(unit) || isDirectionControl(unit);
}

QString replacing(QString text, QChar replacement)
{
    for (QChar& character : text) {
        if (isReplaced(character.unicode()))
            character = replacement;
    }
    return text;
}

} // namespace

// None of these is a surrogate, so a pair is never split.
QString replacingControlCharacters(QString text)
{
    return replacing(std::move(text), u'?');
}

QString spacingControlCharacters(QString text)
{
    return replacing(std::move(text), u' ');
}

// An isolate's end pairs with the nearest open isolate before it; one without any would close the
// field's own isolate early, and one left open would take in what follows the field. Embeddings
// and overrides need no count: the end of the field's isolate closes them all.
QString shownOnOneLine(const QString& text)
{
    if (!needsIsolate(text)) {
        QString shown = text;
        for (QChar& character : shown) {
            if (isBreaking(character.unicode()))
                character = u' ';
        }
        return shown;
    }
    QString shown;
    shown.reserve(text.size() + 2);
    shown.append(QChar(firstStrongIsolate));
    qsizetype openIsolates = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (isBreaking(unit)) {
            shown.append(u' ');
        } else if (unit >= 0x2066 && unit <= 0x2068) {
            ++openIsolates;
            shown.append(character);
        } else if (unit == popDirectionalIsolate) {
            if (openIsolates == 0)
                continue;
            --openIsolates;
            shown.append(character);
        } else {
            shown.append(character);
        }
    }
    shown.append(QString(openIsolates + 1, QChar(popDirectionalIsolate)));
    return shown;
}

} // namespace Support
