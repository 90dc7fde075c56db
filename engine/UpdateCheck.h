#pragma once

#include <QString>

class TWindow;

// Asks the publisher's update service for the newest version. The request runs on a thread of
// its own while the window keeps handling its events. The service answers plain text lines
// "version=V" and "url=ADDRESS"; an unreachable service or an answer without them gives an
// empty version. Only an http or https download address is taken: the program opens it, and the
// service is an outside page like any other.
namespace UpdateCheck {

inline constexpr char kCurrentVersion[] = "1.0";
QString ServiceAddress();
QString HomePage();

struct TUpdateInfo {
    QString Version;
    QString Url;
};

TUpdateInfo Query(TWindow& window, int timeoutMs = 10000);

// Parses the service's answer; a download address of any other scheme is left empty.
TUpdateInfo Parse(const QString& answer);

}  // namespace UpdateCheck
