// Loads the toolkit's translation catalogue from where the system keeps it.
#include "platform/toolkit_translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace verrano {

QTranslator* InstallToolkitTranslations(const QLocale& locale) {
    // The Hebrew, Arabic and Persian catalogues would also turn the application right to left,
    // and the toolkit paints every widget's text in the application's direction, whatever the
    // widget's own: the windows' bars would run backwards and "-90" read "90-". The windows are
    // laid out left to right in every language, so only the catalogue's texts are taken.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The catalogue for the widgets' texts; the locale's languages are tried in order of the
    // user's preference, "ko_KR" finding "qtbase_ko".
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

} // namespace verrano
