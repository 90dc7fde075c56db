#pragma once

// The window speaks Chinese throughout, Qt's own buttons and dialogs and the browser's pages
// included. Window thread, once the application object exists.
namespace Translations {

// Loads Qt's translations for the system locale when it is a Chinese one, else for zh_CN, and
// tells the browser profile to ask for Chinese pages. Returns false when Qt's translation
// files are not installed (the buttons then stay in English).
bool Install();

// The Chromium flag that sets the browser's own language; added before the application starts.
inline constexpr char kBrowserLanguageFlag[] = "--lang=zh-CN";

}  // namespace Translations
