/*
 * Installs Qt's Chinese catalogues for qtbase and qtwebengine from Qt's translation folder and
 * sets the browser profile's Accept-Language header; only the qtbase catalogue decides the return
 * value.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWebEngineProfile>

namespace Translations {

bool Install() {
    const QLocale system = QLocale::system();
    const QLocale chinese =
        system.language() == QLocale::Chinese ? system : QLocale(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        // A catalogue that fails to load is deleted rather than installed; when only the
        // qtwebengine file is missing, the call still returns true.
        if (translator->load(chinese, catalogue, "_", folder)) {
            QCoreApplication::installTranslator(translator);
            loaded = loaded || QString(catalogue) == "qtbase";
        } else {
            delete translator;
        }
    }
    QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage("zh-CN,zh;q=0.9");
    return loaded;
}

}  // namespace Translations
