/*
 * Keeps the outside hosts' route behind a read-write lock and turns it into libcurl connect-to
 * entries or browser resolver rules. SetRoute checks the text and builds the table's entries
 * outside the lock, then swaps route and entries in together, so a reader always sees a matching
 * pair. ConnectTo and BrowserResolverRules read under the read lock and add only what depends on
 * the URL.
 */
#include "engine/OutsideHosts.h"

#include <QReadWriteLock>
#include <QUrl>

namespace {

QReadWriteLock gLock;
QString gRoute;
// The connect-to entries of the table's hosts for gRoute, made when it is set.
QList<QByteArray> gConnectTo;

QByteArray ConnectToEntry(const QString& host, const QString& route) {
    return (host + "::" + route).toUtf8();
}

}  // namespace

namespace OutsideHosts {

const QStringList& All() {
    static const QStringList hosts = {
        kTaobaoMember,    kAlimama,     kAlimamaImages,   kClickRedirect, kAdCode,
        kShoppingChannel, kTaobaoItems, kSosoBlogSearch,  kQzoneUser,     kNetEaseBlog,
        kSinaLogin,       kSinaBlog,    kSinaBlogControl, kSinaDomain,    kPublisher,
    };
    return hosts;
}

bool IsOutside(const QString& host) {
    const QString h = host.toLower();
    for (const QString& outside : All()) {
        // The leading dot keeps "xblog.163.com" out while "alice.blog.163.com" counts.
        if (h == outside || h.endsWith("." + outside)) {
            return true;
        }
    }
    return false;
}

bool SetRoute(const QString& hostPort) {
    if (!hostPort.isEmpty()) {
        const qsizetype colon = hostPort.lastIndexOf(':');
        bool ok = false;
        // The last colon splits off the port, so "host:8080" gives 8080; no colon, or one at
        // position 0, leaves ok false and the text is refused.
        const int port = colon > 0 ? hostPort.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port < 1 || port > 65535) {
            return false;
        }
    }
    QList<QByteArray> entries;
    if (!hostPort.isEmpty()) {
        for (const QString& host : All()) {
            entries << ConnectToEntry(host, hostPort);
        }
    }
    QWriteLocker locker(&gLock);
    gRoute = hostPort;
    gConnectTo = std::move(entries);
    return true;
}

QString Route() {
    QReadLocker locker(&gLock);
    return gRoute;
}

QString BrowserResolverRules() {
    const QString route = Route();
    if (route.isEmpty()) {
        return {};
    }
    QStringList rules;
    for (const QString& host : All()) {
        rules << "MAP " + host + " " + route << "MAP *." + host + " " + route;
    }
    return rules.join(", ");
}

QList<QByteArray> ConnectTo(const QString& url) {
    QString route;
    QList<QByteArray> entries;
    {
        QReadLocker locker(&gLock);
        route = gRoute;
        entries = gConnectTo;
    }
    if (route.isEmpty()) {
        return {};
    }
    const QString host = QUrl(url).host().toLower();
    // A table host already has its entry in the shared list; only a sub-host such as
    // "alice.blog.163.com" gets one more.
    if (!All().contains(host) && IsOutside(host)) {
        entries << ConnectToEntry(host, route);
    }
    return entries;
}

}  // namespace OutsideHosts
