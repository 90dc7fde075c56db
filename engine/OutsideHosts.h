#pragma once

#include <QString>
#include <QStringList>

// The outside services this system talks to, and the route that sends all of them (and their
// sub-hosts) to the stand-in sites instead (--sites HOST:PORT). Requests keep their real Host.
namespace OutsideHosts {

inline constexpr char kTaobaoMember[] = "member1.taobao.com";
inline constexpr char kAlimama[] = "www.alimama.com";
inline constexpr char kAlimamaImages[] = "img.alimama.cn";
inline constexpr char kClickRedirect[] = "s.click.taobao.com";
inline constexpr char kAdCode[] = "a.alimama.cn";
inline constexpr char kShoppingChannel[] = "shop.alimama.com";
inline constexpr char kTaobaoItems[] = "item.taobao.com";
inline constexpr char kSosoBlogSearch[] = "blog.soso.com";
inline constexpr char kQzoneUser[] = "user.qzone.qq.com";
inline constexpr char kNetEaseBlog[] = "blog.163.com";
inline constexpr char kSinaLogin[] = "login.sina.com.cn";
inline constexpr char kSinaBlog[] = "blog.sina.com.cn";
inline constexpr char kSinaBlogControl[] = "control.blog.sina.com.cn";
inline constexpr char kSinaDomain[] = "sina.com.cn";
inline constexpr char kPublisher[] = "veltro.example.com";

// Every host of the table above.
const QStringList& All();

// True for a host of the table or a sub-host of one ("alice.blog.163.com").
bool IsOutside(const QString& host);

// Routes every outside host to "HOST:PORT"; an empty text removes the route. Returns false for
// a text that is not HOST:PORT with a port from 1 to 65535.
bool SetRoute(const QString& hostPort);
// The current route, "" when none. Safe on any thread.
QString Route();

// The embedded browser's resolver rules for the route: every outside host and its sub-hosts
// map to HOST:PORT. Empty when no route is set.
QString BrowserResolverRules();

// libcurl connect-to entries ("host::HOST:PORT") for the table's hosts and, when it is a
// sub-host of one, for the host of url; empty when no route is set. The table's entries are
// made once for each route and shared.
QList<QByteArray> ConnectTo(const QString& url);

}  // namespace OutsideHosts
