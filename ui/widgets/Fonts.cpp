/*
 * Turns a font description into a QFont sized in pixels. MakeQFont asks MapFontFamily for the
 * family, which keeps an installed one, replaces a few known names and passes others through
 * unchanged.
 */
#include "ui/widgets/Fonts.h"

#include <QFontDatabase>
#include <QHash>

namespace ui::widgets {

QString MapFontFamily(std::string_view windowsName) {
    // Holds each answer for the life of the program, so a family installed after its name was
    // first asked for is not noticed.
    static QHash<QString, QString> cache;
    QString name = QString::fromLatin1(windowsName.data(), static_cast<qsizetype>(windowsName.size()));
    auto it = cache.constFind(name);
    if (it != cache.constEnd()) return *it;
    QString mapped = name;
    if (!QFontDatabase::families().contains(name, Qt::CaseInsensitive)) {
        QString lower = name.toLower();
        if (lower == "courier new" || lower == "courier")
            mapped = "Liberation Mono";
        else if (lower == "times new roman")
            mapped = "Liberation Serif";
        else if (lower == "arial" || lower == "ms sans serif")
            mapped = "Liberation Sans";
    }
    cache.insert(name, mapped);
    return mapped;
}

QFont MakeQFont(const ui::Font& f) {
    QFont q(MapFontFamily(f.name));
    q.setPixelSize(f.PixelHeight());
    q.setBold((f.style & ui::fsBold) != 0);
    q.setItalic((f.style & ui::fsItalic) != 0);
    q.setUnderline((f.style & ui::fsUnderline) != 0);
    q.setStrikeOut((f.style & ui::fsStrikeOut) != 0);
    // Without kerning, neighbouring letters do not shift each other's advance.
    q.setKerning(false);
    return q;
}

}  // namespace ui::widgets
